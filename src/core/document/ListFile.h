#pragma once

#include "core/document/BackupListModel.h"
#include "core/util/Failure.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace harbex {

struct BackupList;
struct Context;
class FileSystem;

// The backup list file (.hxl): "BackupTo: " + destination, "Backages: " +
// copies count, then one stored path per line, every line ended by CR LF.
// Header lines may stand anywhere, in any letter case; the last one wins.

struct ListLine {
    enum class Kind { Empty, Destination, Copies, Item };
    Kind kind = Kind::Empty;
    QString text;  // the whole line
    QString value; // a header's value: what follows the key's colon, blanks trimmed
};

// One line by the reader's rules, the one reader of the list loader and the
// backup run: a header key followed by a colon (letter case ignored),
// otherwise an item when not empty.
ListLine classifyListLine(const QString& line);

// The lines of a list file: LF ends a line, a CR before it is dropped, every
// other byte is kept (commas, quotes, leading blanks, bytes that are not
// UTF-8). A list file is opened without waiting, and only a regular file is
// read.
FsResult<QStringList> readListLines(const FileSystem& fs, const QString& path);
// The same lines from the file's bytes.
QStringList splitListLines(const QByteArray& data);

// The copies counts a list may ask for: the store numbers its copies 1 to
// 20 (from 21 on they are the safety copies of restores).
inline constexpr int kMinListCopies = 1;
inline constexpr int kMaxListCopies = 20;

// The copies count a "Backages:" value gives: the number rounded to a whole
// number (a half to the even neighbour); nullopt for no number, or one
// outside kMinListCopies..kMaxListCopies, which leaves the count as it was.
std::optional<int> copiesFrom(const QString& value);

// The destination a "BackupTo:" value names: one shorter than three
// characters is completed with "/Backup"; nullopt when the result is not an
// absolute path, which leaves the destination as it was.
std::optional<QString> destinationFrom(const QString& value);

// A destination shorter than three characters is completed with "/Backup".
QString completeShortDestination(const QString& value);

// Whether a list line is fit to be an item: no NUL byte and no control
// character, which no path a user means holds and which would change what
// the path names on its way to the system.
bool isUsableItemLine(const QString& line);
// The line with its control characters shown as \xHH, for a report.
QString visibleLine(const QString& line);

// The bytes of a list file in the writer's order.
QByteArray listFileBytes(const QString& backupTo, int copies, const QStringList& paths);

// Reading and writing the open list's file.
class ListFile {
    Q_DECLARE_TR_FUNCTIONS(ListFile)

public:
    // Loads the list's file into its entries (creating an empty file when
    // none exists) and sets its destination and copies count from the
    // headers, showing them in the drive box when there is one. The failures
    // met on the way, in order: a file that could not be read leaves the
    // entries as they were.
    static QList<Failure> load(Context& ctx, BackupList& list);
    // Writes the list to its file when it changed, atomically: a failed save
    // leaves the old file whole and the list marked as changed.
    static Failure save(Context& ctx, BackupList& list);
};

// The entry of a stored path as the list shows it: its kind, size, date,
// folder and location slot in the destination. nullopt for a path that names
// nothing (rules stay whatever they name).
struct EntryOutcome {
    std::optional<BackupEntry> entry;
    QList<Failure> failures;
};
EntryOutcome makeEntry(Context& ctx, const QString& path, const QString& destination);

// Builds the entry of a stored path and appends it; nothing happens for a
// path already in the list or one that names nothing. The failures met on
// the way.
QList<Failure> addToList(Context& ctx, BackupList& list, const QString& path);

} // namespace harbex
