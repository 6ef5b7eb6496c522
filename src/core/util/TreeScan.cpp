#include "core/util/TreeScan.h"

#include "core/util/PathBytes.h"

#include <algorithm>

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

TreeTotals addUpTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut)
{
    // Sockets, FIFOs and devices are never stored, so they date nothing.
    const auto dates = [](const EntryInfo& info) {
        return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
    };
    TreeWalk walk(fs, root, subFolders, leaveOut);
    TreeTotals totals;
    totals.root = walk.rootInfo();
    totals.newestSeconds = totals.root.mtimeSec;
    if (totals.root.isFile())
        totals.fileBytes = totals.root.size;
    while (const std::optional<WalkedFolder> folder = walk.next()) {
        if (folder->error && !totals.failure)
            totals.failure = folder->error;
        for (const DirEntry& e : folder->entries) {
            if (e.info.isFile())
                totals.fileBytes += e.info.size;
            if (dates(e.info))
                totals.newestSeconds = std::max(totals.newestSeconds, e.info.mtimeSec);
        }
    }
    return totals;
}

} // namespace harbex
