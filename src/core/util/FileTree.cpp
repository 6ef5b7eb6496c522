#include "core/util/FileTree.h"

#include "core/util/FileSystem.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"
#include "core/util/TreeScan.h"

#include <QCoreApplication>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace harbex::path {

namespace {

// A folder that the caller may open: its absence or another kind of entry
// is an error of its own.
FsError requireFolder(const FileSystem& fs, const QString& folder)
{
    const EntryInfo info = fs.info(folder);
    if (!info.exists())
        return FsError::fromErrno(ENOENT);
    if (!info.isFolder())
        return FsError::fromErrno(ENOTDIR);
    return {};
}

// Bytes of the regular files in a folder (with subFolders its whole tree);
// links inside are not followed. One walk that keeps nothing of the tree.
FsResult<qint64> folderBytes(const FileSystem& fs, const QString& folder, bool subFolders)
{
    const TreeTotals totals = addUpTree(fs, folder, subFolders, {}, walkerCount());
    if (!totals.ok())
        return {0, totals.failure};
    return {totals.fileBytes, {}};
}

// A folder being emptied: it goes once its entries are gone and every
// sub-folder handed out has gone.
struct DoomedFolder {
    DoomedFolder(QString p, std::shared_ptr<DoomedFolder> above) : path(std::move(p)), parent(std::move(above)) {}
    QString path;
    std::shared_ptr<DoomedFolder> parent;
    std::atomic<int> waitingFor{1}; // its own entries, then one per sub-folder
};

// The removal of one folder tree; its folders are emptied by whichever of
// its threads is free, deepest first.
class TreeRemoval {
public:
    explicit TreeRemoval(FileSystem& fs) : m_fs(fs) {}

    FsError run(const QString& root, const EntryInfo& info, int threads)
    {
        if (const FsError e = openUp(root, info))
            return e;
        m_waiting.push_back(std::make_shared<DoomedFolder>(root, nullptr));
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back([this] { work(); });
        work();
        for (std::thread& t : helpers)
            t.join();
        return m_failure;
    }

private:
    // A folder that its owner may not read, enter or change is opened up
    // first, so that read-only trees go as well.
    FsError openUp(const QString& folder, const EntryInfo& info)
    {
        if ((info.mode & 0700) == 0700)
            return {};
        return m_fs.setPermissions(folder, info.mode | 0700);
    }

    void work()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            m_changed.wait(hold, [&] { return m_busy == 0 || (!m_waiting.empty() && !m_failed.load()); });
            if (m_waiting.empty() || m_failed.load()) {
                if (m_busy == 0)
                    break;
                continue;
            }
            std::shared_ptr<DoomedFolder> folder = std::move(m_waiting.back());
            m_waiting.pop_back();
            ++m_busy;
            hold.unlock();
            empty(folder);
            hold.lock();
            --m_busy;
            m_changed.notify_all();
        }
        m_changed.notify_all();
    }

    void fail(const FsError& e)
    {
        const std::lock_guard<std::mutex> hold(m_failureMutex);
        if (!m_failed.exchange(true))
            m_failure = e;
    }

    // Removes the folder's files and links and hands out its sub-folders.
    void empty(const std::shared_ptr<DoomedFolder>& folder)
    {
        const FsResult<QList<DirEntry>> entries = m_fs.listNames(folder->path);
        if (!entries.ok())
            return fail(entries.error);
        std::vector<std::shared_ptr<DoomedFolder>> below;
        for (const DirEntry& e : entries.value) {
            if (m_failed.load())
                return;
            const QString path = joinPath(folder->path, e.name);
            // The entry is looked at again: a folder that became a link
            // since the listing goes as the link, never through it.
            const EntryInfo now = e.info.isFolder() ? m_fs.linkInfo(path) : e.info;
            if (now.isFolder()) {
                if (const FsError opened = openUp(path, now))
                    return fail(opened);
                below.push_back(std::make_shared<DoomedFolder>(path, folder));
                ++folder->waitingFor;
            } else if (const FsError removed = m_fs.removeFile(path)) {
                return fail(removed);
            }
        }
        if (!below.empty()) {
            const std::lock_guard<std::mutex> hold(m_mutex);
            for (auto it = below.rbegin(); it != below.rend(); ++it)
                m_waiting.push_back(std::move(*it));
            m_changed.notify_all();
        }
        release(folder);
    }

    // One thing less that the folder waits for: with none left it goes, and
    // its parent waits for one less.
    void release(std::shared_ptr<DoomedFolder> folder)
    {
        while (folder && --folder->waitingFor == 0 && !m_failed.load()) {
            if (const FsError e = m_fs.removeEmptyFolder(folder->path))
                return fail(e);
            folder = folder->parent;
        }
    }

    FileSystem& m_fs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<DoomedFolder>> m_waiting; // taken from the back
    int m_busy = 0;
    std::atomic<bool> m_failed{false};
    std::mutex m_failureMutex;
    FsError m_failure;
};

} // namespace

bool exists(const FileSystem& fs, const QString& path)
{
    return fs.info(path).exists();
}

