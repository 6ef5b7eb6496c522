/*
 * Turns a backup list file into entries and back. Loading splits the bytes into lines, classifies
 * each one and collects the headers in a first pass; a second pass builds the entries, because
 * their slots depend on the final destination. The loaded result stands apart from the open list
 * until it is adopted, so a failed read leaves that list untouched. Saving runs the other way,
 * from the list's fields to bytes, and only for a list marked as changed. The backup run shares
 * the line and value parsers, which keeps both readers in agreement.
 */
#include "core/document/ListFile.h"

#include "core/document/BackupList.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/store/ItemDate.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/ExcludePatterns.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/OwnFileNames.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"
#include "core/util/Wildcard.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace harbex {

namespace {

constexpr qint64 kMaxListBytes = qint64(1) << 30;

bool isHeader(const QString& line, QLatin1String key)
{
    // The key must start the line and the colon must follow it directly: "backupto:/x" is a
    // header, while " BackupTo:/x" and "BackupTo :/x" are items. The size test comes first because
    // it makes the index valid.
    return line.size() > key.size() && line.at(key.size()) == QLatin1Char(':')
        && QStringView(line).left(key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text without the blanks at either end. With keepEscaped, a blank at
// the end that a "\" escapes stays, as exclusion patterns write a name that
// ends in a blank.
QString trimBlanks(QStringView text, bool keepEscaped = false)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1])) {
        qsizetype backslashes = 0;
        while (to - 2 - backslashes >= from && text[to - 2 - backslashes] == QLatin1Char('\\'))
            ++backslashes;
        if (keepEscaped && backslashes % 2 == 1)
            break;
        --to;
    }
    return text.mid(from, to - from).toString();
}

bool isControl(QChar c)
{
    // Tab counts as a control character here although isBlank takes it for a blank, so a path
    // holding a tab is not a usable item.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

ListLine classifyListLine(const QString& line)
{
    ListLine l;
    l.text = line;
    for (const auto& [key, kind] : {std::pair{QLatin1String("BackupTo"), ListLine::Kind::Destination},
                                    std::pair{QLatin1String("Backages"), ListLine::Kind::Copies},
                                    std::pair{QLatin1String("Exclude"), ListLine::Kind::Exclude}}) {
        if (isHeader(line, key)) {
            l.kind = kind;
            // The extra 1 skips the colon. Only exclusions keep an escaped blank; in a destination
            // a backslash has no such meaning.
            l.value = trimBlanks(QStringView(line).mid(key.size() + 1), kind == ListLine::Kind::Exclude);
            return l;
        }
    }
    // Empty means no characters at all: a line of blanks alone is an item, since leading and
    // trailing blanks belong to a path.
    l.kind = line.isEmpty() ? ListLine::Kind::Empty : ListLine::Kind::Item;
    return l;
}

FsResult<QStringList> readListLines(const FileSystem& fs, const QString& path)
{
    FsResult<QStringList> result;
    const FsResult<QByteArray> bytes = fs.readFile(path, kMaxListBytes);
    if (!bytes.ok()) {
        result.error = bytes.error;
        return result;
    }
    result.value = splitListLines(bytes.value);
    return result;
}

QStringList splitListLines(const QByteArray& data)
{
    QStringList lines;
    qsizetype start = 0;
    // Empty data gives no lines, and a final LF adds no empty one: "a\r\nb\r\n" gives "a" and "b",
    // then start is 6, the size, and the loop ends. A last line without LF still counts.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype stop = end;
        // Only one CR goes, so "a\r\r\n" keeps its first. Comparing with start keeps the index
        // inside the current line when that line is empty.
        if (stop > start && data.at(stop - 1) == '\r')
            --stop;
        lines.append(pathFromBytes(data.mid(start, stop - start)));
        start = end + 1;
    }
    return lines;
}

