#include "core/util/MFileDosShell.h"

#include "core/engine/CPackage.h"
#include "core/store/StoreLayout.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>

namespace harbex {

namespace {

const QString kModuleName = QStringLiteral("MFileDosShell");

void showFsError(Context& ctx, const FsError& e, int line, const char* procedure)
{
    showErrorBox(ctx, ErrorInfo::fromFs(e, line, QString::fromLatin1(procedure), ErrorInfo::kModule, kModuleName));
}

// The path with one trailing separator dropped (the root stays the root).
QString withoutTrailingSep(const QString& path)
{
    if (path.size() > 1 && path.endsWith(kSep))
        return path.left(path.size() - 1);
    return path;
}

// The first failure of a walk, or none.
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
FsResult<qint64> folderBytes(Context& ctx, const QString& folder, bool subFolders)
{
    FsResult<qint64> result;
    const TreeScan scan = scanTree(*ctx.fs, folder, subFolders, ctx.events);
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

// Entries whose own time takes part in a tree's date: files, folders and
// links (which are stored as links). Sockets, FIFOs and devices are never
// copied and so do not date a tree.
bool datesTree(const EntryInfo& info)
{
    return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
}

} // namespace

// --- Path splitting ---

QString CFileName(const QString& path)
{
    if (path == QString(kSep))
        return path;
    const QString p = withoutTrailingSep(path);
    const qsizetype slash = p.lastIndexOf(kSep);
    return slash < 0 ? p : p.mid(slash + 1);
}

QString CFileLocation(const QString& path)
{
    QString p = path;
    if (p.endsWith(kSep))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(kSep);
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QString(kSep); // the root is never lost
    return p.left(slash);
}

QString CFileFirstName(const QString& path)
{
    const QString name = CFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString CFileExt(const QString& path)
{
    const QString name = CFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString QuoteRmove(QString& text)
{
    const QChar quote = QLatin1Char('"');
    if (text.size() > 2 && text.front() == quote && text.back() == quote)
        text = text.mid(1, text.size() - 2);
    return text;
}

void Sort(QStringList& items)
{
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

// --- Helpers over the file-system service ---

bool PathExist(Context& ctx, const QString& path)
{
    return ctx.fs->info(path).exists();
}

FsError removeTree(FileSystem& fs, const QString& pathIn)
{
    // Without the trailing separator the entry itself is looked at, so a link
    // to a folder is seen as the link it is.
    QString path = pathIn;
    while (path.size() > 1 && path.endsWith(kSep))
        path.chop(1);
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
    const TreeScan level = scanTree(fs, path, false, nullptr);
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

void DeletePath(Context& ctx, const QString& path)
{
    if (const FsError e = removeTree(*ctx.fs, path))
        showMessage(ctx, e.text);
}

qint64 PathSize(Context& ctx, const QString& path, bool subFolders)
{
    const EntryInfo info = ctx.fs->info(path);
    if (!info.exists())
        return -1;
    if (!info.isFolder())
        return info.size;
    const FsResult<qint64> bytes = folderBytes(ctx, path, subFolders);
    if (!bytes.ok()) {
        showFsError(ctx, bytes.error, 20, "PathSize");
        return 0;
    }
    return bytes.value;
}

QString CPathSize(Context& ctx, const QString& path)
{
    const EntryInfo info = ctx.fs->info(path);
    if (!info.exists())
        return QString();
    qint64 bytes = info.size;
    if (info.isFolder()) {
        const FsResult<qint64> tree = folderBytes(ctx, path, true);
        if (!tree.ok()) {
            showFsError(ctx, tree.error, 10, "CPathSize");
            return QString();
        }
        bytes = tree.value;
    }
    return sizeText(bytes);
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
        return oneDecimal(s / kMega) + QStringLiteral("MByte");
    if (s > kKilo)
        return oneDecimal(s / kKilo) + QStringLiteral("KByte");
    return QString::number(bytes) + QStringLiteral("Byte");
}

QDateTime treeDate(Context& ctx, const TreeScan& tree)
{
    CPackage store(ctx);
    qint64 newestEpoch = tree.root().info.mtimeSec;
    QDateTime newestPackage = dateTreeStart();
    // Sub-folders that hold the package marks are dated as packages; what
    // lies below them does not count.
    QString skipBelow;
    for (qsizetype i = 1; i < tree.nodes.size(); ++i) {
        const TreeNode& node = tree.nodes.at(i);
        if (!skipBelow.isEmpty()) {
            if (node.relPath.startsWith(skipBelow))
                continue;
            skipBelow.clear();
        }
        if (node.info.isFolder() && holdsPackageMarks(CFileName(node.relPath))) {
            newestPackage = std::max(newestPackage, store.PackageDate(node.path));
            skipBelow = node.relPath + kSep;
            continue;
        }
        if (datesTree(node.info))
            newestEpoch = std::max(newestEpoch, node.info.mtimeSec);
    }
    // Times are compared as seconds and turned into a wall-clock reading once.
    return std::max({dateTreeStart(), wallClockFromEpoch(newestEpoch), newestPackage});
}

FsError treeFailure(const TreeScan& tree)
{
    // A folder that could not be listed inside a package sub-folder does not
    // take part in the date.
    for (const TreeFailure& f : tree.failures) {
        bool insidePackage = false;
        const QString rel = f.path.mid(tree.root().path.size());
        for (const QString& part : rel.split(kSep, Qt::SkipEmptyParts)) {
            if (holdsPackageMarks(part)) {
                insidePackage = true;
                break;
            }
        }
        if (!insidePackage)
            return f.error;
    }
    return {};
}

QDateTime PathDate(Context& ctx, const QString& path)
{
    const EntryInfo info = ctx.fs->info(path);
    if (!info.exists())
        return dateMissing();
    if (holdsPackageMarks(path))
        return CPackage(ctx).PackageDate(path);
    if (!info.isFolder())
        return wallClockFromEpoch(info.mtimeSec);
    const TreeScan tree = scanTree(*ctx.fs, path, true, ctx.events);
    if (const FsError e = treeFailure(tree)) {
        // A walk that could not see everything has no date.
        showFsError(ctx, e, 30, "PathDate");
        return dateZero();
    }
    return treeDate(ctx, tree);
}

bool FolderOnFixedDrive(Context& ctx, const QString& folder)
{
    if (const FsError e = requireFolder(*ctx.fs, folder)) {
        showFsError(ctx, e, 10, "FolderOnFixedDrive");
        return false;
    }
    const FsResult<VolumeInfo> volume = ctx.fs->volume(folder);
    if (!volume.ok()) {
        showFsError(ctx, volume.error, 20, "FolderOnFixedDrive");
        return false;
    }
    return volume.value.fixed;
}

qint64 FolderFreeSpace(Context& ctx, const QString& folder, qint64 bytesNeeded)
{
    if (const FsError e = requireFolder(*ctx.fs, folder)) {
        showFsError(ctx, e, 10, "FolderFreeSpace");
        return 0;
    }
    const FsResult<VolumeInfo> volume = ctx.fs->volume(folder);
    if (!volume.ok()) {
        showFsError(ctx, volume.error, 20, "FolderFreeSpace");
        return 0;
    }
    if (volume.value.bytesFree < bytesNeeded) {
        const QString text = QStringLiteral("لا توجد مساحة كافية على القرص") + QStringLiteral("\r\n")
            + volume.value.root;
        showFsError(ctx, FsError::make(1004, text), 30, "FolderFreeSpace");
        return 0;
    }
    return volume.value.bytesFree;
}

QString TempPath(Context& ctx, QString& subFolder, bool& startEmpty)
{
    const QString temp = withoutTrailingSep(ctx.fs->tempPath());
    if (subFolder.isEmpty())
        return temp;
    const QString path = joinPath(temp, subFolder);
    if (startEmpty)
        DeletePath(ctx, path);
    const EntryInfo there = ctx.fs->linkInfo(path);
    if (!there.exists()) {
        if (const FsError e = ctx.fs->makeFolder(path)) {
            showFsError(ctx, e, 20, "TempPath");
            return QString();
        }
    } else if (!there.isFolder()) {
        // The temporary folder is shared: a file or a link of that name (one
        // that might lead anywhere) is not taken for our folder.
        showFsError(ctx, FsError::fromErrno(ENOTDIR), 30, "TempPath");
        return QString();
    }
    return path;
}

} // namespace harbex
