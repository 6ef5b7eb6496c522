/*
 * Finds what differs between two folder trees, and counts what a restore would replace or add.
 * Each tree is scanned whole into a Side, which indexes its entries by relative path;
 * TreeComparer::run then walks the sorted union of both sets of paths and lets compareEntry sort
 * each one into the counts and rows. Failures and a cancel gather in the same Comparison, so a
 * result can be partial. compareWithPresent and compareCopies just settle which tree is the
 * earlier one, while restoreCounts makes its own scan of the stored tree.
 */
#include "core/restore/CopyComparison.h"

#include "core/restore/StoredItems.h"
#include "core/runtime/CancelRequest.h"
#include "core/store/CommentFile.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

namespace harbex::restore {

namespace {

constexpr qint64 kNsPerSecond = 1'000'000'000;

// The error with the path it was met at, for the message that shows it.
FsError withPath(const FsError& error, const QString& path)
{
    // The code stays as it was, so a caller can still test it; only the text grows.
    return FsError::make(error.code, error.text + QStringLiteral(": ") + path);
}

// With a window of 0 the second is what counts, not the distance: 10.0 s and 10.9 s are the same,
// 10.9 s and 11.0 s are not.
bool sameDate(const EntryInfo& a, const EntryInfo& b, qint64 windowNs)
{
    if (windowNs < 0)
        return a.mtimeSec == b.mtimeSec && a.mtimeNsec == b.mtimeNsec;
    if (a.mtimeSec == b.mtimeSec)
        return true;
    // The nanoseconds may subtract from the whole seconds: 11 s + 0 ns against 10 s + 900,000,000
    // ns gives 1,000,000,000 - 900,000,000 = 100,000,000 ns apart.
    const qint64 apart = (a.mtimeSec - b.mtimeSec) * kNsPerSecond + (a.mtimeNsec - b.mtimeNsec);
    return windowNs > 0 && qAbs(apart) <= windowNs;
}

// The entries of one side by relative path, and the folders that could not
// be listed there.
struct Side {
    TreeScan tree;
    // Points into tree.nodes, so the nodes must not be changed or moved while the index is in use.
    QHash<QString, const TreeNode*> byPath;

    explicit Side(const FileSystem& fs, const QString& root) : tree(scanTree(fs, root, true))
    {
        byPath.reserve(tree.nodes.size());
        for (const TreeNode& node : tree.nodes) {
            if (node.info.exists())
                byPath.insert(node.relPath, &node);
        }
    }
    const TreeNode* at(const QString& relPath) const { return byPath.value(relPath, nullptr); }
};

// Whether a relative path lies inside one of the folders (relative paths).
bool isInsideAny(const QString& relPath, const QSet<QString>& folders)
{
    if (folders.isEmpty())
        return false;
    // An empty path in the set is the root itself: nothing below it is known, so every path counts
    // as inside.
    if (folders.contains(QString()))
        return true;
    // Tests each parent from the top down: for "a/b/c" first "a", then "a/b". The full path is
    // looked up after the loop, so an unlisted folder counts as inside itself.
    for (qsizetype slash = relPath.indexOf(kSep); slash > 0; slash = relPath.indexOf(kSep, slash + 1)) {
        if (folders.contains(relPath.left(slash)))
            return true;
    }
    return folders.contains(relPath);
}

// The path must be the root or lie below it; this is not checked. Root "/s" and path "/s/a/b" give
// "a/b". A root that ends in the separator, such as "/", has no further one to skip.
QString relativeTo(const QString& root, const QString& path)
{
    if (path == root)
        return QString();
    return path.mid(root.size() + (root.endsWith(kSep) ? 0 : 1));
}

// Good for one run: the result builds up in m_out, and run moves it out at the end.
class TreeComparer {
public:
    TreeComparer(const FileSystem& fs, const CompareOptions& options, const CancelRequest* cancel)
        : m_fs(fs),
          m_options(options),
          m_cancel(cancel)
    {
    }

    Comparison run(const QString& beforeRoot, const QString& afterRoot)
    {
        // Both scans finish before the first comparison and are not given the cancel request, so a
        // cancel made meanwhile takes effect at the first path.
        const Side before(m_fs, beforeRoot);
        const Side after(m_fs, afterRoot);
        // What lies in a folder that could not be listed on either side is
        // not known there, so it is no difference.
        QSet<QString> unlisted;
        noteFailures(before.tree, beforeRoot, unlisted);
        noteFailures(after.tree, afterRoot, unlisted);

        QStringList paths = before.byPath.keys();
        for (auto it = after.byPath.cbegin(); it != after.byPath.cend(); ++it) {
            if (!before.byPath.contains(it.key()))
                paths.append(it.key());
        }
        // The hash gives its keys in no fixed order; sorting puts the rows in path order. Plain
        // string order does not keep a folder next to its contents: "a-b" sorts between "a" and
        // "a/c".
        std::sort(paths.begin(), paths.end());
        for (const QString& relPath : std::as_const(paths)) {
            if (stopRequested()) {
                m_out.cancelled = true;
                break;
            }
            if (!isInsideAny(relPath, unlisted))
                compareEntry(relPath, before.at(relPath), after.at(relPath));
        }
        return std::move(m_out);
    }

private:
    bool stopRequested() const { return m_cancel && m_cancel->isRequested(); }

    void noteFailures(const TreeScan& tree, const QString& root, QSet<QString>& unlisted)
    {
        for (const TreeFailure& f : tree.failures) {
            m_out.failures.append(Failure::at(ErrorSite::CompareTrees, 10, withPath(f.error, f.path)));
            // A failure at the root itself is stored as "", which makes isInsideAny leave out the
            // whole comparison.
            unlisted.insert(relativeTo(root, f.path));
        }
    }