std::optional<int> copiesFrom(const QString& value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number); // the default rounding: a half to even
    // The range is tested after rounding and before the conversion, so a huge number never reaches
    // int: 2.5 gives 2, 3.5 gives 4, 20.5 gives 20, and 0.5 rounds to 0 and is refused.
    if (rounded < kMinListCopies || rounded > kMaxListCopies)
        return std::nullopt;
    return int(rounded);
}

std::optional<QString> destinationFrom(const QString& value)
{
    // Completion comes before the test for an absolute path, so a short value is judged by its
    // completed form.
    const QString destination = completeShortDestination(value);
    if (!destination.startsWith(kSep))
        return std::nullopt;
    return destination;
}

QString completeShortDestination(const QString& value)
{
    // "/ab" has three characters and stays as it is; "/a" has two and is completed.
    if (value.size() >= 3)
        return value;
    return joinPath(value, QStringLiteral("/Backup"));
}

bool isUsableItemLine(const QString& line)
{
    return std::none_of(line.cbegin(), line.cend(), isControl);
}

QString visibleLine(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        // Two digits at least: a tab becomes \x09, DEL becomes \x7f. Backslashes already in the
        // line are not doubled, so the result is for reading and cannot be turned back reliably.
        if (isControl(c))
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QByteArray listFileBytes(const QString& backupTo, int copies, const QStringList& paths, const QStringList& exclusions)
{
    QByteArray out;
    out += "BackupTo: " + pathToBytes(backupTo) + "\r\n";
    out += "Backages: " + QByteArray::number(copies) + "\r\n";
    // The exclusions must precede the paths, because readers apply a pattern only to the items
    // below it. Once saved, every pattern stands above every item.
    for (const QString& pattern : exclusions)
        out += "Exclude: " + pathToBytes(pattern) + "\r\n";
    for (const QString& p : paths)
        out += pathToBytes(p) + "\r\n";
    return out;
}

LoadedList ListFile::load(Context& ctx, const QString& path, const QString& destination, int copies)
{
    LoadedList out;
    out.path = path;
    out.destination = destination;
    out.copies = copies;
    // A new file is read back like any other: it has no lines, so the result is an empty list with
    // the destination and count passed in.
    if (!ctx.fs->info(path).exists()) {
        if (const FsError e = ctx.fs->writeFile(path, QByteArray(), false)) {
            out.failures.append(Failure::at(ErrorSite::ListLoad, 10, e));
            return out;
        }
    }
    const FsResult<QStringList> lines = readListLines(*ctx.fs, path);
    if (!lines.ok()) {
        out.failures.append(Failure::at(ErrorSite::ListLoad, 20, lines.error));
        return out;
    }
    // Set only once the lines are in hand, as adopt takes nothing without it. Failures met further
    // down do not clear it.
    out.read = true;
    // The headers first: they may stand anywhere, the last of each kind wins,
    // and every entry's slot is that of the destination the list names. An
    // entry's size and date leave out what the exclusions above it match, as
    // the backup run does.
    struct ItemLine {
        QString text;
        qsizetype exclusionsAbove = 0;
    };
    QList<ItemLine> items;
    for (const QString& text : lines.value) {
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination:
            if (const std::optional<QString> named = destinationFrom(line.value)) {
                out.destination = *named;
            } else {
                // A relative destination would name a folder that depends on
                // where the program starts: it is refused, and the list keeps
                // the destination it had.
                out.failures.append(Failure::at(
                    ErrorSite::ListLoad, 30,
                    FsError::make(EINVAL,
                                  tr("The destination of the list is not an absolute path and is not used: %1")
                                      .arg(line.value))));
            }
            break;
        case ListLine::Kind::Copies:
            // A value that is no usable count is passed over without a failure; an earlier valid
            // header, or the count passed in, stays in force.
            if (const std::optional<int> count = copiesFrom(line.value))
                out.copies = *count;
            break;
        case ListLine::Kind::Exclude:
            // Kept as written, usable or not, so that saving the list keeps
            // it; the backup run names the ones it cannot use.
            if (!line.value.isEmpty())
                out.exclusions.append(line.value);
            break;
        case ListLine::Kind::Item:
            // The number of exclusions so far marks which ones apply: with the lines "Exclude: A",
            // "/x/", "Exclude: B", "/y/", the first item gets 1 and the second 2.
            items.append({line.text, out.exclusions.size()});
            break;
        case ListLine::Kind::Empty:
            break;
        }
    }
    QSet<QString> seen;
    for (const ItemLine& item : items) {
        // Paths are compared as exact text, so "/x" and "/x/" are two entries. The first of two
        // equal lines stays, with the exclusions above that one.
        if (seen.contains(item.text))
            continue; // the same path twice is one entry
        seen.insert(item.text);
        // The destination is final by now, even if its header stood below this item. The pattern
        // list is cut to the ones counted for the item.
        EntryOutcome made = makeEntry(ctx, item.text, out.destination, MissingPath::Keep,
                                      ExcludePatterns(out.exclusions.first(item.exclusionsAbove)));
        out.failures += made.failures;
        if (made.entry)
            out.entries.append(std::move(*made.entry));
    }
    return out;
}

