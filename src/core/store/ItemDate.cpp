#include "core/store/ItemDate.h"

#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"

#include <algorithm>

namespace harbex::store {

QDateTime treeDate(qint64 newestSeconds)
{
    // Times are compared as seconds and turned into a wall-clock reading once.
    return std::max(dateTreeStart(), wallClockFromEpoch(newestSeconds));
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
    // Every entry of the tree counts with its own time, a folder whose name
    // looks like a stored copy as much as any other: it is the user's.
    const TreeTotals tree = addUpTree(fs, path, true, {}, walkerCount());
    if (!tree.ok())
        return {dateZero(), Failure::at(ErrorSite::ItemDate, 30, tree.failure)};
    return {treeDate(tree.newestSeconds), {}};
}

} // namespace harbex::store
