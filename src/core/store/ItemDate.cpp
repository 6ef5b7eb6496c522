#include "core/store/ItemDate.h"

#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"

#include <algorithm>

namespace harbex::store {

namespace {

// Entries whose own time takes part in a tree's date: files, folders and
// links (which are stored as links). Sockets, FIFOs and devices are never
// copied and so do not date a tree.
bool datesTree(const EntryInfo& info)
{
    return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
}

} // namespace

Outcome<QDateTime> treeDate(const FileSystem&, const TreeScan& tree)
{
    // Every entry of the tree counts with its own time, a folder whose name
    // looks like a stored copy as much as any other: it is the user's.
    qint64 newestEpoch = tree.root().info.mtimeSec;
    for (const TreeNode& node : tree.nodes) {
        if (datesTree(node.info))
            newestEpoch = std::max(newestEpoch, node.info.mtimeSec);
    }
    // Times are compared as seconds and turned into a wall-clock reading once.
    return {std::max(dateTreeStart(), wallClockFromEpoch(newestEpoch)), {}};
}

FsError treeFailure(const TreeScan& tree)
{
    return tree.failures.isEmpty() ? FsError{} : tree.failures.front().error;
}

Outcome<QDateTime> itemDate(const FileSystem& fs, const QString& path)
{
    const EntryInfo info = fs.info(path);
    if (!info.exists())
        return {dateMissing(), {}};
    if (holdsCopyMarks(path))
        return copyDate(fs, path);
    if (!info.isFolder())
        return {wallClockFromEpoch(info.mtimeSec), {}};
    const TreeScan tree = scanTree(fs, path, true);
    if (const FsError e = treeFailure(tree))
        return {dateZero(), Failure::at(ErrorSite::ItemDate, 30, e)};
    return treeDate(fs, tree);
}

} // namespace harbex::store
