/*
 * Turns dialog choices, dropped URLs and row selections into changes of the open list and saves
 * the list file after them. An add starts by copying the list's destination and held paths into a
 * PendingAdd. EntryGatherer works from that copy alone, and finishAdd then brings its result into
 * the list. Because gathering reads the pending add by reference, the add may be moved on only
 * once gathering has returned. Failures are collected along the way and handed back in the
 * outcome, without undoing what was already added.
 */
#include "core/document/ListEditing.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/FileDialogKinds.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"
#include "core/util/Wildcard.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>

namespace harbex {

namespace {

// Expects a bare name, not a path: ".profile" is hidden, while "/home/.profile" would not be, as
// it starts with a separator.
bool isHidden(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// Keeps the views from redrawing while many entries arrive.
class DisplaySuspended {
public:
    // A null pointer records that nothing was suspended, so the destructor resumes only what this
    // object suspended. The entries must outlive it.
    DisplaySuspended(ListEntries& entries, bool suspend) : m_entries(suspend ? &entries : nullptr)
    {
        if (m_entries)
            m_entries->suspendDisplay();
    }
    ~DisplaySuspended()
    {
        if (m_entries)
            m_entries->resumeDisplay();
    }
    // A copy would resume the display a second time for a single suspension.
    DisplaySuspended(const DisplaySuspended&) = delete;
    DisplaySuspended& operator=(const DisplaySuspended&) = delete;

private:
    ListEntries* m_entries;
};

} // namespace

// For example "notes?.txt" gives "notes". A name that starts with such a character gives an empty
// string, which startAddFiles treats as nothing to add.
QString usableTypedName(const QString& typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const char16_t c = typed.at(i).unicode();
        if (c < 0x20 || c == 0x7f || c == u'?' || c == 0x200e || c == 0x200f)
            return typed.left(i);
    }
    return typed;
}

// Only the folder is trimmed, so "/mnt/disk/" matches an offered drive "/mnt/disk". The comparison
// is exact, and a folder below a drive does not match.
bool isBareDrive(const QString& folder, const QStringList& drives)
{
    const QString plain = path::withoutTrailingSeparator(folder);
    return plain == QString(kSep) || drives.contains(plain);
}

QStringList localPathsOf(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls) {
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and decoding the
        // percent signs gives back the raw bytes. "%E9" becomes the single byte 0xE9, which
        // decoding to text as UTF-8 would have replaced.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (bytes.startsWith('/'))
            out.append(pathFromBytes(bytes));
    }
    return out;
}

// The editor keeps references to all but the drives, so the context, list, switch, progress report
// and cancel request must outlive it.
ListEditor::ListEditor(Context& ctx, BackupList& list, AutostartSwitch& autostart, ProgressReport& progress,
                       CancelRequest& cancel, QStringList drives)
    : m_ctx(ctx),
      m_list(list),
      m_autostart(autostart),
      m_progress(progress),
      m_cancel(cancel),
      m_drives(std::move(drives))
{
}

QString ListEditor::nothingSelectedText()
{
    return tr("لا يوجد تحديد في قائمة النسخ");
}

// A failed save is added after the failures already in the outcome, and the edit in memory stays.
void ListEditor::save(EditOutcome& out)
{
    if (const Failure f = ListFile::save(m_ctx, m_list))
        out.failures.append(f);
}

// Copies what gathering needs, so that another thread never has to read the list while the
// interface thread may be using it.
PendingAdd ListEditor::pending(PendingAdd::Kind kind) const
{
    PendingAdd add;
    add.kind = kind;
    add.destination = m_list.destination;
    const QStringList held = m_list.entries.paths();
    add.known = QSet<QString>(held.cbegin(), held.cend());
    return add;
}

