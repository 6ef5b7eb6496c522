#include "core/util/TreeScan.h"

#include "core/util/PathBytes.h"

namespace harbex {

namespace {

TreeNode nodeOf(const WalkedFolder& folder, const DirEntry& e)
{
    return {joinPath(folder.path, e.name), joinPath(folder.relPath, e.name), e.info, folder.depth + 1};
}

} // namespace

TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut)
{
    TreeWalk walk(fs, root, subFolders, leaveOut);
    TreeScan scan;
    scan.nodes.append({root, QString(), walk.rootInfo(), 0});
    while (const std::optional<WalkedFolder> folder = walk.next()) {
        if (folder->depth > 0)
            scan.nodes.append({folder->path, folder->relPath, folder->info, folder->depth});
        if (folder->error)
            scan.failures.append({folder->path, folder->error});
        for (const DirEntry& e : folder->entries) {
            if (!e.info.isFolder())
                scan.nodes.append(nodeOf(*folder, e));
        }
        if (!subFolders) {
            for (const DirEntry& e : folder->entries) {
                if (e.info.isFolder())
                    scan.nodes.append(nodeOf(*folder, e));
            }
        }
    }
    scan.excluded = walk.excluded();
    scan.cacheFolders = walk.cacheFolders();
    return scan;
}

} // namespace harbex
