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
// dateTreeStart()); entries inside whose names look like stored copies are
// entries like any other. A stored copy's path gives its copy date; a missing
// path dateMissing(); a walk that could not see everything dateZero() with
// the failure.
Outcome<QDateTime> itemDate(const FileSystem& fs, const QString& path);

// The same date from a walk of a whole folder tree that the caller made
// already (links and special entries as the walk saw them): the newest time
// of what the walk could read.
Outcome<QDateTime> treeDate(const FileSystem& fs, const TreeScan& tree);
// The failure that keeps the tree from having a whole date: a folder that
// could not be listed.
FsError treeFailure(const TreeScan& tree);

} // namespace store
} // namespace harbex