PendingAdd ListEditor::startAddFiles()
{
    m_autostart.setEnabled(true, m_list.path);
    // Even a cancelled dialog rewrites the list.
    m_list.changed = true;
    // Kind None stays in place on each early return below, and finishAdd still saves the list for
    // such an add.
    PendingAdd add = pending(PendingAdd::Kind::None);
    Outcome<FileDialogRequest> request = fileDialogRequest(kAddFiles, m_ctx.folders.documentsDir);
    if (request.failure) {
        add.outcome.failures.append(request.failure);
        return add;
    }
    startInLastFolder(m_ctx, request.value);
    const FileDialogResult chosen = m_ctx.dialogs->fileDialog(request.value);
    if (!chosen.accepted)
        return add;
    noteLastFolder(m_ctx, chosen);
    // Typed text goes before the chosen paths, which are then not looked at.
    if (!chosen.typedText.isEmpty()) {
        QString typed = usableTypedName(chosen.typedText);
        if (typed.trimmed().isEmpty())
            return add;
        // A relative name belongs to the folder the dialog showed: "a.txt" typed in "/data"
        // becomes "/data/a.txt".
        if (!typed.startsWith(kSep))
            typed = joinPath(chosen.folder, typed);
        if (typed.endsWith(kRuleSuffix)) {
            QString folder = typed.chopped(kRuleSuffix.size());
            add.kind = PendingAdd::Kind::FilesBelow;
            add.paths = {folder.isEmpty() ? QString(kSep) : folder};
        } else if (!m_ctx.fs->info(typed).isFolder()) {
            // A typed name that is an existing folder adds nothing. One that does not exist is let
            // through, since it may be a pattern.
            add.kind = PendingAdd::Kind::MatchingFiles;
            add.paths = {typed};
        }
    } else if (chosen.paths.size() > 1) {
        // Several paths go on as they stand, while a single one below takes the route of a typed
        // name, with its wildcard and hidden-file rules.
        add.kind = PendingAdd::Kind::ChosenFiles;
        add.paths = chosen.paths;
    } else if (chosen.paths.size() == 1) {
        const QString path = usableTypedName(chosen.paths.front());
        if (!path.trimmed().isEmpty() && !m_ctx.fs->info(path).isFolder()) {
            add.kind = PendingAdd::Kind::MatchingFiles;
            add.paths = {path};
        }
    }
    return add;
}

namespace {

// Makes the entries of a pending add, on whatever thread runs it: nothing
// here touches the list itself.
class EntryGatherer {
    Q_DECLARE_TR_FUNCTIONS(ListEditor)

public:
    EntryGatherer(Context& ctx, const PendingAdd& add, ProgressReport& progress, const CancelRequest& cancel)
        : m_ctx(ctx),
          m_add(add),
          m_progress(progress),
          m_cancel(cancel),
          m_known(add.known)
    {
    }

    // Good for one call, as the result is moved out at the end. The kinds that take paths.front()
    // need at least one path, which startAddFiles gives them.
    GatheredEntries run()
    {
        switch (m_add.kind) {
        case PendingAdd::Kind::None:
            break;
        case PendingAdd::Kind::Paths:
            for (const QString& path : m_add.paths)
                addPath(path);
            break;
        case PendingAdd::Kind::ChosenFiles:
            addChosenFiles();
            break;
        case PendingAdd::Kind::MatchingFiles:
            addMatchingFiles(m_add.paths.front());
            break;
        case PendingAdd::Kind::FilesBelow:
            addFilesBelow(m_add.paths.front());
            break;
        case PendingAdd::Kind::Dropped:
            addDropped();
            break;
        }
        return std::move(m_out);
    }

private:
    // The entry of a path, unless the list holds it already; false when
    // making it met a failure.
    bool addPath(const QString& path)
    {
        // A path already held counts as success, so a duplicate does not end a drop.
        if (m_known.contains(path))
            return true;
        EntryOutcome made = makeEntry(m_ctx, path, m_add.destination);
        m_out.failures += made.failures;
        if (made.entry) {
            m_known.insert(path);
            m_out.entries.append(*made.entry);
        }
        // An entry can be made and failures met at the same time. The entry is then kept, but the
        // result is still false.
        return made.failures.isEmpty();
    }

    void addChosenFiles()
    {
        // The chosen files are added from the last to the first.
        const QStringList& paths = m_add.paths;
        for (qsizetype i = paths.size() - 1; i >= 0; --i) {
            if (m_cancel.isRequested())
                break;
            m_progress.show({tr("Adding file"), paths.at(i), QString(), true});
            addPath(paths.at(i));
        }
        // Reached after a stop as well, so the progress report is finished either way.
        m_progress.finish(false);
    }

