/*
 * Turns a walk of a folder tree into a full list of its entries or into a few sums. Folders arrive
 * from the walk one at a time, and the root, which stands in no listing, is put in first by hand.
 * With several threads each worker sums into its own slot, and the slots are merged afterwards.
 */
#include "core/util/TreeScan.h"

#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"

#include <algorithm>
#include <vector>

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
        // The root is in the list already. A folder met as a loop comes with ELOOP and no entries,
        // so it gives a node and a failure.
        if (folder->depth > 0)
            scan.nodes.append({folder->path, folder->relPath, folder->info, folder->depth});
        if (folder->error)
            scan.failures.append({folder->path, folder->error});
        // Sub-folders are passed over because the walk meets each one later; adding them here too
        // would list them twice.
        for (const DirEntry& e : folder->entries) {
            if (!e.info.isFolder())
                scan.nodes.append(nodeOf(*folder, e));
        }
        // Here the walk meets the root alone, so its folders must be added now.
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

namespace {

// Sockets, FIFOs and devices are never stored, so they date nothing.
bool datesTree(const EntryInfo& info)
{
    return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
}

// One folder's part of the totals.
void addUp(TreeTotals& totals, const WalkedFolder& folder)
{
    // A sub-folder's time comes from its parent's listing, so the caller has to seed the root's.
    // From a seed of 100, a 10-byte file dated 250 and a FIFO dated 900 give one file, 10 bytes
    // and 250.
    for (const DirEntry& e : folder.entries) {
        if (e.info.isFile()) {
            ++totals.files;
            totals.fileBytes += e.info.size;
        }
        if (datesTree(e.info))
            totals.newestSeconds = std::max(totals.newestSeconds, e.info.mtimeSec);
    }
}

// The same on a few threads: each adds up its own folders.
void addUpInParallel(const FileSystem& fs, const QString& root, const WalkExclusions& leaveOut, int threads,
                     TreeTotals& totals)
{
    struct Part {
        TreeTotals totals;
        QString failedAt;
    };
    ParallelWalk walk(fs, root, leaveOut, threads);
    std::vector<Part> parts(size_t(walk.threads()));
    walk.run([&](const WalkedFolder& folder, bool, int worker) {
        Part& part = parts[size_t(worker)];
        // Workers meet folders in no fixed order, so the smallest path wins, here and in the
        // merge: of /a/z and /a/b, /a/b stays.
        if (folder.error && (part.failedAt.isEmpty() || folder.path < part.failedAt)) {
            part.failedAt = folder.path;
            part.totals.failure = folder.error;
        }
        addUp(part.totals, folder);
        return true;
    });
    QString failedAt;
    for (const Part& part : parts) {
        totals.files += part.totals.files;
        totals.fileBytes += part.totals.fileBytes;
        totals.newestSeconds = std::max(totals.newestSeconds, part.totals.newestSeconds);
        if (part.totals.failure && (failedAt.isEmpty() || part.failedAt < failedAt)) {
            failedAt = part.failedAt;
            totals.failure = part.totals.failure;
        }
    }
}

} // namespace

TreeTotals addUpTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                     int threads)
{
    TreeTotals totals;
    if (threads > 1 && subFolders) {
        totals.root = fs.info(root);
        totals.newestSeconds = totals.root.mtimeSec;
        if (totals.root.isFile()) {
            totals.files = 1;
            totals.fileBytes = totals.root.size;
        }
        if (totals.root.isFolder())
            addUpInParallel(fs, root, leaveOut, threads, totals);
        return totals;
    }
    TreeWalk walk(fs, root, subFolders, leaveOut);
    totals.root = walk.rootInfo();
    totals.newestSeconds = totals.root.mtimeSec;
    if (totals.root.isFile()) {
        totals.files = 1;
        totals.fileBytes = totals.root.size;
    }
    // For a root that is no folder the walk ends at once and the values set above stand.
    while (const std::optional<WalkedFolder> folder = walk.next()) {
        if (folder->error && !totals.failure)
            totals.failure = folder->error;
        addUp(totals, *folder);
    }
    return totals;
}

} // namespace harbex
