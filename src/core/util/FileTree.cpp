#include "core/util/FileTree.h"

#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"
#include "core/util/TreeScan.h"

#include <QCoreApplication>
#include <QLocale>

#include <cerrno>

namespace harbex::path {

namespace {

FsError firstFailure(const TreeScan& scan)
{
    return scan.failures.isEmpty() ? FsError{} : scan.failures.front().error;
}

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
// links inside are not followed.
FsResult<qint64> folderBytes(const FileSystem& fs, const QString& folder, bool subFolders)
{
    FsResult<qint64> result;
    const TreeScan scan = scanTree(fs, folder, subFolders);
    if (!scan.ok()) {
        result.error = firstFailure(scan);
        return result;
    }
    for (qsizetype i = 1; i < scan.nodes.size(); ++i) {
        if (scan.nodes.at(i).info.isFile())
            result.value += scan.nodes.at(i).info.size;
    }
    return result;
}

} // namespace

bool exists(const FileSystem& fs, const QString& path)
{
    return fs.info(path).exists();
}

FsError removeTree(FileSystem& fs, const QString& pathIn)
{
    // Without the trailing separator the entry itself is looked at, so a link
    // to a folder is seen as the link it is.
    const QString path = withoutTrailingSeparator(pathIn);
    const EntryInfo self = fs.linkInfo(path);
    if (!self.exists())
        return {};
    if (!self.isFolder())
        return fs.removeFile(path);

    // A folder that its owner may not read, enter or change is opened up
    // first, so that read-only trees go as well.
    if ((self.mode & 0700) != 0700) {
        if (const FsError e = fs.setPermissions(path, self.mode | 0700))
            return e;
    }
    const TreeScan level = scanTree(fs, path, false);
    if (!level.ok())
        return firstFailure(level);
    for (qsizetype i = 1; i < level.nodes.size(); ++i) {
        const TreeNode& node = level.nodes.at(i);
        const FsError e = node.info.isFolder() ? removeTree(fs, node.path) : fs.removeFile(node.path);
        if (e)
            return e;
    }
    return fs.removeEmptyFolder(path);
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
