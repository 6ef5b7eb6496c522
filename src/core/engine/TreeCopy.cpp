// Copying packages into the store and back out of it.

#include "core/engine/TreeCopy.h"

#include "core/engine/BesideTargets.h"
#include "core/engine/ChangeTest.h"
#include "core/engine/CheckedCopy.h"
#include "core/engine/FolderCopy.h"
#include "core/engine/StoreChange.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Interaction.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"
#include "core/util/TreeScan.h"
#include "core/util/TreeWalk.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace harbex {

bool isDestinationFailure(const FsError& error)
{
    if (!error || error.side == FsError::Side::Source)
        return false;
    switch (error.code) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
        return true;
    default:
        return false;
    }
}

namespace {

// Whether a file stayed as it was while it was copied.
bool sameStateNow(const EntryInfo& a, const EntryInfo& b)
{
    return a.kind == b.kind && a.size == b.size && a.mtimeSec == b.mtimeSec && a.mtimeNsec == b.mtimeNsec
        && a.ctimeSec == b.ctimeSec && a.ctimeNsec == b.ctimeNsec && a.device == b.device && a.inode == b.inode;
}

} // namespace

CheckedCopy copyChecked(FileSystem& fs, const QString& from, const QString& to, bool followLink,
                        const ChunkCallback& onChunk)
{
    for (int attempt = 1; attempt <= kCopyAttempts; ++attempt) {
        const EntryInfo before = followLink ? fs.info(from) : fs.linkInfo(from);
        if (before.kind == EntryKind::Special)
            return {CheckedCopy::Kind::Skipped, {}};
        if (before.kind == EntryKind::Symlink && !followLink) {
            // A file of the tree replaced by a link: stored as the link.
            const FsError e = fs.copyLink(from, to);
            return {e ? CheckedCopy::Kind::Failed : CheckedCopy::Kind::Copied, e};
        }
        if (const FsError e = fs.copyFile(from, to, FileSystem::Replace::InPlace, onChunk)) {
            if (e.code == ECANCELED)
                return {CheckedCopy::Kind::Cancelled, e}; // stopped between two chunks, nothing left
            if (e.code == kNotRegularFile && e.side == FsError::Side::Source)
                return {CheckedCopy::Kind::Skipped, e}; // a pipe or device took the file's place
            return {CheckedCopy::Kind::Failed, e};
        }
        const EntryInfo after = followLink ? fs.info(from) : fs.linkInfo(from);
        if (sameStateNow(before, after))
            return {CheckedCopy::Kind::Copied, {}};
    }
    // What was copied last may mix old and new bytes: it does not stay.
    fs.removeFile(to);
    return {
        CheckedCopy::Kind::KeptChanging,
        FsError::make(EAGAIN, TreeCopy::tr("The file kept changing while it was copied")).on(FsError::Side::Source)};
}

CheckedCopy copyCheckedAt(FileSystem& fs, const FolderHandle& from, const FolderHandle& to, const QString& name,
                          const ChunkCallback& onChunk)
{
    const QString target = joinPath(to.path(), name);
    for (int attempt = 1; attempt <= kCopyAttempts; ++attempt) {
        if (attempt > 1)
            fs.removeFile(target); // the copy of a file that changed meanwhile
        EntryInfo before;
        if (const FsError e = fs.copyFileAt(from, name, to, name, onChunk, &before)) {
            if (e.code == ECANCELED)
                return {CheckedCopy::Kind::Cancelled, e}; // stopped between two chunks, nothing left
            if (e.side == FsError::Side::Source && e.code == kNotRegularFile)
                return {CheckedCopy::Kind::Skipped, e}; // a pipe or device took the file's place
            if (e.side == FsError::Side::Source && e.code == ELOOP) {
                // A file of the tree replaced by a link: stored as the link.
                const FsError linked = fs.copyLinkAt(from, name, to, name);
                return {linked ? CheckedCopy::Kind::Failed : CheckedCopy::Kind::Copied, linked};
            }
            return {CheckedCopy::Kind::Failed, e};
        }
        // The same file at the name, in the state its bytes were read in.
        if (sameStateNow(before, fs.linkInfoAt(from, name)))
            return {CheckedCopy::Kind::Copied, {}};
    }
    // What was copied last may mix old and new bytes: it does not stay.
    fs.removeFile(target);
    return {
        CheckedCopy::Kind::KeptChanging,
        FsError::make(EAGAIN, TreeCopy::tr("The file kept changing while it was copied")).on(FsError::Side::Source)};
}

