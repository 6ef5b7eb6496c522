/*
 * Rebuilds the picture of a store from its entry names and comment files alone, and keeps no state
 * between calls. A name decides identity: item name, slot digits and copy number are all decoded
 * from it, and names that agree on the first two belong to one item. listStoredItems lists the
 * folder once, groups the names, then reads comments to find where each item came from. Its items
 * are the input of the index lookups and of listCopies, which checks the disk again because copies
 * may have come or gone since. Failures travel beside whatever could still be gathered.
 */
#include "core/restore/StoredItems.h"

#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/Wildcard.h"

#include <QHash>

#include <cerrno>

namespace harbex::restore {

namespace {

// The label of the recorded folder in a comment line.
const QString kLocationLabel = QStringLiteral("Original Location:");

// The slot's number from its two characters, as their leading digits give
// it; -1 when they are not two digits.
int slotNumber(const QString& digits)
{
    // Both characters are tested before the arithmetic, so a slot part such as "x7" gives -1 while
    // "07" gives 0 * 10 + 7 = 7.
    if (digits.size() != 2 || !digits.at(0).isDigit() || !digits.at(1).isDigit())
        return -1;
    return (digits.at(0).unicode() - u'0') * 10 + (digits.at(1).unicode() - u'0');
}

// A store entry that can be a copy: a file, a folder, or a link to one.
bool mayBeCopy(const FileSystem& fs, const QString& folder, const DirEntry& entry)
{
    switch (entry.info.kind) {
    case EntryKind::File:
    case EntryKind::Folder:
        return true;
    case EntryKind::Symlink: {
        // The entry itself says only that it is a link, so its target is looked up; a link whose
        // target is gone, or is neither file nor folder, is no copy.
        const EntryInfo target = fs.info(joinPath(folder, entry.name));
        return target.isFile() || target.isFolder();
    }
    case EntryKind::Special:
    case EntryKind::Missing:
        break;
    }
    return false;
}

// Follows a link just as mayBeCopy does, so a link to a folder counts as a folder copy.
bool isFolderEntry(const FileSystem& fs, const QString& folder, const DirEntry& entry)
{
    if (entry.info.kind == EntryKind::Symlink)
        return fs.info(joinPath(folder, entry.name)).isFolder();
    return entry.info.isFolder();
}

// The store's copies, their names sorted ignoring letter case.
struct CopyNames {
    QStringList names;
    // Filled during the listing, so grouping can tell files from folders without going back to the
    // disk.
    QHash<QString, bool> folder; // name -> is a folder
    Failure failure;
};

CopyNames copyNamesIn(const FileSystem& fs, const QString& storeFolder, ErrorSite site)
{
    CopyNames out;
    const FsResult<QList<DirEntry>> entries = fs.list(storeFolder);
    if (!entries.ok()) {
        out.failure = Failure::at(site, 10, entries.error);
        return out;
    }
    out.names.reserve(entries.value.size());
    for (const DirEntry& e : entries.value) {
        if (isStoredCopyName(e.name) && mayBeCopy(fs, storeFolder, e)) {
            out.names.append(e.name);
            out.folder.insert(e.name, isFolderEntry(fs, storeFolder, e));
        }
    }
    // This order decides which copy is an item's first, and with it the item's type, its firstCopy
    // and the comment that is read first.
    path::sortIgnoringCase(out.names);
    return out;
}

} // namespace

QString StoredItem::originalPath() const
{
    if (location.isEmpty() || location == store::kUnknownFolder)
        return QString();
    return joinPath(location, itemName);
}

QString copyKey(int number)
{
    // Safety copies count from 1 again: with 21 as the first, copy 23 becomes 23 - 20 = 3, "U03".
    if (number >= store::kFirstSafetyCopy)
        return QStringLiteral("U") + store::slotText(number - (store::kFirstSafetyCopy - 1));
    return QStringLiteral("N") + store::slotText(number);
}

int copyNumberOfKey(const QString& key)
{
    if (key.size() < 3)
        return 0;
    const QString digits = key.right(2);
    const int n = slotNumber(digits);
    if (n < 0)
        return 0;
    // The reverse of copyKey: "U03" gives 3 + 21 - 1 = 23, "N03" stays 3, and any other first
    // letter gives 0.
    if (key.startsWith(QLatin1Char('U')))
        return n + store::kFirstSafetyCopy - 1;
    return key.startsWith(QLatin1Char('N')) ? n : 0;
}

bool isStoredCopyName(const QString& name)
{
    return store::isCopyName(name) && !wildcardMatch(name, kCommentFilePattern);
}

Outcome<QList<StoredItem>> listStoredItems(const FileSystem& fs, const QString& storeFolder)
{
    Outcome<QList<StoredItem>> out;
    const CopyNames copies = copyNamesIn(fs, storeFolder, ErrorSite::RestoreList);
    if (copies.failure) {
        out.failure = copies.failure;
        return out;
    }

    // One item per name and slot, in the order of its first copy; the
    // copies of each, in their sorted order.
    QHash<QString, int> indexOf;
    // Runs parallel to out.value: entry i holds the names of item i, so both lists must grow
    // together.
    QList<QStringList> copiesOf;
    for (const QString& name : copies.names) {
        const QString itemName = store::itemNameOf(name);
        const QString digits = store::slotOf(name);
        // A slash cannot occur in an entry's name, so slot and item name stay apart in the key;
        // the same name in two slots makes two items.
        const QString key = digits + QLatin1Char('/') + itemName;
        const auto found = indexOf.constFind(key);
        if (found != indexOf.constEnd()) {
            copiesOf[*found].append(name);
            continue;
        }
        StoredItem item;
        item.itemName = itemName;
        item.slotDigits = digits;
        item.slot = slotNumber(digits);
        item.firstCopy = joinPath(storeFolder, name);
        // The first copy settles the kind for the whole item. A folder "photos.old" keeps its full
        // name, while a file "report.ods" is split into "report" and ".ods".
        if (copies.folder.value(name)) {
            item.name = itemName;
            item.type = kFolderType;
        } else {
            item.name = path::baseName(itemName);
            item.type = path::suffix(itemName);
        }
        // The size before the append is the index the new item is about to get; appending first
        // would make every index one too high.
        indexOf.insert(key, int(out.value.size()));
        out.value.append(item);
        copiesOf.append(QStringList{name});
    }
    for (qsizetype i = 0; i < out.value.size(); ++i)
        out.value[i].copyNames = copiesOf.at(i);

    // Many items come from the same few folders: each is looked for once.
    QHash<QString, bool> folderThere;
    for (qsizetype i = 0; i < out.value.size(); ++i) {
        StoredItem& item = out.value[i];
        item.location = store::kUnknownFolder;
        for (const QString& name : copiesOf.at(i)) {
            const QString copy = joinPath(storeFolder, name);
            const Outcome<QString> comment = store::readComment(fs, copy);
            // Keeps the first comment failure and goes on, so the caller can get a failure
            // together with a full list of items.
            if (!out.failure)
                out.failure = comment.failure;
            const qsizetype label = comment.value.indexOf(kLocationLabel, 0, Qt::CaseInsensitive);
            if (label < 0)
                continue; // written before every copy kept a comment of its own
            // The recorded folder, as long as it is still there.
            const QString folder = store::decodeLocation(comment.value.mid(label + kLocationLabel.size()));
            // Absent folders are remembered as well as present ones, so a vanished folder shared
            // by many items is also checked only once. An empty folder counts as absent without a
            // disk check.
            auto known = folderThere.constFind(folder);
            if (known == folderThere.constEnd())
                known = folderThere.insert(folder, !folder.isEmpty() && fs.info(folder).isFolder());
            if (*known)
                item.location = folder;
            break;
        }
    }
    return out;
}

Outcome<QList<StoredCopy>> listCopies(const FileSystem& fs, const QString& storeFolder, const StoredItem& item)
{
    Outcome<QList<StoredCopy>> out;
    // The names the item's copies can have: every number of its series, and
    // any other name it was listed with (copy digits that are no number).
    QStringList names = item.copyNames;
    // Without a numeric slot no names can be built, so only the names from the earlier listing are
    // tried.
    if (item.slot >= 0) {
        for (int n = 1; n <= 99; ++n) {
            const QString path = store::copyPath(item.itemName, n, item.slot, storeFolder).value;
            const QString name = path::fileName(path);
            // Skips numbers for which no path could be built, and names already taken from the
            // listing, which would otherwise be probed twice.
            if (!path.isEmpty() && !names.contains(name))
                names.append(name);
        }
    }
    QStringList present;
    for (const QString& name : names) {
        const QString path = joinPath(storeFolder, name);
        const DirEntry entry{name, fs.linkInfo(path)};
        // A name with nothing behind it has the kind Missing and is dropped by mayBeCopy. The rest
        // must decode to this very item, slot and name alike.
        if (isStoredCopyName(name) && mayBeCopy(fs, storeFolder, entry) && store::slotOf(name) == item.slotDigits
            && store::itemNameOf(name) == item.itemName)
            present.append(name);
    }
    // No copies in an existing store is a valid, empty answer; only a missing store folder is a
    // failure. The check is made just when nothing was found.
    if (present.isEmpty() && !fs.info(storeFolder).isFolder()) {
        out.failure = Failure::at(ErrorSite::ListCopies, 10, FsError::fromErrno(ENOENT));
        return out;
    }
    path::sortIgnoringCase(present);
    QStringList keys;
    for (const QString& name : present) {
        StoredCopy copy;
        copy.number = store::copyNumberOf(name);
        copy.key = copyKey(copy.number);
        // Copies are looked up by key, so a key must stand for one copy; skipping here also saves
        // measuring the duplicate's tree.
        if (keys.contains(copy.key))
            continue;
        keys.append(copy.key);
        copy.path = joinPath(storeFolder, name);
        // The identity is that of the entry itself, not of a link's target. changedSince compares
        // against these values, so it needs an EntryInfo obtained the same way.
        const EntryInfo self = fs.linkInfo(copy.path);
        copy.device = self.device;
        copy.inode = self.inode;
        const Outcome<qint64> bytes = path::treeSize(fs, copy.path, true);
        copy.bytes = bytes.value;
        const Outcome<QDateTime> date = store::copyDate(fs, copy.path);
        copy.date = date.value;
        copy.copied = copiedTime(fs, copy.path);
        // The first failure wins, size before date, and the copy is listed all the same with what
        // could be read.
        if (!out.failure)
            out.failure = bytes.failure ? bytes.failure : date.failure;
        out.value.append(copy);
    }
    return out;
}

QDateTime copiedTime(const FileSystem& fs, const QString& copyPath)
{
    const EntryInfo comment = fs.linkInfo(store::commentPathOf(copyPath));
    // A link standing where the comment should be counts as no comment, because linkInfo does not
    // follow it.
    if (!comment.isFile())
        return {};
    return wallClockFromEpoch(comment.mtimeSec);
}

bool isOlderCopy(const StoredCopy& a, const StoredCopy& b)
{
    // Equal moments, possible because these times are whole seconds, fall through to the dates and
    // then the numbers. With nothing else to go by, copy 3 is older than copy 1; a copy is never
    // older than itself.
    if (a.copied.isValid() && b.copied.isValid() && a.copied != b.copied)
        return a.copied < b.copied;
    if (a.date.isValid() && b.date.isValid() && a.date != b.date)
        return a.date < b.date;
    return a.number > b.number;
}

// The result points into the given list, so it is valid only while that list lives unchanged. Just
// the last part of the path is compared, not the store folder.
const StoredItem* itemOfCopy(const QList<StoredItem>& items, const QString& copyPath)
{
    const QString name = path::fileName(copyPath);
    const QString itemName = store::itemNameOf(name);
    const QString digits = store::slotOf(name);
    for (const StoredItem& item : items) {
        if (item.itemName == itemName && item.slotDigits == digits)
            return &item;
    }
    return nullptr;
}

int indexOfItemFor(const QList<StoredItem>& items, const QString& entryPath)
{
    QString path = entryPath;
    if (path.endsWith(QLatin1Char('*')))
        path.chop(1); // a rule is stored as its folder
    const QString name = path::fileName(path);
    const QString folder = path::parentPath(path);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StoredItem& item = items.at(i);
        if (item.location != store::kUnknownFolder && item.itemName == name && item.location == folder)
            return int(i);
    }
    return -1;
}

int indexOfItemRecordedFor(const FileSystem& fs, const QString& storeFolder, const QList<StoredItem>& items,
                           const QString& entryPath)
{
    // The cheap lookup comes first; comments are read again only for items of the same name whose
    // location is unknown.
    const int known = indexOfItemFor(items, entryPath);
    if (known >= 0)
        return known;
    QString path = entryPath;
    if (path.endsWith(QLatin1Char('*')))
        path.chop(1);
    const QString name = path::fileName(path);
    const QString folder = path::parentPath(path);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StoredItem& item = items.at(i);
        if (item.itemName != name || item.location != store::kUnknownFolder)
            continue;
        for (const QString& copy : item.copyNames) {
            const std::optional<QString> recorded =
                store::commentFolder(store::readComment(fs, joinPath(storeFolder, copy)).value);
            if (recorded) {
                // Compares the recorded text without asking whether the folder exists, which is
                // what lets an item from a deleted folder be found.
                if (*recorded == folder)
                    return int(i);
                break; // the item's folder is the one its first commented copy records
            }
        }
    }
    return -1;
}

} // namespace harbex::restore
