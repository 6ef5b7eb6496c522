#include "core/util/TreeScan.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"

#include <cerrno>

namespace harbex {

namespace {

// A folder on the walk's current path: its entries are listed, its
// sub-folders wait their turn.
struct Frame {
    QString path;
    QString relPath;
    int depth = 0;
    quint64 device = 0;
    quint64 inode = 0;
    QList<TreeNode> folders; // sub-folders still to walk, in listing order
    qsizetype next = 0;
};

// The entries a listing found; a folder that could not be listed (or only in
// part) goes into the scan's failures.
QList<DirEntry> entriesOf(FsResult<QList<DirEntry>>&& listing, const QString& folder, TreeScan& scan)
{
    if (!listing.ok())
        scan.failures.append({folder, listing.error});
    return std::move(listing.value);
}

// Whether a listed folder asks to be left out of backups: it holds a
// .nobackup entry, or a regular file CACHEDIR.TAG that begins with the
// signature of cache tags. The tag is read only when the listing shows a
// regular file, and then without waiting (the file system's reads open
// without blocking and refuse anything but a regular file), so a pipe or a
// device of that name never holds up the walk. A tag that cannot be read
// leaves the folder in.
bool isCacheFolder(const FileSystem& fs, const QString& folder, const QList<DirEntry>& entries)
{
    static const QString kNoBackup = QStringLiteral(".nobackup");
    static const QString kTag = QStringLiteral("CACHEDIR.TAG");
    const QByteArray signature(kCacheTagSignature);
    for (const DirEntry& e : entries) {
        if (e.name == kNoBackup)
            return true;
        if (e.name == kTag && e.info.kind == EntryKind::File) {
            const FsResult<QByteArray> head = fs.readFile(joinPath(folder, e.name), signature.size());
            if (head.ok() && head.value == signature)
                return true;
        }
    }
    return false;
}

// Files the entries of a listed folder: those that are not folders go into
// the scan at once, the sub-folders into the frame, in listing order; what
// the exclusions match is only counted.
void takeEntries(const QList<DirEntry>& entries, const WalkExclusions& leaveOut, TreeScan& scan, Frame& frame)
{
    for (const DirEntry& e : entries) {
        TreeNode node{joinPath(frame.path, e.name), joinPath(frame.relPath, e.name), e.info, frame.depth + 1};
        const bool folder = e.info.kind == EntryKind::Folder;
        if (leaveOut.patterns && leaveOut.patterns->excludes(node.path, node.relPath, folder)) {
            ++scan.excluded;
            continue;
        }
        if (folder) {
            frame.folders.append(std::move(node));
            continue;
        }
        scan.nodes.append(std::move(node));
    }
}

} // namespace

TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut)
{
    TreeScan scan;
    TreeNode top;
    top.path = root;
    top.info = fs.info(root);
    scan.nodes.append(top);
    if (top.info.kind != EntryKind::Folder)
        return scan;

    // The walk keeps its own stack (a deep tree cannot exhaust the call
    // stack) and the identity of every folder on the current path: a folder
    // that is one of its own ancestors (a bind mount, a file system that
    // lies) is listed but not entered, so no walk goes round for ever.
    QList<Frame> stack;
    stack.append(Frame{root, QString(), 0, top.info.device, top.info.inode, {}, 0});
    takeEntries(entriesOf(fs.list(root), root, scan), leaveOut, scan, stack.back());
    while (!stack.isEmpty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.folders.size()) {
            stack.removeLast();
            continue;
        }
        TreeNode child = frame.folders.at(frame.next++);
        if (!subFolders) {
            scan.nodes.append(child);
            continue;
        }
        bool repeats = false;
        for (const Frame& above : std::as_const(stack)) {
            if (above.device == child.info.device && above.inode == child.info.inode) {
                repeats = true;
                break;
            }
        }
        if (repeats) {
            scan.nodes.append(child);
            scan.failures.append({child.path, FsError::fromErrno(ELOOP)});
            continue;
        }
        // A folder is listed before it goes into the scan: a cache folder is
        // left out together with its own entry (and whatever in it could not
        // be listed).
        FsResult<QList<DirEntry>> listing = fs.list(child.path);
        if (leaveOut.cacheFolders && isCacheFolder(fs, child.path, listing.value)) {
            ++scan.cacheFolders;
            continue;
        }
        scan.nodes.append(child);
        const QList<DirEntry> entries = entriesOf(std::move(listing), child.path, scan);
        stack.append(Frame{child.path, child.relPath, child.depth, child.info.device, child.info.inode, {}, 0});
        takeEntries(entries, leaveOut, scan, stack.back());
    }
    return scan;
}

} // namespace harbex