    void add(const QString& relPath, Change change, unsigned reasons, const TreeNode* a, const TreeNode* b)
    {
        m_out.differences.append(
            Difference{relPath, change, reasons, a ? a->info : EntryInfo{}, b ? b->info : EntryInfo{}});
    }

    // At least one of the two nodes is set, since the path came from one of the sides. The
    // one-sided cases must return first, because the rest reads both nodes.
    void compareEntry(const QString& relPath, const TreeNode* a, const TreeNode* b)
    {
        ComparisonCounts& counts = m_out.counts;
        if (!b) {
            add(relPath, Change::Removed, 0, a, b);
            // The entries inside a removed folder have paths of their own and are counted too: a
            // folder with three files gives one in foldersRemoved and three in removed.
            ++(a->info.isFolder() ? counts.foldersRemoved : counts.removed);
            return;
        }
        if (!a) {
            add(relPath, Change::Added, 0, a, b);
            ++(b->info.isFolder() ? counts.foldersAdded : counts.added);
            return;
        }
        if (a->info.isFolder() && b->info.isFolder())
            return;
        unsigned reasons = 0;
        if (a->info.kind != b->info.kind) {
            // Stands alone: size and date are not compared between entries of different kinds.
            reasons = reason::kKind;
        } else {
            if (a->info.size != b->info.size)
                reasons |= reason::kSize;
            if (!sameDate(a->info, b->info, m_options.timeWindowNs))
                reasons |= reason::kDate;
            // The bytes are read last and only when size and date agree, so kContent is not
            // combined with another reason and files already known to differ cost no reading.
            if (reasons == 0 && m_options.checkContent && !sameContent(*a, *b))
                reasons = reason::kContent;
        }
        if (reasons == 0) {
            ++counts.unchanged;
            return;
        }
        add(relPath, Change::Changed, reasons, a, b);
        ++counts.changed;
    }

    // Whether two files (or links) of the same size and date hold the same
    // bytes. One that cannot be read is noted and counts as the same: no
    // difference is claimed that was not seen.
    bool sameContent(const TreeNode& a, const TreeNode& b)
    {
        // Other kinds have no content to compare here, so kind, size and date decide for them.
        if (a.info.kind != EntryKind::File && a.info.kind != EntryKind::Symlink)
            return true;
        if (a.info.device == b.info.device && a.info.inode == b.info.inode)
            return true; // one file under two names: the generations share it
        // The callback turns false once a cancel is requested, so the reading of a large file can
        // be given up part way.
        const FsResult<bool> same = m_fs.sameContent(a.path, b.path, [this] { return !stopRequested(); });
        if (same.ok())
            return same.value;
        // The flag is set here because run checks for a cancel only before an entry, and this may
        // be the last one. The interrupted entry itself still counts as unchanged. An ECANCELED
        // without a request is noted as a failure like any other error.
        if (same.error.code == ECANCELED && stopRequested())
            m_out.cancelled = true;
        else
            m_out.failures.append(Failure::at(ErrorSite::CompareTrees, 20, withPath(same.error, a.path)));
        return true;
    }

    const FileSystem& m_fs;
    CompareOptions m_options;
    const CancelRequest* m_cancel;
    Comparison m_out;
};

} // namespace

Comparison compareTrees(const FileSystem& fs, const QString& before, const QString& after,
                        const CompareOptions& options, const CancelRequest* cancel)
{
    return TreeComparer(fs, options, cancel).run(before, after);
}

Comparison compareWithPresent(const FileSystem& fs, const StoredItem& item, const StoredCopy& copy,
                              const CompareOptions& options, const CancelRequest* cancel)
{
    const QString present = item.originalPath();
    // Without a known place there is nothing to scan. The result has no rows, but its failure
    // keeps same() from being true.
    if (present.isEmpty()) {
        Comparison out;
        out.failures.append(
            Failure::at(ErrorSite::CompareTrees, 30,
                        withPath(FsError::fromErrno(ENOENT), joinPath(store::kUnknownFolder, item.itemName))));
        return out;
    }
    return compareTrees(fs, copy.path, present, options, cancel);
}

Comparison compareCopies(const FileSystem& fs, const StoredCopy& a, const StoredCopy& b, const CompareOptions& options,
                         const CancelRequest* cancel)
{
    // The copies may be passed in either order; where b is not the older one, a is taken as the
    // earlier tree.
    return isOlderCopy(b, a) ? compareTrees(fs, b.path, a.path, options, cancel)
                             : compareTrees(fs, a.path, b.path, options, cancel);
}

Outcome<RestoreCounts> restoreCounts(const FileSystem& fs, const QString& stored, const QString& target)
{
    Outcome<RestoreCounts> out;
    const TreeScan tree = scanTree(fs, stored, true);
    // Only the first failure is reported, and the counting goes on: the value then covers just
    // what the scan could see.
    if (!tree.failures.isEmpty()) {
        const TreeFailure& f = tree.failures.front();
        out.failure = Failure::at(ErrorSite::CompareTrees, 40, withPath(f.error, f.path));
    }
    for (const TreeNode& node : tree.nodes) {
        if (!node.info.exists() || node.info.isFolder())
            continue;
        const QString at = joinPath(target, node.relPath);
        // Looks at the entry itself and not through a link, so a link at the target counts as
        // replaced, even one that points nowhere. The kind does not matter: a folder in the place
        // of a stored file counts too.
        if (fs.linkInfo(at).exists()) {
            ++out.value.replaced;
            out.value.replacedPaths.append(at);
        } else {
            ++out.value.added;
        }
    }
    return out;
}

} // namespace harbex::restore
