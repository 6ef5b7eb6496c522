#pragma once

#include "core/util/Failure.h"

#include <QDateTime>
#include <QString>

namespace harbex {

class FileSystem;

namespace store {

// The date of an item, as change detection compares it with the date its
// copy 1 records: the newest last-modified time of a file or of a folder tree
// (files, links and folders alike, the folder itself included, from
// dateTreeStart()); entries inside whose names look like stored copies are
// entries like any other. A stored copy's path gives its copy date; a missing
// path dateMissing(); a walk that could not see everything dateZero() with
// the failure.
Outcome<QDateTime> itemDate(const FileSystem& fs, const QString& path);

// The same date from the newest own time that a walk of a whole folder tree
// found (addUpTree, the root's time included).
QDateTime treeDate(qint64 newestSeconds);

} // namespace store
} // namespace harbex
