#include "core/engine/BackupRun.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/engine/Destination.h"
#include "core/engine/DestinationLock.h"
#include "core/engine/StoreChange.h"
#include "core/engine/TreeCopy.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/store/CommentFile.h"
#include "core/store/ItemDate.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ProcessInfo.h"
#include "core/util/TreeScan.h"

#include <QHash>

#include <cerrno>
#include <optional>

namespace harbex {

namespace {

constexpr qint64 kSpaceReserve = qint64(50) << 20;
constexpr int kMaxCopies = store::kFirstSafetyCopy - 1; // numbers above are safety copies

// The date of the item as a walk that was made already gives it.
Outcome<QDateTime> itemDateOf(const FileSystem& fs, const QString& path, const EntryInfo& item, const TreeScan& tree)
{
    if (store::holdsCopyMarks(path) || !item.isFolder())
        return store::itemDate(fs, path);
    if (store::treeFailure(tree))
        return {dateZero(), {}}; // the copy shows what could not be read
    return store::treeDate(fs, tree);
}

QString commentName(const QString& name)
{
    return name + kCommentSuffix;
}

// A new copy under its temporary name, with its comment beside it.
struct NewCopy {
    FileSystem& fs;
    QString folder;
    QString name;

    QString path() const { return joinPath(folder, name); }
    QString comment() const { return joinPath(folder, commentName(name)); }
    void drop()
    {
        path::removeTree(fs, path());
        path::removeTree(fs, comment());
    }
};

// Plans a change of a store folder while keeping track of which names are
// taken at each step, so that every rename goes onto a free name.
class ChangePlanner {
public:
    ChangePlanner(FileSystem& fs, const QString& folder, StoreChange& change)
        : m_fs(fs),
          m_folder(folder),
          m_change(change)
    {
    }

    bool there(const QString& name)
    {
        const auto it = m_there.constFind(name);
        if (it != m_there.constEnd())
            return *it;
        const bool found = m_fs.linkInfo(joinPath(m_folder, name)).exists();
        m_there.insert(name, found);
        return found;
    }
    // Puts a stored copy and its comment aside.
    void putAside(const QString& name)
    {
        if (!there(name) && !there(commentName(name)))
            return;
        m_change.putAside(name, true);
        m_there.insert(name, false);
        m_there.insert(commentName(name), false);
    }
    // Makes room for a comment: one lying there without its copy goes aside.
    void freeComment(const QString& name)
    {
        if (!there(commentName(name)))
            return;
        m_change.putAside(commentName(name), false);
        m_there.insert(commentName(name), false);
    }
    // Moves a stored copy with its comment, when it has one.
    void move(const QString& from, const QString& to)
    {
        freeComment(to);
        m_change.rename(from, to);
        m_there.insert(from, false);
        m_there.insert(to, true);
        if (there(commentName(from))) {
            m_change.rename(commentName(from), commentName(to));
            m_there.insert(commentName(from), false);
            m_there.insert(commentName(to), true);
        }
    }
    // Renames the new copy and its comment in, the comment first.
    void bringIn(const NewCopy& made, const QString& to)
    {
        freeComment(to);
        m_change.renameNew(commentName(made.name), commentName(to));
        m_change.renameNew(made.name, to);
    }

private:
    FileSystem& m_fs;
    QString m_folder;
    StoreChange& m_change;
    QHash<QString, bool> m_there;
};

} // namespace

BackupRun::BackupRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel),
      m_lock(ctx, progress, cancel)
{
}

BackupRun::~BackupRun() = default;

void BackupRun::showFailure(const Failure& failure)
{
    if (!failure)
        return;
    harbex::showFailure(*m_ctx.dialogs, failure);
    // The report holds every failure as well, so that a run nobody watches
    // tells on its standard output what went wrong.
    QString line = errorBoxText(failure);
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    m_progress.appendLine(QLatin1Char('\t') + line);
}

bool BackupRun::destinationThere()
{
    if (checkDestination(m_ctx, m_destination))
        return true;
    m_progress.appendLine(tr("فشلت العملية بسبب عدم توفر مجلد النسخ إلى:") + QLatin1Char(' ') + m_destination);
    m_destinationMissing = true;
    noteFailure(RunStatus::Unusable);
    return false;
}

