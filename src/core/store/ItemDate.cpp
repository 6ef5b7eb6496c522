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

Outcome<QDateTime> treeDate(const FileSystem& fs, const TreeScan& tree)
{
    qint64 newestEpoch = tree.root().info.mtimeSec;
    QDateTime newestCopy = dateTreeStart();
    Failure failure;
    // Sub-folders that hold the copy marks are dated as copies; what lies
    // below them does not count.
    QString skipBelow;
    for (qsizetype i = 1; i < tree.nodes.size(); ++i) {
        const TreeNode& node = tree.nodes.at(i);
        if (!skipBelow.isEmpty()) {
            if (node.relPath.startsWith(skipBelow))
                continue;
            skipBelow.clear();
        }
        if (node.info.isFolder() && holdsCopyMarks(path::fileName(node.relPath))) {
            const Outcome<QDateTime> copy = copyDate(fs, node.path);
            if (!failure)
                failure = copy.failure;
            newestCopy = std::max(newestCopy, copy.value);
            skipBelow = node.relPath + kSep;
            continue;
        }
        if (datesTree(node.info))
            newestEpoch = std::max(newestEpoch, node.info.mtimeSec);
    }
    // Times are compared as seconds and turned into a wall-clock reading once.
    return {std::max({dateTreeStart(), wallClockFromEpoch(newestEpoch), newestCopy}), failure};
}

FsError treeFailure(const TreeScan& tree)
{
    for (const TreeFailure& f : tree.failures) {
        bool insideCopy = false;
        const QString rel = f.path.mid(tree.root().path.size());
        for (const QString& part : rel.split(kSep, Qt::SkipEmptyParts)) {
            if (holdsCopyMarks(part)) {
                insideCopy = true;
                break;
            }
        }
        if (!insideCopy)
            return f.error;
    }
    return {};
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
