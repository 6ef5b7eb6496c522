#pragma once

#include "core/util/FsError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace harbex {

struct Context;
class FileSystem;
class BackupListModel;

// The backup list file (.hxl): "BackupTo: " + destination, "Backages: " +
// copies count, then one stored path per line, every line ended by CR LF.
// Header lines may stand anywhere, in any letter case; the last one wins.

struct ListLine {
    enum class Kind { Empty, Destination, Copies, Item };
    Kind kind = Kind::Empty;
    QString text;                 // the whole line
    std::optional<QString> value; // a header's value: the line from its 11th character
};

// One line by the reader's rules: a header key followed by a colon (letter
// case ignored), otherwise an item when not empty.
ListLine classifyListLine(const QString& line);

// The lines of a list file: LF ends a line, a CR before it is dropped, every
// other byte is kept (commas, quotes, leading blanks, bytes that are not
// UTF-8).
FsResult<QStringList> readListLines(const FileSystem& fs, const QString& path);

// A copies count as the header gives it: the number rounded to a whole number
// (a half to the even neighbour); nullopt for no number or one outside 16 bits.
std::optional<qint16> parseCopies(const QString& value);

// Sets copies from a "Backages:" line whose value is a usable number; any
// other value leaves it as it was.
void applyCopiesLine(const ListLine& line, qint16& copies);

// A destination shorter than three characters is completed with "/Backup".
QString completeShortDestination(const QString& value);

// The bytes of a list file in the writer's order.
QByteArray listFileBytes(const QString& backupTo, int copies, const QStringList& paths);

// Loads sListFile into the model (creating an empty file when none exists);
// sets sBackupTo and iCopies from its headers.
void GetList(Context& ctx, BackupListModel& list);
// Writes the list to sListFile when it changed, atomically: a failed save
// leaves the old file whole and the list marked as changed.
void FileSave(Context& ctx, const BackupListModel& list);
// Builds one entry from a stored path and appends it; nothing happens for a
// path already in the list or one that names nothing (rules stay whatever
// they name).
void AddToList(Context& ctx, BackupListModel& list, const QString& sPath);

} // namespace harbex