void ListFile::adopt(BackupList& list, LoadedList loaded)
{
    if (!loaded.read)
        return;
    list.path = loaded.path;
    list.destination = loaded.destination;
    list.copies = loaded.copies;
    list.exclusions = std::move(loaded.exclusions);
    // The entries go last: an observer told of their replacement finds the new path, destination,
    // count and exclusions already in place.
    list.entries.assign(std::move(loaded.entries));
}

Failure ListFile::refusedCopies()
{
    return Failure::at(ErrorSite::ListLoad, 40, FsError::make(EINVAL, tr("Invalid property value")));
}

Failure ListFile::save(Context& ctx, BackupList& list)
{
    // An unchanged list counts as success without touching the file; the empty Failure tests as
    // false.
    if (!list.changed)
        return {};
    const QByteArray bytes = listFileBytes(list.destination, list.copies, list.entries.paths(), list.exclusions);
    if (const FsError e = ctx.fs->writeFile(list.path, bytes, true)) {
        // The old file is whole, and the list stays marked as changed so that
        // the next save tries again.
        return Failure::at(ErrorSite::ListSave, 30, e);
    }
    list.changed = false;
    return {};
}

namespace {

// Size and date of a folder entry from one walk of its tree, without what
// the backup run leaves out of it.
void describeFolder(Context& ctx, BackupEntry& entry, const QString& path, const ExcludePatterns& exclusions,
                    QList<Failure>& failures)
{
    // Without a settings store cache folders are left out, the same default the backup run uses,
    // so that the size shown fits what a run would copy.
    const WalkExclusions leaveOut{&exclusions, !ctx.settings || settingTruth(ctx, setting::kExcludeCacheFolders)};
    const TreeTotals tree = addUpTree(*ctx.fs, path, true, leaveOut, walkerCount());
    // One walk gives both figures when it succeeds and the folder holds no copy marks. Otherwise
    // size and date are fetched separately below, and each may add its own failure while the entry
    // is still filled.
    if (tree.ok() && !store::holdsCopyMarks(path)) {
        entry.size = tree.fileBytes;
        entry.date = store::treeDate(tree.newestSeconds);
        return;
    }
    const Outcome<qint64> size = path::displayedBytes(*ctx.fs, path);
    if (size.failure)
        failures.append(size.failure);
    entry.size = size.value;
    const Outcome<QDateTime> date = store::itemDate(*ctx.fs, path);
    if (date.failure)
        failures.append(date.failure);
    entry.date = date.value;
}

// The entry of a path that names nothing now: its kind and names from the
// path alone, no size and no date.
BackupEntry missingEntry(const QString& itemPath)
{
    BackupEntry entry;
    entry.path = itemPath;
    entry.missing = true;
    const QString path = path::withoutTrailingSeparator(itemPath);
    entry.location = path::parentPath(path);
    // With nothing on disk to ask, the trailing separator alone decides between folder and file.
    if (itemPath.endsWith(kSep)) {
        entry.kind = BackupEntry::Kind::Folder;
        entry.name = path::baseName(path);
    } else {
        entry.kind = BackupEntry::Kind::File;
        entry.name = path::baseName(itemPath);
        entry.suffix = path::suffix(itemPath);
    }
    return entry;
}

void describeRule(Context& ctx, BackupEntry& entry)
{
    const QString folder = withoutRuleSuffix(entry.path);
    entry.kind = BackupEntry::Kind::Rule;
    entry.name = path::fileName(folder);
    // A rule's location is the folder it covers, not that folder's parent as for other entries.
    // Size and date are not set.
    entry.location = folder;
    entry.missing = !ctx.fs->info(folder).isFolder();
}

} // namespace