BackupRun::Hold BackupRun::holdDestination()
{
    if (!m_heldByCaller.isEmpty() && m_heldByCaller == m_destination)
        return Hold::Held;
    switch (m_lock.take(m_destination, ErrorSite::BackupRun, 30, [this](const Failure& f) { showFailure(f); })) {
    case DestinationLock::Status::Held:
        return Hold::Held;
    case DestinationLock::Status::Cancelled:
        return Hold::Cancelled;
    case DestinationLock::Status::Failed:
        break;
    }
    return Hold::Failed;
}

// Reports why an item is not backed up: a line saying so, then the item with
// a pause.
BackupRun::ItemOutcome BackupRun::refuseItem(const QString& why, const QString& path, ItemOutcome outcome)
{
    m_progress.appendLine(why);
    m_progress.appendLine(path);
    ++m_failedItems;
    noteFailure(RunStatus::ItemFailed);
    return outcome;
}

BackupRun::ItemOutcome BackupRun::refuseLine(const QString& line)
{
    return refuseItem(tr("This list line holds a NUL byte or a control character and is not backed up:"),
                      visibleLine(line), ItemOutcome::Refused);
}

BackupRun::ItemOutcome BackupRun::itemFailed(int files)
{
    ++m_failedItems;
    m_failedFiles += files;
    noteFailure(RunStatus::ItemFailed);
    return ItemOutcome::Failed;
}