    void addMatchingFiles(const QString& pattern)
    {
        // The plain files the name or pattern finds, in the order the folder
        // lists them: hidden files, special files and folders are left out. A
        // folder that cannot be listed finds nothing.
        const QString folder = path::parentPath(pattern);
        const QString namePattern = path::fileName(pattern);
        QStringList names;
        if (!hasWildcard(namePattern)) {
            // A name without a wildcard is looked up directly, without listing its folder.
            if (!isHidden(namePattern) && m_ctx.fs->info(pattern).isFile())
                names.append(namePattern);
        } else {
            const FsResult<QList<DirEntry>> listed = m_ctx.fs->list(folder);
            for (const DirEntry& e : listed.value) {
                if (isHidden(e.name) || !wildcardMatch(e.name, namePattern))
                    continue;
                // The listing describes the link itself, so a symlink is asked about again through
                // its path. A link to a plain file counts as one.
                const bool plainFile = e.info.isFile()
                    || (e.info.kind == EntryKind::Symlink && m_ctx.fs->info(joinPath(folder, e.name)).isFile());
                if (plainFile)
                    names.append(e.name);
            }
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The first file is added even when a stop was requested before the loop began.
            if (i > 0 && m_cancel.isRequested())
                break;
            addPath(joinPath(folder, names.at(i)));
            m_progress.show({tr("Adding"), names.at(i), QString(), false});
        }
        m_progress.finish(false);
    }

    void addFilesBelow(const QString& folder)
    {
        // The whole tree is scanned before the first entry is made, and the cancel request is
        // first read after that.
        const TreeScan tree = scanTree(*m_ctx.fs, folder, true);
        if (!tree.root().info.isFolder())
            m_out.failures.append(Failure::at(ErrorSite::AddFilesBelow, 10, FsError::fromErrno(ENOENT)));
        // Folders that failed in the scan are reported, but the files found elsewhere are still
        // added.
        for (const TreeFailure& f : tree.failures)
            m_out.failures.append(Failure::at(ErrorSite::AddFilesBelow, 20, f.error));
        // Every file below the folder becomes an entry of its own: first the
        // files of a folder, then those of each of its sub-folders. Links are
        // not followed.
        for (const TreeNode& node : tree.nodes) {
            // Depth 0 is the starting folder itself.
            if (node.depth == 0 || !node.info.isFile())
                continue;
            if (m_cancel.isRequested())
                break;
            m_progress.show({tr("Adding file"), node.path, QString(), false});
            addPath(node.path);
        }
        m_progress.finish(false);
    }

    void addDropped()
    {
        for (const QString& path : m_add.paths) {
            const EntryInfo info = m_ctx.fs->info(path);
            // The trailing separator is what marks a folder entry: a dropped "/data/photos"
            // becomes "/data/photos/". Paths that are neither file nor folder are passed over
            // without ending the drop.
            QString item;
            if (info.isFile())
                item = path;
            else if (info.isFolder())
                item = path::withoutTrailingSeparator(path) + kSep;
            else
                continue;
            // A drop ends quietly at its first failure; what it added stays.
            const qsizetype failuresBefore = m_out.failures.size();
            if (!addPath(item)) {
                // Cutting back to the earlier count removes just the failures this item brought.
                m_out.failures.resize(failuresBefore);
                break;
            }
        }
    }

    Context& m_ctx;
    const PendingAdd& m_add;
    ProgressReport& m_progress;
    const CancelRequest& m_cancel;
    // Starts with the list's paths and grows with each entry made, so a path that comes twice in
    // one add gives one entry.
    QSet<QString> m_known;
    GatheredEntries m_out;
};

} // namespace

GatheredEntries gatherEntries(Context& ctx, const PendingAdd& add, ProgressReport& progress,
                              const CancelRequest& cancel)
{
    return EntryGatherer(ctx, add, progress, cancel).run();
}

EditOutcome ListEditor::finishAdd(PendingAdd add, const GatheredEntries& gathered)
{
    EditOutcome out = std::move(add.outcome);
    out.failures += gathered.failures;
    {
        // The inner block ends the suspension before the list is saved.
        DisplaySuspended hidden(m_list.entries, gathered.entries.size() > 1);
        for (const BackupEntry& entry : gathered.entries) {
            // A refused entry does not move the selection. With 5 entries held and 2 taken, row 6
            // is selected; with none taken, selectRow stays -1.
            if (m_list.entries.add(entry))
                out.selectRow = m_list.entries.count() - 1;
        }
    }
    m_list.changed = true;
    save(out);
    return out;
}