EntryOutcome makeEntry(Context& ctx, const QString& itemPath, const QString& destination, MissingPath missing,
                       const ExcludePatterns& exclusions)
{
    EntryOutcome out;
    const bool rule = isRulePath(itemPath);
    // A rule's path carries a suffix, so it is not looked up as it stands; describeRule checks the
    // folder behind it. Its info stays empty, which is why the tests below ask for a rule first.
    const EntryInfo info = rule ? EntryInfo{} : ctx.fs->info(itemPath);
    // Refusal comes before the slot search and leaves both the entry and the failures empty.
    if (!rule && !info.exists() && missing == MissingPath::Refuse)
        return out;
    // A failed slot search is reported but does not stop the entry from being made.
    const Outcome<int> slot = store::slotFor(*ctx.fs, itemPath, destination);
    if (slot.failure)
        out.failures.append(slot.failure);

    BackupEntry entry;
    entry.path = itemPath;
    if (rule) {
        describeRule(ctx, entry);
    } else if (!info.exists()) {
        entry = missingEntry(itemPath);
    } else {
        QString path = itemPath;
        entry.name = path::baseName(itemPath);
        if (itemPath.endsWith(kSep)) {
            const FsResult<QList<DirEntry>> inside =
                info.isFolder() ? ctx.fs->list(itemPath) : FsResult<QList<DirEntry>>{};
            // Only a folder that can be listed and holds something is walked and marked as a
            // folder; otherwise the entry keeps its initial kind, size and date.
            if (info.isFolder() && inside.ok() && !inside.value.isEmpty()) {
                // The separator goes before the walk, and the shortened path also gives the
                // location further down.
                path.chop(1);
                entry.kind = BackupEntry::Kind::Folder;
                describeFolder(ctx, entry, path, exclusions, out.failures);
            }
        } else if (info.isFile() && !path::fileName(itemPath).startsWith(QLatin1Char('.'))) {
            entry.kind = BackupEntry::Kind::File;
            entry.suffix = path::suffix(itemPath);
            entry.size = info.size;
            const Outcome<QDateTime> date = store::itemDate(*ctx.fs, path);
            if (date.failure)
                out.failures.append(date.failure);
            entry.date = date.value;
        }
        entry.location = path::parentPath(path);
    }
    // Every negative slot becomes -1, so one value stands for having none.
    entry.slot = slot.value >= 0 ? slot.value : -1;
    out.entry = std::move(entry);
    return out;
}

QList<Failure> addToList(Context& ctx, BackupList& list, const QString& path)
{
    // Checked before the entry is made, since describing a folder can walk its whole tree.
    if (list.entries.containsPath(path))
        return {};
    // All exclusions apply to an added path, which matches the saved file, where they stand above
    // the items. An empty result does not prove that the path was added: a missing one is refused
    // without a failure.
    EntryOutcome made = makeEntry(ctx, path, list.destination, MissingPath::Refuse, ExcludePatterns(list.exclusions));
    if (made.entry)
        list.entries.add(*made.entry);
    return made.failures;
}

} // namespace harbex
