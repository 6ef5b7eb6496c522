#include "core/util/TreeScan.h"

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

// Lists one folder into the scan: the entries that are not folders at once,
// the sub-folders into the frame, in listing order.
void listFolder(const FileSystem& fs, TreeScan& scan, Frame& frame)
{
    FsResult<QList<DirEntry>> listing = fs.list(frame.path);
    if (!listing.ok()) {
        scan.failures.append({frame.path, listing.error});
        if (listing.value.isEmpty())
            return;
    }
    for (const DirEntry& e : std::as_const(listing.value)) {
        TreeNode node{joinPath(frame.path, e.name), joinPath(frame.relPath, e.name), e.info, frame.depth + 1};
        if (e.info.kind == EntryKind::Folder) {
            frame.folders.append(std::move(node));
            continue;
        }
        scan.nodes.append(std::move(node));
    }
}

} // namespace

TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders)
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
    listFolder(fs, scan, stack.back());
    while (!stack.isEmpty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.folders.size()) {
            stack.removeLast();
            continue;
        }
        TreeNode child = frame.folders.at(frame.next++);
        scan.nodes.append(child);
        if (!subFolders)
            continue;
        bool repeats = false;
        for (const Frame& above : std::as_const(stack)) {
            if (above.device == child.info.device && above.inode == child.info.inode) {
                repeats = true;
                break;
            }
        }
        if (repeats) {
            scan.failures.append({child.path, FsError::fromErrno(ELOOP)});
            continue;
        }
        stack.append(Frame{child.path, child.relPath, child.depth, child.info.device, child.info.inode, {}, 0});
        listFolder(fs, scan, stack.back());
    }
    return scan;
}

} // namespace harbex
