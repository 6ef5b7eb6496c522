#pragma once

#include "core/document/BackupEntry.h"
#include "core/util/ExcludePatterns.h"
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
// copies count, "Exclude: " + pattern for each exclusion, then one stored
// path per line, every line ended by CR LF. Header lines may stand anywhere,
// in any letter case; of "BackupTo:" and "Backages:" the last one wins, the
// "Exclude:" lines all count (each for the items below it, as the backup run
// reads the file).

struct ListLine {
    enum class Kind { Empty, Destination, Copies, Exclude, Item };
    Kind kind = Kind::Empty;
    QString text; // the whole line
    // A header's value: what follows the key's colon, blanks trimmed (of an
    // exclusion, a blank that a "\" escapes stays).
    QString value;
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

// The bytes of a list file in the writer's order: the two header lines, the
// exclusions, the items.
QByteArray listFileBytes(const QString& backupTo, int copies, const QStringList& paths,
                         const QStringList& exclusions = {});

// What a list file holds, read by the loader's rules.
struct LoadedList {
    QString path;
    bool read = false;      // false: the file could neither be created nor read, and nothing is taken from it
    QString destination;    // what its last "BackupTo:" names, else the destination the loader was given
    int copies = 3;         // what its last "Backages:" gives, else the count the loader was given
    QStringList exclusions; // its "Exclude:" patterns as written, in their order
    QList<BackupEntry> entries;
    QList<Failure> failures; // in the order they were met
};

// Reading and writing the open list's file.
class ListFile {
    Q_DECLARE_TR_FUNCTIONS(ListFile)

public:
    // Reads the list file at path, creating an empty one when none exists. A
    // list without header lines keeps the destination and copies count
    // given. Every entry line stays, also one whose path names nothing now:
    // that entry is marked missing (the add commands refuse such paths, but
    // a list never loses an item because its disk is not plugged in). The
    // location slots are those of the destination the list names.
    static LoadedList load(Context& ctx, const QString& path, const QString& destination, int copies);
    // The list takes what was read: its file, destination, copies count and
    // entries. Whether it counts as changed stays as it was.
    static void adopt(BackupList& list, LoadedList loaded);
    // Writes the list to its file when it changed, atomically: a failed save
    // leaves the old file whole and the list marked as changed.
    static Failure save(Context& ctx, BackupList& list);
    // The failure when the window cannot show a loaded copies count.
    static Failure refusedCopies();
};

// Whether an entry is made for a path that names nothing: the loader keeps
// it (marked missing), the add commands refuse it.
enum class MissingPath { Refuse, Keep };

// The entry of a stored path: its kind, size, date, folder and location
// slot in the destination; a folder's size and date leave out what the
// exclusions match and, unless the setting says otherwise, its cache
// folders, as the backup run does. nullopt for a path that names nothing
// when such paths are refused (rules stay whatever they name).
struct EntryOutcome {
    std::optional<BackupEntry> entry;
    QList<Failure> failures;
};
EntryOutcome makeEntry(Context& ctx, const QString& path, const QString& destination,
                       MissingPath missing = MissingPath::Refuse, const ExcludePatterns& exclusions = {});

// Builds the entry of a stored path and appends it; nothing happens for a
// path already in the list or one that names nothing. The failures met on
// the way.
QList<Failure> addToList(Context& ctx, BackupList& list, const QString& path);

} // namespace harbex