namespace {

// One file of a restore, as the job's thread hands it to whoever writes
// it, and what came of it.
struct FileTask {
    TreeNode node;
    QString target;  // where it is written first, beside its place
    QString placeAt; // where the file goes once it is written under target
};

struct FileResult {
    TreeNode node;
    QString written; // where the file was written
    QString placeAt;
    bool shared = false;
    FsError sharingRefused; // the destination refused the link: the file was copied
    CheckedCopy copied;
};

// Writes one file of a stored copy under its temporary name beside its
// target; it is renamed over the target once its batch is on the disk.
FileResult writeBeside(FileSystem& fs, const FileTask& task, const ChunkCallback& onChunk)
{
    FileResult result;
    result.node = task.node;
    result.written = task.target;
    result.placeAt = task.placeAt;
    const FsError e = fs.copyFile(task.node.path, task.target, FileSystem::Replace::InPlace, onChunk);
    if (e.code == ECANCELED)
        result.copied = {CheckedCopy::Kind::Cancelled, e};
    else if (e)
        result.copied = {CheckedCopy::Kind::Failed, e};
    return result;
}

} // namespace

int fileWorkerCount()
{
    // Storing small files keeps the workers in the kernel (opening,
    // creating, stat-ing, linking), waiting on its locks of the folders and
    // of the journal rather than on the disk: on a machine of 15 cores, a
    // first backup of 100,000 small files took 3.9 s with 4 workers, 3.6 s
    // with 6, 3.2 s with 8 and 3.3 s with 12; one of 10,000 files of 100 KiB
    // 2.5, 2.4, 2.4 and 2.2 s, bound by the disk. Beyond 8 workers only
    // contend, so the bound is the cores, at most 8.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(qBound(1u, cores, 8u));
}

namespace {

// The threads that write the files of a restore. The job's thread hands
// out the tasks and takes the results; it alone reports and shows failures.
// The workers read the job's cancel request themselves: a stop ends the
// copies under way at their next chunk, and the tasks not begun are dropped.
class FileWorkers {
public:
    FileWorkers(FileSystem& fs, int count, const CancelRequest* cancel) : m_fs(fs), m_cancel(cancel)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~FileWorkers()
    {
        stop();
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_closing = true;
        }
        m_taskReady.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    void submit(FileTask task)
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_tasks.push_back(std::move(task));
            ++m_pending;
        }
        m_taskReady.notify_one();
    }
    // Tasks handed out whose results were not taken yet.
    int pending() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_pending;
    }
    // The results ready by now, after waiting for the first one (or for the
    // last task to be dropped).
    std::vector<FileResult> take()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_resultReady.wait(hold, [this] { return !m_results.empty() || m_pending == 0; });
        std::vector<FileResult> ready;
        ready.swap(m_results);
        m_pending -= int(ready.size());
        return ready;
    }
    // Drops the tasks not begun; the copies under way run to their end.
    void stop()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        dropTasks();
    }

