#pragma once

#include "core/util/Failure.h"

#include <QString>

namespace harbex {

class FileSystem;

namespace path {

// Helpers over the file-system service. Each gives its failure to the
// caller, named with the site the common error box shows for it.

bool exists(const FileSystem& fs, const QString& path);

// Deletes a folder tree or a file, read-only items included, never following
// a link (a link is removed as a link, even one to a folder, even when the
// path ends in "/"). A folder its owner may not read, enter or change is
// opened up (u+rwx) before its contents go. Nothing there: nothing happens.
// With threads above 1, that many threads empty its folders side by side (a
// stored copy of many files goes in a fraction of the time). Stops at the
// first failure and returns it; what was not removed by then stays.
FsError removeTree(FileSystem& fs, const QString& path, int threads = 1);

// Creates the folder and any missing parents; an existing folder is fine,
// anything else in its place is a failure (ENOTDIR).
FsError makeFolderPath(FileSystem& fs, const QString& folder);

// Bytes in a file, or in the regular files directly in a folder (with
// subFolders: in its whole tree; links inside are not followed); -1 when
// nothing exists there; 0 after a failure anywhere in the walk.
Outcome<qint64> treeSize(const FileSystem& fs, const QString& path, bool subFolders);

// The size a list shows for a path: the bytes of a file, or of a folder's
// whole tree; -1 (nothing shown) for a missing path, and after a failure.
Outcome<qint64> displayedBytes(const FileSystem& fs, const QString& path);
// The text a list shows for a byte count, such as "12.5MByte".
QString sizeText(qint64 bytes);

// Whether the folder lies on a local, non-removable disk; false after a
// failure (a missing folder).
Outcome<bool> isOnFixedDrive(const FileSystem& fs, const QString& folder);

// Free bytes on the folder's volume; 0 with error 1004 (naming the volume's
// mount point) when fewer than bytesNeeded are free. Equal is enough.
Outcome<qint64> freeSpace(const FileSystem& fs, const QString& folder, qint64 bytesNeeded);

// The system's temporary folder, or a sub-folder of it (emptied first when
// startEmpty is set, created when missing). Something other than a real
// folder in its place (a file, or a link that could lead anywhere) is a
// failure unless startEmpty removes it first.
Outcome<QString> tempPath(FileSystem& fs, const QString& subFolder, bool startEmpty);

} // namespace path
} // namespace harbex
