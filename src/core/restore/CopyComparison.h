#pragma once

#include "core/util/Failure.h"
#include "core/util/FileSystem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

class CancelRequest;
class FileSystem;

// What differs between two trees: a stored copy and the item as it is now,
// or two copies of one item. The result is plain data, one row per entry
// that differs, for a view to sort and filter, with the counts.
namespace restore {

struct StoredCopy;
struct StoredItem;

enum class Change {
    Added,   // only in the later tree
    Removed, // only in the earlier tree
    Changed, // in both, but not the same
};

// Why an entry counts as changed (bits of Difference::reasons).
namespace reason {
inline constexpr unsigned kKind = 1u << 0;    // a file here, a folder or a link there
inline constexpr unsigned kSize = 1u << 1;    // another size
inline constexpr unsigned kDate = 1u << 2;    // another last-modified time
inline constexpr unsigned kContent = 1u << 3; // same size and date, other bytes (content check only)
} // namespace reason

struct Difference {
    QString relPath; // inside the trees; "" for the roots (a file item's copy)
    Change change = Change::Changed;
    unsigned reasons = 0; // of a change: reason bits
    EntryInfo before;     // the entry in the earlier tree (Missing when added)
    EntryInfo after;      // the entry in the later tree (Missing when removed)

    // The entry the row stands for: the later one, or the earlier one when it was removed.
    const EntryInfo& entry() const { return change == Change::Removed ? before : after; }
    bool isFolder() const { return entry().isFolder(); }
};

// Entries that are not folders (files and links) are counted; a folder is
// counted apart when it is only on one side, and not at all when it is on
// both (its own date changes with every file written into it).
struct ComparisonCounts {
    int added = 0;
    int removed = 0;
    int changed = 0;
    int unchanged = 0;
    int foldersAdded = 0;
    int foldersRemoved = 0;

    int differences() const { return added + removed + changed + foldersAdded + foldersRemoved; }
};

struct Comparison {
    QList<Difference> differences; // in the order of their relative paths
    ComparisonCounts counts;
    // Folders that could not be listed (their entries are left out on both
    // sides) and files the content check could not read (counted unchanged).
    QList<Failure> failures;
    bool cancelled = false; // stopped by the cancel request: the rows found so far

    bool same() const { return counts.differences() == 0 && failures.isEmpty() && !cancelled; }
};

struct CompareOptions {
    // Also reads the files whose size and date agree and compares their
    // bytes (two names of one file are the same without a look).
    bool checkContent = false;
    // Dates are the same when they fall in the same second, the dates the
    // lists show; or, with a window, when they differ by no more than it (a
    // destination that keeps coarser times: 2 s on FAT). Negative: the same
    // only to the nanosecond.
    qint64 timeWindowNs = 0;
};

// Compares the tree at before (earlier) with the tree at after (later):
// each a file or a folder with its whole tree, links inside never followed.
// A root that is missing is an empty tree. The cancel request (may be null)
// is read between entries.
Comparison compareTrees(const FileSystem& fs, const QString& before, const QString& after,
                        const CompareOptions& options, const CancelRequest* cancel);

// A stored copy (earlier) with the item as it is now where it came from
// (later): Added is what is there now and not in the copy, Removed what the
// copy holds and is gone. An item whose folder is not known ("??") cannot be
// compared: the failure.
Comparison compareWithPresent(const FileSystem& fs, const StoredItem& item, const StoredCopy& copy,
                              const CompareOptions& options, const CancelRequest* cancel);

// Two copies of an item: the older one (the higher number) is the earlier.
Comparison compareCopies(const FileSystem& fs, const StoredCopy& a, const StoredCopy& b, const CompareOptions& options,
                         const CancelRequest* cancel);

// What restoring a stored tree (a copy, or a part of one) onto a target
// does to the files there: each file or link of the stored tree replaces
// the entry at the same place in the target, or is added where there is
// none. Folders are not counted.
struct RestoreCounts {
    int replaced = 0;
    int added = 0;
    QStringList replacedPaths; // the target paths that are replaced, in the stored tree's order
};
Outcome<RestoreCounts> restoreCounts(const FileSystem& fs, const QString& stored, const QString& target);

} // namespace restore
} // namespace harbex