BackupRun::ItemOutcome BackupRun::backUpItem(const QString& pathIn, int slot, bool isFolder, bool subFolders,
                                             const QString& presetCopy)
{
    FileSystem& fs = *m_ctx.fs;

    if (!isUsableItemLine(pathIn) || !isUsableItemLine(presetCopy))
        return refuseLine(pathIn);
    QString itemPath = pathIn;
    itemPath = withoutRuleSuffix(itemPath); // a rule is backed up as its folder
    if (!destinationThere())
        return ItemOutcome::Failed;
    switch (holdDestination()) {
    case Hold::Held:
        break;
    case Hold::Cancelled:
        return ItemOutcome::Cancelled;
    case Hold::Failed:
        return itemFailed();
    }

    const EntryInfo item = fs.info(itemPath);
    if (!item.exists())
        return refuseItem(tr("تأكد من توفر المجلد التالي"), itemPath, ItemOutcome::Missing);
    if (!item.isFile() && !item.isFolder())
        return refuseItem(tr("Not a file or folder (a pipe, socket or device), not backed up:"), itemPath,
                          ItemOutcome::Refused);
    const QString canonicalItem = fs.canonicalPath(itemPath);
    const QString canonicalStore = fs.canonicalPath(m_destination);
    if (path::isSameOrInside(itemPath, m_destination) || path::isSameOrInside(m_destination, itemPath)
        || path::isSameOrInside(canonicalItem, canonicalStore) || path::isSameOrInside(canonicalStore, canonicalItem))
        return refuseItem(tr("لا يمكن نسخ المسار التالي إلى المجلد المحدد"), itemPath, ItemOutcome::Refused);
    if (slot < 0)
        return refuseItem(tr("All 100 location slots of this name belong to other folders; "
                             "rename the item to back it up:"),
                          itemPath, ItemOutcome::Refused);

    const bool preset = !presetCopy.isEmpty();
    QString copyPath = presetCopy;
    if (!preset) {
        const Outcome<QString> named = store::copyPath(itemPath, 1, slot, m_destination);
        showFailure(named.failure);
        copyPath = named.value;
    }
    if (copyPath.isEmpty())
        return itemFailed();
    copyPath = path::withoutTrailingSeparator(copyPath);
    const QString storeFolder = path::parentPath(copyPath);
    if (pathToBytes(path::fileName(store::commentPathOf(copyPath))).size() > fs.maxNameLength(storeFolder))
        return refuseItem(tr("The name of the copy is too long for the destination's file system:"), itemPath,
                          ItemOutcome::Failed);

    // The second the copy begins: an item dated in it or later may change
    // again within the same second, after its files were read.
    const qint64 copyStart = QDateTime::currentSecsSinceEpoch();
    // One walk of the item serves its date, the space it needs and the copy.
    // A folder is dated by its whole tree, a rule's too.
    const TreeScan tree = scanTree(fs, itemPath, isFolder, leaveOut(preset));
    if (isFolder && !preset)
        m_leftOut.insert(pathIn, {tree.excluded, tree.cacheFolders});
    const Outcome<QDateTime> itemDate = itemDateOf(fs, itemPath, item, tree);
    showFailure(itemDate.failure);
    // A folder shares the files that did not change with copy 1 of its slot,
    // as it stands before the renumbering (which keeps every stored file as
    // it is).
    QString shareFrom;
    if (isFolder && sharesUnchangedFiles()) {
        const QString previous = store::copyPath(itemPath, 1, slot, storeFolder).value;
        if (!previous.isEmpty())
            shareFrom = path::withoutTrailingSeparator(previous);
    }
    bool replaceInPlace = preset;
    if (!preset) {
        // What copy 1 records decides whether the item changed and whether
        // copy 1 is to be replaced; when it cannot be read, the store stays
        // as it is.
        const Outcome<QDateTime> copyDate = store::itemDate(fs, copyPath);
        if (copyDate.failure) {
            showFailure(copyDate.failure);
            return itemFailed();
        }
        if (copyDate.value == itemDate.value) {
            m_progress.appendLine(tr("No change since last backup for the path:"));
            m_progress.appendLine(itemPath);
            reportLeftOut(tree);
            return ItemOutcome::Unchanged;
        }
        // What the copy will write: the files it shares take no new space.
        showFailure(
            path::freeSpace(fs, m_destination, kSpaceReserve + bytesToCopy(fs, tree, subFolders, shareFrom)).failure);
        const Outcome<bool> incomplete = store::isIncompleteCopy(fs, copyPath);
        if (incomplete.failure) {
            showFailure(incomplete.failure);
            return itemFailed();
        }
        replaceInPlace = incomplete.value && fs.linkInfo(copyPath).exists();
    }

    m_progress.appendLine(tr("Backing: ") + itemPath);
    reportLeftOut(tree);

    // Build the new copy under its temporary name.
    NewCopy made{fs, storeFolder, leftover::freeName(fs, storeFolder, leftover::kNewCopy)};
    TreeCopy copier(fs, m_progress, &m_cancel, [this](const Failure& f) { showFailure(f); });
    TreeCopy::Result copy;
    if (isFolder) {
        copy = copier.copyTree(made.path(), tree, subFolders, shareFrom);
    } else if (const Failure f = copier.copyFile(made.path(), itemPath)) {
        if (f.error.code == ECANCELED && m_cancel.isRequested()) {
            copy.cancelled = true; // stopped between two chunks
        } else {
            showFailure(f);
            if (isDestinationFailure(f.error))
                copy.destinationFailure = f.error;
            else
                copy.failedFiles.append(itemPath);
        }
    } else {
        copy.filesCopied = 1;
    }
    if (copy.sharingRefused && !m_sharingRefused.contains(storeFolder)) {
        // Once per run and destination: the files were copied instead.
        m_sharingRefused.insert(storeFolder);
        m_progress.appendLine(tr("\tThis destination cannot share unchanged files between copies, so they are "
                                 "copied whole: ")
                              + storeFolder + QStringLiteral(" - ") + copy.sharingRefused.text);
    }
    if (copy.cancelled) {
        made.drop();
        return ItemOutcome::Cancelled;
    }
    if (copy.destinationFailure) {
        made.drop();
        m_progress.appendLine(
            tr("\tThe destination cannot take the copy: it is discarded, and every older copy "
               "is kept."));
        return itemFailed();
    }
    const bool nothingMade = !fs.linkInfo(made.path()).exists();
    if (nothingMade || (!isFolder && !copy.failedFiles.isEmpty())) {
        made.drop();
        return itemFailed(int(copy.failedFiles.size()));
    }

    // A copy that lacks some files is kept, but its comment records a date
    // that no item has, so the next run copies the item again and replaces
    // this copy in place. A whole copy of an item dated in the second the copy
    // began or later records another such date: the item may have changed
    // again within that second, so the next run copies it again, as a
    // generation of its own.
    const bool complete = copy.complete();
    const bool datedDuringCopy = itemDate.value >= wallClockFromEpoch(copyStart);
    const QDateTime recorded = !complete ? dateMissing() : datedDuringCopy ? store::lookAgainDate() : itemDate.value;
    if (const FsError e =
            store::writeComment(fs, made.path(), store::commentLine(recorded, path::parentPath(itemPath)))) {
        made.drop();
        showFailure(Failure::at(ErrorSite::BackupItem, 40, e));
        return itemFailed();
    }

    // The new copy is whole: now the store changes, all or nothing.
    StoreChange change(fs, storeFolder);
    ChangePlanner plan(fs, storeFolder, change);
    const QString firstName = path::fileName(copyPath);
    if (replaceInPlace) {
        plan.putAside(firstName);
    } else {
        // More copies than numbers below the safety copies would renumber
        // into them; no count keeps fewer than one copy.
        const int copies = qBound(1, m_copies, kMaxCopies);
        auto nameOf = [&](int n) { return path::fileName(store::copyPath(itemPath, n, slot, m_destination).value); };
        plan.putAside(nameOf(copies));
        for (int n = copies - 1; n >= 1; --n) {
            if (plan.there(nameOf(n)))
                plan.move(nameOf(n), nameOf(n + 1));
        }
    }
    plan.bringIn(made, firstName);
    const StoreChange::Applied applied = change.apply();
    if (applied.error) {
        showFailure(Failure::at(ErrorSite::ShiftGenerations, 30, applied.error));
        if (applied.storeAsBefore) {
            made.drop();
            m_progress.appendLine(tr("\tThe copies could not be renumbered; the store is as it was."));
        } else {
            m_progress.appendLine(
                tr("\tThe copies could not be renumbered, nor put back; the next run puts them "
                   "back."));
        }
        return itemFailed();
    }
    if (const FsError e = change.finish())
        showFailure(Failure::at(ErrorSite::ShiftGenerations, 40, e)); // only leftovers stay, for the next run

    if (!complete) {
        m_progress.appendLine(tr("\tSome files could not be copied; the next run copies the item again."));
        itemFailed(int(copy.failedFiles.size()));
    } else if (datedDuringCopy) {
        m_progress.appendLine(
            tr("\tThe item is dated in the second of its copy or later; the next run looks at "
               "it again."));
    }
    if (complete && !m_cancel.isRequested())
        m_progress.appendLine(tr("\tDone."));
    return ItemOutcome::Copied;
}