private:
    bool stopRequested() const { return m_cancel && m_cancel->isRequested(); }
    // Under the mutex.
    void dropTasks()
    {
        m_pending -= int(m_tasks.size());
        m_tasks.clear();
        m_resultReady.notify_all();
    }

    void work()
    {
        const ChunkCallback onChunk = [this] { return !stopRequested(); };
        for (;;) {
            FileTask task;
            {
                std::unique_lock<std::mutex> hold(m_mutex);
                m_taskReady.wait(hold, [this] { return m_closing || !m_tasks.empty(); });
                if (!m_tasks.empty() && stopRequested())
                    dropTasks();
                if (m_tasks.empty()) {
                    if (m_closing)
                        return;
                    continue;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            FileResult result = writeBeside(m_fs, task, onChunk);
            {
                const std::lock_guard<std::mutex> hold(m_mutex);
                m_results.push_back(std::move(result));
            }
            m_resultReady.notify_one();
        }
    }

    FileSystem& m_fs;
    const CancelRequest* m_cancel;
    mutable std::mutex m_mutex;
    std::condition_variable m_taskReady;
    std::condition_variable m_resultReady;
    std::deque<FileTask> m_tasks;
    std::vector<FileResult> m_results;
    int m_pending = 0;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

// How many files may be handed out and not yet stored.
constexpr int kFilesInFlight = 64;
// The threads that list the folders a restore's walk is about to enter.
constexpr int kListersAhead = 2;

// One walk of a stored tree copied into a target folder, as it walks: what
// it keeps of the tree is the folders made (their attributes are set at the
// end), the files of several names, and the batch of files written beside
// their targets, never the whole tree.
struct TreeWriter {
    FileSystem& fs;
    ProgressReport& progress;
    const CancelRequest* cancel;
    const FailureSink& onFailure;
    bool merge;         // an existing target folder is filled, not refused
    bool announceFiles; // each file is shown as the current step as it is copied
    ErrorSite site;
    FileWorkers* workers = nullptr;  // write the files; null: this thread does
    BesideTargets* beside = nullptr; // out of the store: the files written beside their targets
    bool linksKept = true;           // the target keeps symbolic links
    TreeCopy::Result outcome{};
    QSet<QString> failedFolders{}; // relative paths whose contents are not copied
    // Files with several names in the tree: where the first name met was
    // written, by the file's identity; the later names become hard links to
    // it once every file is in place.
    QHash<QPair<quint64, quint64>, QString> firstNames{};
    struct LaterName {
        TreeNode node;
        QString to;
        QString first;
    };
    QList<LaterName> laterNames{};
    // A folder made in the target, and what it is to get once its contents
    // are in place.
    struct MadeFolder {
        QString source;
        QString target;
        EntryInfo info;
    };
    QList<MadeFolder> madeFolders{};
    ProgressCount counted{};

    bool stopRequested() const { return cancel && cancel->isRequested(); }

    // Between the chunks of a large file: a stop asked for there ends the
    // copy of the file.
    bool nextChunk() const { return !stopRequested(); }

    // Whether the walk ended before its end: it was stopped.
    bool halted() const { return outcome.cancelled; }

    bool insideFailedFolder(const QString& relPath) const
    {
        for (qsizetype slash = relPath.lastIndexOf(kSep); slash > 0; slash = relPath.lastIndexOf(kSep, slash - 1)) {
            if (failedFolders.contains(relPath.left(slash)))
                return true;
        }
        return false;
    }

    void showFailure(const FsError& e, int line)
    {
        if (onFailure)
            onFailure(Failure::at(site, line, e));
    }

    // Makes the folder of a node; an existing one is filled when merging.
    // Inside the target only a real folder is: a link in a folder's place
    // could lead anywhere, the store included, and is never written through.
    // An existing folder loses the files a restore that was killed left
    // beside their targets in it.
    FsError makeFolder(const QString& target, int depth)
    {
        const FsError e = fs.makeFolder(target);
        if (e.code == EEXIST && merge && (depth == 0 ? fs.info(target) : fs.linkInfo(target)).isFolder()) {
            BesideTargets::clearEndedRestores(fs, target);
            return {};
        }
        return e;
    }

    void fileFailed(const QString& source, const FsError& e)
    {
        outcome.failedFiles.append(source);
        progress.appendLine(TreeCopy::tr("\tFailed: %1 - %2").arg(shownPath(source), e.text));
    }

    // Copies the folder tree at source into target.
    void run(const QString& target, const QString& source)
    {
        countTotal(source);
        walk(target, source);
        settleFiles();
        if (beside) {
            if (!halted())
                placeWritten(target);
            beside->drop();
        }
        if (halted())
            return;
        storeLaterNames(target);
        if (halted())
            return;
        // Folders get their own attributes, permission bits and time after
        // their contents, deepest first, so that writing into them is over
        // and the time stays.
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it) {
            // A restored folder keeps what it could get of them.
            fs.copyAttributes(it->source, it->target, it->info);
        }
    }

    // The name under which the first name of a file with several names in
    // the tree was written, when this node is a later one; the first is noted.
    std::optional<QString> firstNameOf(const TreeNode& node, const QString& to)
    {
        if (node.info.links < 2)
            return std::nullopt;
        const QPair<quint64, quint64> id{node.info.device, node.info.inode};
        const auto it = firstNames.constFind(id);
        if (it != firstNames.constEnd())
            return *it;
        firstNames.insert(id, to);
        return std::nullopt;
    }

    // A hard link at to of the file at first; a restore makes it beside its
    // target and renames it over, like every file it writes.
    FsError linkName(const QString& first, const QString& to)
    {
        const QString folder = path::parentPath(to);
        const QString temp = joinPath(folder, leftover::freeName(fs, folder, leftover::kAtomic));
        if (const FsError e = fs.linkFile(first, temp))
            return e;
        const FsError e = fs.rename(temp, to);
        if (e)
            fs.removeFile(temp);
        return e;
    }

    // Gives the later names of files with several names their link to the
    // first one; where that cannot be (the first failed, the source file
    // was replaced meanwhile, the destination has no hard links), the file is
    // written on its own.
    void storeLaterNames(const QString& target)
    {
        for (const LaterName& later : std::as_const(laterNames)) {
            if (stopRequested()) {
                outcome.cancelled = true;
                return;
            }
            if (fs.linkInfo(later.first).isFile() && !linkName(later.first, later.to)) {
                ++outcome.filesCopied;
                continue;
            }
            copyFile(later.node, later.to, true);
            if (halted())
                return;
        }
        if (beside) {
            if (!halted())
                placeWritten(target);
            beside->drop();
        }
    }

    // Makes a folder of the walk at to, noting it for its attributes; false
    // when it could not be made (nothing of it is copied then).
    bool storeFolder(const WalkedFolder& folder, const QString& to)
    {
        const FsError e = makeFolder(to, folder.depth);
        if (!e) {
            madeFolders.append({folder.path, to, folder.info});
            return true;
        }
        outcome.failedFolders.append(folder.path);
        showFailure(e, 20);
        failedFolders.insert(folder.relPath);
        return false;
    }

    // Stores a link as a link: never followed, so no loop and nothing from
    // outside the tree. A link that cannot be made is a failed file.
    void storeLink(const TreeNode& node, const QString& to)
    {
        if (!linksKept) {
            progress.appendLine(
                TreeCopy::tr("\tSkipped, the destination cannot keep symbolic links: %1").arg(shownPath(node.path)));
            return;
        }
        if (const FsError e = beside ? beside->placeLink(node.path, to) : fs.copyLink(node.path, to))
            fileFailed(node.path, e);
    }

    // Makes the folders and links of the tree and stores or hands out its
    // files, in the order of the walk; ends early on a stop or when the root
    // cannot be made.
    void walk(const QString& target, const QString& source)
    {
        TreeWalk tree(fs, source, true, {}, kListersAhead);
        while (const std::optional<WalkedFolder> folder = tree.next()) {
            if (folder->error) {
                outcome.failedFolders.append(folder->path);
                showFailure(folder->error, 10);
            }
            if (insideFailedFolder(folder->relPath))
                continue;
            const QString to = folder->depth == 0 ? target : joinPath(target, folder->relPath);
            if (!storeFolder(*folder, to)) {
                if (folder->depth == 0)
                    return;
                continue;
            }
            if (!storeEntries(*folder, to))
                return;
        }
    }

    // Stores the links of a folder made at to and stores or hands out its
    // files; false on a stop.
    bool storeEntries(const WalkedFolder& folder, const QString& to)
    {
        for (const DirEntry& e : folder.entries) {
            TreeNode node{joinPath(folder.path, e.name), joinPath(folder.relPath, e.name), e.info, folder.depth + 1};
            const QString at = joinPath(to, e.name);
            switch (e.info.kind) {
            case EntryKind::File:
                if (stopRequested()) {
                    outcome.cancelled = true;
                    return false;
                }
                if (std::optional<QString> first = firstNameOf(node, at)) {
                    laterNames.append({std::move(node), at, std::move(*first)});
                    break;
                }
                copyFile(std::move(node), at);
                if (halted())
                    return false;
                break;
            case EntryKind::Symlink:
                storeLink(node, at);
                break;
            case EntryKind::Special:
                progress.appendLine(TreeCopy::tr("\tSkipped, not a file or folder: %1").arg(shownPath(node.path)));
                break;
            case EntryKind::Folder: // met by the walk in its turn
            case EntryKind::Missing:
                break;
            }
        }
        return true;
    }

    // Waits for the files handed out, taking their results; a stop asked for
    // meanwhile ends the copies under way. After a stop or a destination
    // failure the rest is discarded.
    void settleFiles()
    {
        while (workers && workers->pending() > 0)
            takeResults();
    }

    // Takes the results the workers have ready, waiting for the first.
    void takeResults()
    {
        const std::vector<FileResult> ready = workers->take();
        for (const FileResult& r : ready) {
            if (!halted())
                took(r);
        }
        if (!halted() && stopRequested())
            outcome.cancelled = true;
        if (halted())
            workers->stop();
    }

    // The files and bytes the copy is to write, from a walk that counts
    // them and keeps nothing else.
    void countTotal(const QString& source)
    {
        const TreeTotals totals = addUpTree(fs, source, true, {}, walkerCount());
        counted.filesTotal = totals.files;
        counted.bytesTotal = totals.fileBytes;
    }

    // Flushes the files written beside their targets and renames them over
    // the targets.
    void placeWritten(const QString& target)
    {
        settleFiles();
        if (halted())
            return;
        const BesideTargets::Placed placed = beside->place(target);
        for (const BesideTargets::Failed& f : placed.failed) {
            fileFailed(f.source, f.error);
            showFailure(f.error, 35);
        }
        if (placed.cancelled)
            outcome.cancelled = true;
    }

    // What came of one file written.
    void took(const FileResult& r)
    {
        const TreeNode& node = r.node;
        ++counted.files;
        counted.bytes += node.info.size;
        progress.count(counted);
        if (r.sharingRefused && !outcome.sharingRefused)
            outcome.sharingRefused = r.sharingRefused;
        if (r.shared) {
            ++outcome.filesCopied;
            ++outcome.filesShared;
            return;
        }
        switch (r.copied.kind) {
        case CheckedCopy::Kind::Copied:
            ++outcome.filesCopied;
            if (beside)
                beside->written(r.written, r.placeAt, node.path, node.info.size);
            return;
        case CheckedCopy::Kind::Cancelled:
            outcome.cancelled = true;
            return;
        case CheckedCopy::Kind::Skipped:
            progress.appendLine(TreeCopy::tr("\tSkipped, not a file or folder: %1").arg(shownPath(node.path)));
            return;
        case CheckedCopy::Kind::Failed:
        case CheckedCopy::Kind::KeptChanging:
            break;
        }
        fileFailed(node.path, r.copied.error);
        showFailure(r.copied.error, 30);
    }

    // Writes one file, on the workers unless onThisThread.
    void copyFile(TreeNode node, const QString& to, bool onThisThread = false)
    {
        if (announceFiles)
            progress.show({TreeCopy::tr("Backing:"), shownPath(node.path), QString(), true});
        const ChunkCallback onChunk = [this] { return nextChunk(); };
        FileTask task{std::move(node), beside->tempFor(to), to};
        if (!workers || onThisThread) {
            took(writeBeside(fs, task, onChunk));
        } else {
            workers->submit(std::move(task));
            while (!halted() && workers->pending() >= kFilesInFlight)
                takeResults();
        }
        if (beside && !halted() && beside->isFull())
            placeWritten(path::parentPath(to));
    }
};

} // namespace

