#pragma once

#include "core/util/Failure.h"

#include <QDateTime>
#include <QString>

namespace harbex {

class FileSystem;
struct TreeScan;

namespace store {

// The date of an item, as change detection compares it with the date its
// copy 1 records: the newest last-modified time of a file or of a folder tree
// (files, links and folders alike, the folder itself included, from
// dateTreeStart()); a sub-folder whose name holds the copy marks counts with
// its copy date instead of its contents. A stored copy's path gives its copy
// date; a missing path dateMissing(); a walk that could not see everything
// dateZero() with the failure.
Outcome<QDateTime> itemDate(const FileSystem& fs, const QString& path);

// The same date from a walk of a whole folder tree that the caller made
// already (links and special entries as the walk saw them).
Outcome<QDateTime> treeDate(const FileSystem& fs, const TreeScan& tree);
// The failure that keeps the tree from having a date: a folder that could not
// be listed, unless it lies inside a sub-folder holding the copy marks.
FsError treeFailure(const TreeScan& tree);

} // namespace store
} // namespace harbex
