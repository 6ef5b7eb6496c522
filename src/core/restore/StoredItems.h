#pragma once

#include "core/util/Failure.h"
#include "core/util/FileSystem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

class FileSystem;

// What a store folder holds, read back from the names of its entries and
// the comment files beside them: the stored items (a file or folder that has
// copies there, one per name and location slot) and the copies of each.
namespace restore {

inline const QString kFolderType = QStringLiteral("Folder");

struct StoredItem {
    QString name;          // a file: its name without the extension; a folder: its whole name
    QString type;          // kFolderType, or a file's extension with its dot ("" when none)
    QString location;      // the folder it was backed up from, or "??"
    int slot = 0;          // the location slot; -1 when the name's slot digits are no number
    QString itemName;      // the item's own name, extension included
    QString firstCopy;     // the first of its copies in the store's sorted order
    QString slotDigits;    // the slot as the copies' names hold it (two characters)
    QStringList copyNames; // the names of its copies in the store when it was listed

    bool isFolder() const { return type == kFolderType; }
    // The item's path where it was backed up from; "" when that is unknown.
    QString originalPath() const;
};

struct StoredCopy {
    QString key;       // "N01".."N20" for regular copies, "U01".. for safety copies (21 and up)
    int number = 0;    // the copy number its name gives; 0 when it gives none
    QString path;      // the copy in the store
    qint64 bytes = -1; // a file's size, a folder's whole tree; -1 when it is not there
    QDateTime date;    // the item's date the copy holds
    // The moment the copy was committed to the store: the time its comment
    // file was written (renumbering only renames it). Invalid for a copy
    // without a comment of its own (written by older versions).
    QDateTime copied;
    // The copy itself when it was listed, whatever its name: a copy that a
    // backup run renumbered since has another one, and the entry under its
    // old name is another copy. 0: not known.
    quint64 device = 0;
    quint64 inode = 0;

    // Whether the entry at the copy's path is no longer the copy listed (it
    // is gone, or another copy took its name); false when that is not known.
    bool changedSince(const EntryInfo& now) const
    {
        return inode != 0 && (!now.exists() || now.inode != inode || now.device != device);
    }
};

// The key of a copy number: "N" and two digits up to 20, "U" and the number
// less 20 above (copy 21 is U01).
QString copyKey(int number);
// The copy number of a key: N01 is 1, U03 is 23; 0 for anything else.
int copyNumberOfKey(const QString& key);

// Whether a store entry's name is a stored copy: it has the copy marks
// ("*«????»*") and is not a comment file.
bool isStoredCopyName(const QString& name);

// The stored items of a store folder, in the order of their first copies'
// names (ignoring letter case). All copies of one name in one slot make one
// item, wherever they fall in that order. The item's recorded folder comes
// from the first of its copies whose comment names one (copies written by
// older versions may have none). The pump gets a turn after each entry. A
// store folder that cannot be listed gives no items and the failure; an
// unreadable comment is the failure and the listing goes on.
Outcome<QList<StoredItem>> listStoredItems(const FileSystem& fs, const QString& storeFolder);

// The copies of an item as the store folder holds them now, in the order of
// their names; of two copies whose names give the same key only the first is
// listed. Each with its size and date. Only the item's own names are looked
// at (every copy number of its series, and the names it was listed with),
// so a click on an item costs the same in a store of any size.
Outcome<QList<StoredCopy>> listCopies(const FileSystem& fs, const QString& storeFolder, const StoredItem& item);

// When a copy was committed: the last-modified time of its comment file, as
// a wall-clock reading in whole seconds; invalid when it has none.
QDateTime copiedTime(const FileSystem& fs, const QString& copyPath);

// Whether copy a was made before copy b: by the moments they were copied
// when both are known, else by the item dates they hold, else by their
// numbers (a higher number is an older generation).
bool isOlderCopy(const StoredCopy& a, const StoredCopy& b);

// The item of a stored copy's path, or nullptr when no item holds it.
const StoredItem* itemOfCopy(const QList<StoredItem>& items, const QString& copyPath);

// The index of the item a backup-list entry (a file "/a/b.doc", a folder
// "/a/site/", a rule "/a/site/*") was stored as: the same name and the same
// recorded folder (letter case counts). -1 when there is none, and for an
// entry whose folder is not known ("??").
int indexOfItemFor(const QList<StoredItem>& items, const QString& entryPath);

// The same for an item whose recorded folder may no longer exist (its
// location then reads "??"): the folder is taken from the comments of its
// copies as they record it. -1 when no item was backed up from that path.
int indexOfItemRecordedFor(const FileSystem& fs, const QString& storeFolder, const QList<StoredItem>& items,
                           const QString& entryPath);

} // namespace restore
} // namespace harbex