FsError removeTree(FileSystem& fs, const QString& pathIn, int threads)
{
    // Without the trailing separator the entry itself is looked at, so a link
    // to a folder is seen as the link it is.
    const QString path = withoutTrailingSeparator(pathIn);
    const EntryInfo self = fs.linkInfo(path);
    if (!self.exists())
        return {};
    if (!self.isFolder())
        return fs.removeFile(path);
    TreeRemoval removal(fs);
    return removal.run(path, self, threads);
}

Outcome<qint64> treeSize(const FileSystem& fs, const QString& path, bool subFolders)
{
    const EntryInfo info = fs.info(path);
    if (!info.exists())
        return {-1, {}};
    if (!info.isFolder())
        return {info.size, {}};
    const FsResult<qint64> bytes = folderBytes(fs, path, subFolders);
    if (!bytes.ok())
        return {0, Failure::at(ErrorSite::TreeSize, 20, bytes.error)};
    return {bytes.value, {}};
}

Outcome<qint64> displayedBytes(const FileSystem& fs, const QString& path)
{
    const EntryInfo info = fs.info(path);
    if (!info.exists())
        return {-1, {}};
    if (!info.isFolder())
        return {info.size, {}};
    const FsResult<qint64> tree = folderBytes(fs, path, true);
    if (!tree.ok())
        return {-1, Failure::at(ErrorSite::DisplaySize, 10, tree.error)};
    return {tree.value, {}};
}

QString sizeText(qint64 bytes)
{
    constexpr double kKilo = 1024.0;
    constexpr double kMega = 1048576.0;
    const double s = double(bytes);
    // One decimal, with the decimal separator of the user's locale and no
    // digit grouping.
    auto oneDecimal = [](double v) {
        QString text = QString::number(v, 'f', 1);
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
        return text;
    };
    if (s > kMega)
        return QCoreApplication::translate("FileTree", "%1MByte").arg(oneDecimal(s / kMega));
    if (s > kKilo)
        return QCoreApplication::translate("FileTree", "%1KByte").arg(oneDecimal(s / kKilo));
    return QCoreApplication::translate("FileTree", "%1Byte").arg(bytes);
}

Outcome<bool> isOnFixedDrive(const FileSystem& fs, const QString& folder)
{
    if (const FsError e = requireFolder(fs, folder))
        return {false, Failure::at(ErrorSite::FixedDriveTest, 10, e)};
    const FsResult<VolumeInfo> volume = fs.volume(folder);
    if (!volume.ok())
        return {false, Failure::at(ErrorSite::FixedDriveTest, 20, volume.error)};
    return {volume.value.fixed, {}};
}

Outcome<qint64> freeSpace(const FileSystem& fs, const QString& folder, qint64 bytesNeeded)
{
    if (const FsError e = requireFolder(fs, folder))
        return {0, Failure::at(ErrorSite::FreeSpace, 10, e)};
    const FsResult<VolumeInfo> volume = fs.volume(folder);
    if (!volume.ok())
        return {0, Failure::at(ErrorSite::FreeSpace, 20, volume.error)};
    if (volume.value.bytesFree < bytesNeeded) {
        const QString text = QCoreApplication::translate("FileTree", "There is not enough space on the disk\r\n%1")
                                 .arg(shownPath(volume.value.root));
        return {0, Failure::at(ErrorSite::FreeSpace, 30, FsError::make(1004, text))};
    }
    return {volume.value.bytesFree, {}};
}

Outcome<QString> tempPath(FileSystem& fs, const QString& subFolder, bool startEmpty)
{
    const QString temp = withoutTrailingSeparator(fs.tempPath());
    if (subFolder.isEmpty())
        return {temp, {}};
    const QString path = joinPath(temp, subFolder);
    if (startEmpty) {
        if (const FsError e = removeTree(fs, path))
            return {QString(), Failure::at(ErrorSite::TempFolder, 10, e)};
    }
    const EntryInfo there = fs.linkInfo(path);
    if (!there.exists()) {
        if (const FsError e = fs.makeFolder(path))
            return {QString(), Failure::at(ErrorSite::TempFolder, 20, e)};
    } else if (!there.isFolder()) {
        // The temporary folder is shared: a file or a link of that name (one
        // that might lead anywhere) is not taken for our folder.
        return {QString(), Failure::at(ErrorSite::TempFolder, 30, FsError::fromErrno(ENOTDIR))};
    }
    return {path, {}};
}

FsError makeFolderPath(FileSystem& fs, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const EntryInfo info = fs.info(folder);
    if (info.isFolder())
        return {};
    if (info.exists())
        return FsError::fromErrno(ENOTDIR);
    const qsizetype cut = folder.lastIndexOf(kSep);
    if (cut > 0) {
        if (const FsError e = makeFolderPath(fs, folder.left(cut)))
            return e;
    }
    const FsError e = fs.makeFolder(folder);
    if (e && e.code == EEXIST && fs.info(folder).isFolder())
        return {};
    return e;
}

} // namespace harbex::path