TreeCopy::TreeCopy(FileSystem& fs, ProgressReport& progress, const CancelRequest* cancel, FailureSink onFailure)
    : m_fs(fs),
      m_progress(progress),
      m_cancel(cancel),
      m_onFailure(std::move(onFailure))
{
}

Failure TreeCopy::copyFile(const QString& target, const QString& source)
{
    m_progress.show({tr("Backing:"), shownPath(source), QString(), true});
    // A listed file that is a link is backed up as what it points to.
    const CheckedCopy copied =
        copyChecked(m_fs, source, target, true, [this] { return !(m_cancel && m_cancel->isRequested()); });
    if (copied.kind == CheckedCopy::Kind::Copied)
        return {};
    FsError e = copied.error;
    if (!e)
        e = FsError::make(kNotRegularFile, tr("Not a regular file (a pipe, socket or device)"))
                .on(FsError::Side::Source);
    return Failure::at(ErrorSite::CopyFile, 20, e);
}

TreeCopy::Result TreeCopy::copyTree(const QString& target, const QString& root, bool subFolders,
                                    const WalkExclusions& leaveOut, const BaselineCopy* shareWith,
                                    const ProgressCount& total)
{
    return storeFolderTree(m_fs, m_progress, m_cancel, m_onFailure, target, root,
                           {subFolders, leaveOut, shareWith, total, m_linksKept});
}