EditOutcome ListEditor::run(PendingAdd add)
{
    const GatheredEntries gathered = gatherEntries(m_ctx, add, m_progress, m_cancel);
    // The add is moved only here, after gathering has read it.
    return finishAdd(std::move(add), gathered);
}

// Returns an empty string whenever there is no folder to add. Only a refused drive also leaves a
// message.
QString ListEditor::chosenFolder(int kind, const QString& suffix, EditOutcome& out)
{
    Outcome<FileDialogRequest> request = fileDialogRequest(kind, m_ctx.folders.documentsDir);
    if (request.failure) {
        out.failures.append(request.failure);
        return {};
    }
    startInLastFolder(m_ctx, request.value);
    const FileDialogResult chosen = m_ctx.dialogs->fileDialog(request.value);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return {};
    noteLastFolder(m_ctx, chosen);
    const QString folder = chosen.paths.front();
    if (isBareDrive(folder, m_drives)) {
        out.message = tr("Add sub path; not a drive");
        return {};
    }
    // Checked again because the dialog may hand back a path that is not a folder.
    if (!m_ctx.fs->info(folder).isFolder())
        return {};
    return path::withoutTrailingSeparator(folder) + suffix;
}

PendingAdd ListEditor::startAddRule()
{
    m_autostart.setEnabled(true, m_list.path);
    PendingAdd add = pending(PendingAdd::Kind::Paths);
    // Without a folder the paths stay empty, so gathering makes nothing while any message or
    // failure still travels in the outcome.
    const QString rule = chosenFolder(kAddRule, kRuleSuffix, add.outcome);
    if (!rule.isEmpty())
        add.paths = {rule};
    return add;
}

PendingAdd ListEditor::startAddFolder()
{
    m_autostart.setEnabled(true, m_list.path);
    PendingAdd add = pending(PendingAdd::Kind::Paths);
    const QString folder = chosenFolder(kAddFolder, QString(kSep), add.outcome);
    if (!folder.isEmpty())
        add.paths = {folder};
    return add;
}

PendingAdd ListEditor::startAddDropped(const QStringList& paths)
{
    PendingAdd add = pending(PendingAdd::Kind::Dropped);
    add.paths = paths;
    return add;
}

EditOutcome ListEditor::deleteEntries(QList<int> rows)
{
    EditOutcome out;
    if (rows.isEmpty()) {
        out.message = nothingSelectedText();
        return out;
    }
    // Removing from the highest row down keeps the remaining row numbers valid. Duplicates must go
    // too: for rows 1, 3, 3 the second 3 would remove the entry that had moved up from row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        m_list.entries.remove(row);
    m_list.changed = true;
    save(out);
    // Counted after the removal: with 4 entries left, row 3 is selected.
    if (m_list.entries.count() > 0)
        out.selectRow = m_list.entries.count() - 1;
    else
        m_autostart.setEnabled(false, m_list.path);
    return out;
}

EditOutcome ListEditor::clearAll()
{
    EditOutcome out;
    m_list.entries.clear();
    m_list.changed = true;
    m_autostart.setEnabled(false, m_list.path);
    save(out);
    return out;
}

// Works on its own copy and replaces entries in place, so their number and order stay the same
// even after a stop.
GatheredEntries describeFoldersAgain(Context& ctx, QList<BackupEntry> entries, const QString& destination,
                                     const QStringList& exclusions, const CancelRequest& cancel)
{
    GatheredEntries out;
    const ExcludePatterns patterns(exclusions);
    for (BackupEntry& entry : entries) {
        if (cancel.isRequested())
            break;
        if (!entry.path.endsWith(kSep))
            continue;
        EntryOutcome made = makeEntry(ctx, entry.path, destination, MissingPath::Keep, patterns);
        out.failures += made.failures;
        // When no new entry could be made, the old description stays.
        if (made.entry)
            entry = std::move(*made.entry);
    }
    out.entries = std::move(entries);
    return out;
}

} // namespace harbex
