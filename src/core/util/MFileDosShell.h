#pragma once

#include "core/util/FsError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace harbex {

struct Context;
struct TreeScan;
class FileSystem;

// Path and file helpers. Failures are shown in the common error box naming
// the helper and "Module MFileDosShell"; the helper then returns its empty
// result, as each declaration says.

// --- Path splitting: these never touch the disk. ---
// The last component; one trailing separator is dropped first. "/" gives "/".
QString CFileName(const QString& path);
// The folder part, without a trailing separator; "" when there is none.
// "/data/a.txt" gives "/data"; "/data" gives "/"; "/" and "a.txt" give "".
QString CFileLocation(const QString& path);
// CFileName cut before its last dot.
QString CFileFirstName(const QString& path);
// The extension of CFileName from its last dot, dot included, or "".
QString CFileExt(const QString& path);

// Removes one pair of enclosing double quotes from a text longer than two
// characters; changes the caller's variable and returns the new text.
QString QuoteRmove(QString& text);

// Ascending, ignoring letter case; equal texts keep their order.
void Sort(QStringList& items);

// --- Helpers that use the file-system service. ---
bool PathExist(Context& ctx, const QString& path);

// Deletes a folder tree or a file, read-only items included, never following
// a link (a link is removed as a link, even one to a folder, even when the
// path ends in "/"). A folder its owner may not read, enter or change is
// opened up (u+rwx) before its contents go. Nothing there: nothing happens.
// removeTree stops at the first failure and returns it; DeletePath shows it
// as a plain message (the error's description only).
FsError removeTree(FileSystem& fs, const QString& path);
void DeletePath(Context& ctx, const QString& path);

// Bytes in a file, or in the regular files directly in a folder (with
// subFolders: in its whole tree; links inside are not followed); -1 when
// nothing exists there; 0 after a failure anywhere in the walk.
qint64 PathSize(Context& ctx, const QString& path, bool subFolders);

// Display size such as "12.5MByte" (a folder counts its whole tree); "" for
// a missing path, without a report, and after a failure.
QString CPathSize(Context& ctx, const QString& path);
// The text CPathSize shows for a byte count.
QString sizeText(qint64 bytes);

// The newest last-modified time of a file or of a folder tree (files, links
// and folders alike, the folder itself included, from dateTreeStart()); a
// sub-folder whose name holds the package marks counts with its package
// date instead of its contents. The package date for a package path;
// dateMissing() for a missing path; dateZero() after a failure.
QDateTime PathDate(Context& ctx, const QString& path);
// The same date from a walk of a whole folder tree that the caller made
// already (links and special entries as the walk saw them). treeFailure is
// the failure that keeps the tree from having a date, if any.
QDateTime treeDate(Context& ctx, const TreeScan& tree);
FsError treeFailure(const TreeScan& tree);

// Whether the folder lies on a local, non-removable disk; false after a
// failure (a missing folder).
bool FolderOnFixedDrive(Context& ctx, const QString& folder);

// Free bytes on the folder's volume; shows error 1004 (with the volume's
// mount point) and returns 0 when fewer than bytesNeeded are free. Equal is
// enough.
qint64 FolderFreeSpace(Context& ctx, const QString& folder, qint64 bytesNeeded);

// The system's temporary folder, or a sub-folder of it (emptied first when
// startEmpty is set, created when missing). Something other than a real
// folder in its place (a file, or a link that could lead anywhere) is a
// failure unless startEmpty removes it first.
QString TempPath(Context& ctx, QString& subFolder, bool& startEmpty);

} // namespace harbex
