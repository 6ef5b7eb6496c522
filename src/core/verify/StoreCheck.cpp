/*
 * Looks through one store folder and reports what a finished backup run would not leave behind.
 * One pass over the listing reports leftovers and copies without a comment file, and sorts the
 * numbered copies into series by item and slot. A second pass looks for gaps in each series and,
 * where copies 1 and 2 are both folders, compares which files they share. Whether unshared files
 * count as differences is settled only at the end, because it depends on the whole store.
 */
#include "core/verify/StoreCheck.h"

#include "core/engine/StoreChange.h"
#include "core/runtime/CancelRequest.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"
#include "core/util/Wildcard.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace harbex {

namespace {

bool isCommentName(const QString& name)
{
    return wildcardMatch(name, u"*.hxc");
}

// The copies of one item in one slot: their numbers and names.
struct Series {
    QMap<int, QString> copies; // number -> name
};

bool sameFileData(const EntryInfo& a, const EntryInfo& b)
{
    return a.size == b.size && a.mtimeSec == b.mtimeSec && a.mtimeNsec == b.mtimeNsec && a.mode == b.mode
        && a.owner == b.owner && a.group == b.group;
}

} // namespace

// Both trees are walked in full and their files paired by relative path. Files whose size, time,
// mode or owner differ count as changed between the copies and add to neither result; no file
// contents are compared. The results add up over several calls.
void StoreCheck::compareSharing(const QString& first, const QString& second, int& shared, QStringList& unshared)
{
    const TreeScan one = scanTree(m_fs, first, true);
    const TreeScan two = scanTree(m_fs, second, true);
    // Points into one.nodes, which stays unchanged while the hash is in use.
    QHash<QString, const EntryInfo*> files;
    for (const TreeNode& node : one.nodes) {
        if (node.depth > 0 && node.info.isFile())
            files.insert(node.relPath, &node.info);
    }
    for (const TreeNode& node : two.nodes) {
        if (node.depth == 0 || !node.info.isFile())
            continue;
        const EntryInfo* other = files.value(node.relPath);
        if (!other || !sameFileData(*other, node.info))
            continue;
        // An inode number is unique only within its device, so both must agree.
        if (other->device == node.info.device && other->inode == node.info.inode)
            ++shared;
        else
            unshared.append(node.path);
    }
}

StoreCheck::Result StoreCheck::check(const QString& store)
{
    Result result;
    const FsResult<QList<DirEntry>> listed = m_fs.list(store);
    if (!listed.ok()) {
        result.differences.append(tr("%1: the store cannot be listed: %2").arg(store, listed.error.text));
        return result;
    }
    // Collected first, since a comment file may be listed after its copy.
    QSet<QString> names;
    for (const DirEntry& e : listed.value)
        names.insert(e.name);
    QMap<QString, Series> series; // item name + slot -> its copies
    for (const DirEntry& e : listed.value) {
        if (leftover::isLeftover(e.name)) {
            result.differences.append(
                tr("%1: left over from a job that ended; the next backup run removes it").arg(joinPath(store, e.name)));
            continue;
        }
        if (!store::isCopyName(e.name) || isCommentName(e.name))
            continue;
        if (!names.contains(e.name + QStringLiteral(".hxc")))
            result.differences.append(tr("%1: the stored copy has no comment file").arg(joinPath(store, e.name)));
        const int number = store::copyNumberOf(e.name);
        // Numbers from kFirstSafetyCopy up stay out of the series, or the gap check would report
        // the unused numbers below them.
        if (number >= 1 && number < store::kFirstSafetyCopy)
            series[store::itemNameOf(e.name) + QLatin1Char('/') + store::slotOf(e.name)].copies.insert(number, e.name);
    }
    int shared = 0;
    QStringList unshared;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        if (m_cancel.isRequested()) {
            result.cancelled = true;
            return result;
        }
        const QMap<int, QString>& copies = it.value().copies;
        // A series is created together with its first copy, so lastKey has a key to return. Copies
        // 1, 2 and 4 give last = 4 and a report for 3.
        const int last = copies.lastKey();
        for (int n = 1; n < last; ++n) {
            if (!copies.contains(n))
                result.differences.append(tr("%1: copy %2 is missing, copy %3 is there")
                                              .arg(joinPath(store, copies.value(last)))
                                              .arg(n)
                                              .arg(last));
        }
        if (copies.contains(1) && copies.contains(2)) {
            const QString first = joinPath(store, copies.value(1));
            const QString second = joinPath(store, copies.value(2));
            // Uses linkInfo so that a link to a folder is not taken for a stored folder.
            if (m_fs.linkInfo(first).isFolder() && m_fs.linkInfo(second).isFolder())
                compareSharing(first, second, shared, unshared);
        }
    }
    // Only a store whose generations share files at all is expected to:
    // sharing may be switched off, or the destination hold no hard links.
    if (shared > 0) {
        for (const QString& path : std::as_const(unshared))
            result.differences.append(tr("%1: no longer the same file as in copy 1, though equal to it").arg(path));
    } else if (!unshared.isEmpty()) {
        result.notes.append(tr("The generations in %1 share no files (sharing is off, or the destination cannot "
                               "hold hard links): each takes the space of a full copy.")
                                .arg(store));
    }
    return result;
}

} // namespace harbex