bool BackupRun::sharesUnchangedFiles()
{
    if (!m_shareUnchanged)
        m_shareUnchanged = !m_ctx.settings || settingTruth(m_ctx, setting::kShareUnchangedFiles);
    return *m_shareUnchanged;
}

WalkExclusions BackupRun::leaveOut(bool preset)
{
    if (preset)
        return {};
    if (!m_leaveOutCaches)
        m_leaveOutCaches = !m_ctx.settings || settingTruth(m_ctx, setting::kExcludeCacheFolders);
    return {&m_exclusions, *m_leaveOutCaches};
}

void BackupRun::reportLeftOut(const TreeScan& tree)
{
    if (tree.excluded == 0 && tree.cacheFolders == 0)
        return;
    m_progress.appendLine(tr("\tEntries left out by the list's exclusions: %1; cache folders left out: %2.")
                              .arg(tree.excluded)
                              .arg(tree.cacheFolders));
}

QString BackupRun::closingLine() const
{
    if (m_failedItems == 0 && m_status == RunStatus::Ok)
        return QStringLiteral("Done");
    return tr("Not everything was backed up: %1 items and %2 files failed").arg(m_failedItems).arg(m_failedFiles);
}

void BackupRun::finishReport(bool pause)
{
    const QString closing = closingLine();
    if (closing == QLatin1String("Done"))
        m_progress.finish(pause);
    else
        m_progress.finishWithFailures(pause, closing);
}