bool TreeCopy::extractCopy(const QString& copy, const QString& targetFolder, bool quiet)
{
    if (!quiet)
        m_progress.show({tr("Restoring: "), shownPath(copy), QString(), true});
    const QString name = path::fileName(store::itemNameOf(copy));
    // A stored name that would leave the target folder is never extracted.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(kSep)) {
        if (m_onFailure)
            m_onFailure(Failure::at(ErrorSite::ExtractCopy, 20,
                                    FsError::make(EINVAL, tr("The copy has no usable name: %1").arg(shownPath(copy)))));
        return false;
    }
    return extractTo(copy, joinPath(targetFolder, name), true);
}

bool TreeCopy::extractTo(const QString& source, const QString& target, bool quiet)
{
    if (!quiet)
        m_progress.show({tr("Restoring: "), shownPath(source), QString(), true});
    const EntryInfo info = m_fs.info(source);
    if (info.isFolder()) {
        // The files are written by the workers beside their targets, and
        // renamed over them a batch at a time, once the batch is on the disk.
        std::unique_ptr<FileWorkers> workers;
        if (const int count = fileWorkerCount(); count > 1)
            workers = std::make_unique<FileWorkers>(m_fs, count, m_cancel);
        BesideTargets beside(m_fs, m_cancel);
        TreeWriter writer{m_fs,          m_progress, m_cancel, m_onFailure, true, false, ErrorSite::ExtractCopy,
                          workers.get(), &beside};
        writer.run(target, source);
        return !writer.outcome.cancelled && writer.outcome.failedFiles.isEmpty()
            && writer.outcome.failedFolders.isEmpty();
    }
    const FsError e = m_fs.copyFile(source, target, FileSystem::Replace::Atomically,
                                    [this] { return !(m_cancel && m_cancel->isRequested()); });
    if (e.code == ECANCELED)
        return false; // the target stays as it was
    if (e) {
        if (m_onFailure)
            m_onFailure(Failure::at(ErrorSite::ExtractCopy, 30, e));
        return false;
    }
    return true;
}

} // namespace harbex
