#pragma once

#include "core/util/Failure.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace harbex {

class FileSystem;

namespace store {

// The comment file beside every stored copy: one line,
//   "Backed Files Date Last Modified:" dd/mm/yyyy-hh:mm:ss
//   "+Original Location:" the item's folder, encoded
// ended by CR LF. It records the item's date at the time of the copy (so a
// later run can tell whether the item changed) and the folder it came from.
// Its own last-modified time is the moment the copy's item was read: a
// source file whose status changed after it changed since the copy.

// The copy's path + ".hxc" (a trailing "/" of a folder copy dropped).
QString commentPathOf(const QString& copy);
// Writes the one line, ended by CR LF, replacing the comment file atomically.
FsError writeComment(FileSystem& fs, const QString& copy, const QString& text);
// The first line of the comment file without its line end; "" when there is
// none. A comment that exists but cannot be read is the failure.
Outcome<QString> readComment(const FileSystem& fs, const QString& copy);

// The item date the comment records; without a comment, the copy's own date
// (a folder copy's newest entry); dateMissing() when there is no copy.
Outcome<QDateTime> copyDate(const FileSystem& fs, const QString& copy);
// The newest last-modified time in a folder tree (files, folders and links).
Outcome<QDateTime> folderDate(const FileSystem& fs, const QString& folder);
// The folder the copy was made from, or "??" when the comment names none or
// that folder no longer exists.
Outcome<QString> recordedFolder(const FileSystem& fs, const QString& copy);
inline const QString kUnknownFolder = QStringLiteral("??");

// Location encoding: bytes of 128 or more, control characters and the
// apostrophe become hex runs opened and closed by an apostrophe; decoding
// gives the exact bytes back.
QString encodeLocation(const QString& text);
QString decodeLocation(const QString& text);

// The comment line of a copy: item date and encoded folder.
QString commentLine(const QDateTime& itemDate, const QString& itemFolder);
// What a comment line records: the date after its date label (fields read
// from their fixed places), and the decoded folder after its location label;
// nullopt for a label that is not there.
std::optional<QDateTime> commentDate(const QString& line);
std::optional<QString> commentFolder(const QString& line);

} // namespace store
} // namespace harbex