RunResult BackupRun::run(const BackupJob& job)
{
    m_destination = job.destination;
    m_copies = job.copies;
    m_exclusions = ExcludePatterns();
    FileSystem& fs = *m_ctx.fs;
    if (!fs.info(job.listPath).exists()) {
        if (const FsError e = fs.writeFile(job.listPath, QByteArray(), false)) {
            showFailure(Failure::at(ErrorSite::BackupRun, 10, e));
            noteFailure(RunStatus::Unusable);
            return result();
        }
    }
    const FsResult<QStringList> lines = readListLines(fs, job.listPath);
    if (!lines.ok()) {
        showFailure(Failure::at(ErrorSite::BackupRun, 20, lines.error));
        noteFailure(RunStatus::Unusable);
        return result();
    }
    for (const QString& text : lines.value) {
        if (m_cancel.isRequested())
            return result();
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination: {
            const std::optional<QString> destination = destinationFrom(line.value);
            if (!destination) {
                // A relative destination would depend on where the program
                // was started: the run stops rather than guess.
                showFailure(Failure::at(ErrorSite::BackupRun, 40,
                                        FsError::make(EINVAL,
                                                      tr("The destination of the list is not an absolute "
                                                         "path and is not used: ")
                                                          + line.value)));
                noteFailure(RunStatus::Unusable);
                return result();
            }
            m_destination = *destination;
            if (!destinationThere())
                return result();
            break;
        }
        case ListLine::Kind::Copies:
            if (const std::optional<int> copies = copiesFrom(line.value))
                m_copies = *copies;
            else
                m_progress.appendLine(tr("The copies count is not a number from 1 to 99 and is not used: ")
                                      + line.value);
            break;
        case ListLine::Kind::Exclude:
            // Applies to the items below it.
            if (!line.value.isEmpty() && !m_exclusions.add(line.value))
                m_progress.appendLine(tr("This exclusion is not a usable pattern and is not used: ") + line.value);
            break;
        case ListLine::Kind::Item: {
            if (!isUsableItemLine(text)) {
                refuseLine(text);
                break;
            }
            const QChar last = text.back();
            const bool folder = last == kSep || last == QLatin1Char('*');
            const bool subFolders = last == kSep;
            // The slot search reads the store: under the lock.
            if (!destinationThere())
                return result();
            const Hold hold = holdDestination();
            if (hold == Hold::Cancelled)
                return result();
            if (hold == Hold::Failed) {
                itemFailed();
                break;
            }
            const Outcome<int> slot = store::slotFor(fs, text, m_destination);
            if (slot.failure) {
                showFailure(slot.failure);
                itemFailed();
                break;
            }
            // A stop asked for during the slot search is kept.
            if (!m_cancel.isRequested())
                backUpItem(text, slot.value, folder, subFolders);
            if (m_destinationMissing)
                return result();
            break;
        }
        case ListLine::Kind::Empty:
            break;
        }
        if (m_cancel.isRequested())
            return result();
    }
    finishReport(true);
    return result();
}

RunResult backUpOnePath(Context& ctx, ProgressReport& progress, CancelRequest& cancel, const QString& path,
                        const QString& destination, int copies)
{
    BackupRun run(ctx, progress, cancel);
    run.setDestination(destination);
    run.setCopies(copies);
    if (!checkDestination(ctx, destination))
        return {RunStatus::Unusable, true, {}};
    const EntryInfo info = ctx.fs->info(path);
    const bool rule = isRulePath(path);
    const bool folder = rule || info.isFolder();
    int slot = 0;
    if (isUsableItemLine(path)) {
        const Outcome<int> found = store::slotFor(*ctx.fs, path, destination);
        if (found.failure) {
            showFailure(*ctx.dialogs, found.failure);
            return {RunStatus::ItemFailed, false, {}};
        }
        slot = found.value;
    }
    if (cancel.isRequested())
        return run.result();
    run.backUpItem(path, slot, folder, folder && !rule);
    if (cancel.isRequested())
        return run.result();
    run.finishReport(true);
    return run.result();
}

std::optional<BackupJob> backupNowJob(Context& ctx, BackupList& list)
{
    if (list.entries.count() == 0) {
        showMessage(*ctx.dialogs, BackupRun::tr("لا يوجد تحديد في قائمة النسخ"));
        return std::nullopt;
    }
    showFailure(*ctx.dialogs, ListFile::save(ctx, list));
    return BackupJob{list.path, list.destination, list.copies};
}

} // namespace harbex
