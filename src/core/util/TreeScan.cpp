#include "core/util/TreeScan.h"

#include "core/util/EventPump.h"
#include "core/util/PathBytes.h"

namespace harbex {

namespace {

struct Walker {
    const FileSystem& fs;
    EventPump* events;
    TreeScan& scan;

    void expand(const QString& path, const QString& relPath, int depth, bool subFolders)
    {
        FsResult<QList<DirEntry>> listing = fs.list(path);
        if (!listing.ok()) {
            scan.failures.append({path, listing.error});
            if (listing.value.isEmpty())
                return;
        }
        // Entries that are not folders first, then the sub-folders in turn.
        QList<const DirEntry*> folders;
        for (const DirEntry& e : std::as_const(listing.value)) {
            if (e.info.kind == EntryKind::Folder) {
                folders.append(&e);
                continue;
            }
            scan.nodes.append(TreeNode{joinPath(path, e.name), joinPath(relPath, e.name), e.info, depth + 1});
            if (events)
                events->yield();
        }
        for (const DirEntry* e : std::as_const(folders)) {
            const QString childPath = joinPath(path, e->name);
            const QString childRel = joinPath(relPath, e->name);
            scan.nodes.append(TreeNode{childPath, childRel, e->info, depth + 1});
            if (events)
                events->yield();
            if (subFolders)
                expand(childPath, childRel, depth + 1, true);
        }
    }
};

} // namespace

TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders, EventPump* events)
{
    TreeScan scan;
    TreeNode top;
    top.path = root;
    top.info = fs.info(root);
    scan.nodes.append(top);
    if (top.info.kind != EntryKind::Folder)
        return scan;
    Walker{fs, events, scan}.expand(root, QString(), 0, subFolders);
    return scan;
}

} // namespace harbex
