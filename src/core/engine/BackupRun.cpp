#include "core/engine/BackupRun.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/engine/ChangeTest.h"
#include "core/engine/Destination.h"
#include "core/engine/DestinationLock.h"
#include "core/engine/DestinationProbe.h"
#include "core/engine/ItemSurvey.h"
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
#include "core/util/ShownText.h"
#include "core/util/TreeScan.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

#include <future>

#include <cerrno>
#include <optional>

namespace harbex {

namespace {

constexpr qint64 kSpaceReserve = qint64(50) << 20;
constexpr int kMaxCopies = store::kFirstSafetyCopy - 1; // numbers above are safety copies

// The date of the item as a walk that was made already gives it: of a folder
// the newest time of what the walk could read (the copy and the report name
// what it could not).
Outcome<QDateTime> itemDateOf(const FileSystem& fs, const QString& path, const EntryInfo& item, qint64 newestSeconds)
{
    if (store::holdsCopyMarks(path) || !item.isFolder())
        return store::itemDate(fs, path);
    return {store::treeDate(newestSeconds), {}};
}

// The time to give a file on the destination so that it reads back no later
// than the moment: one step earlier where the destination rounds its times
// up (or keeps none).
FileTime storedNoLaterThan(const FileTime& t, const StoreTraits& traits)
{
    if (traits.timeStepNs > 0 && !traits.timesRoundUp)
        return t;
    const qint64 step = traits.timeStepNs > 0 ? traits.timeStepNs : qint64(2'000'000'000);
    const qint64 ns = t.sec * 1'000'000'000 + t.nsec - step;
    return {ns / 1'000'000'000, qint32(ns % 1'000'000'000)};
}

QString commentName(const QString& name)
{
    return name + kCommentSuffix;
}

} // namespace

// A new copy under its temporary name, with its comment beside it.
struct NewCopy {
    FileSystem* fs;
    QString folder;
    QString name;

    QString path() const { return joinPath(folder, name); }
    QString comment() const { return joinPath(folder, commentName(name)); }
    void drop()
    {
        path::removeTree(*fs, path());
        path::removeTree(*fs, comment());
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
    m_progress.appendLine(
        tr("The run failed because the destination folder is not there: %1").arg(shownPath(m_destination)));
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
    m_progress.appendLine(shownPath(path));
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

// One item on its way into the store: what the checks found, and what the
// walk, the test for changes and the probe of its destination gave.
struct BackupRun::ItemPlan {
    QString path; // the item; a rule's folder
    int slot = 0;
    bool isFolder = false;
    bool subFolders = false;
    bool preset = false; // into a copy path the caller chose, whether or not the item changed
    EntryInfo item;
    QString copyPath; // copy 1, or the preset path
    QString storeFolder;
    StoreTraits traits;
    FileTime readAt;   // just before the walk: when the new copy's item was read
    ItemSurvey survey; // what the first walk found
    bool surveyed = false;
    QDateTime date;                       // the item's own date, as the comment records it
    std::optional<BaselineCopy> previous; // the newest stored copy, whose unchanged files the new one shares
};

// The new copy under its temporary name, and what its making found.
struct BackupRun::BuiltCopy {
    NewCopy made;
    TreeCopy::Result copy;
};

BackupRun::ItemOutcome BackupRun::backUpItem(const QString& pathIn, int slot, bool isFolder, bool subFolders,
                                             const QString& presetCopy)
{
    // However the item ends, what changes afterwards is a change for the
    // next run.
    struct Settle {
        BackupRun& run;
        ~Settle() { run.settleMoment(); }
    } settle{*this};
    ItemPlan plan;
    plan.slot = slot;
    plan.isFolder = isFolder;
    plan.subFolders = subFolders;
    if (const std::optional<ItemOutcome> refused = checkItem(pathIn, presetCopy, plan))
        return *refused;
    const std::optional<ItemOutcome> settled = planCopy(plan);
    // What the walk left out, for the window to show with the item.
    if (plan.isFolder && !plan.preset && plan.surveyed)
        m_leftOut.insert(pathIn, {plan.survey.excluded, plan.survey.cacheFolders});
    if (settled)
        return *settled;
    BuiltCopy built{NewCopy{m_ctx.fs, plan.storeFolder, QString()}, {}};
    if (const std::optional<ItemOutcome> failed = buildCopy(plan, built))
        return *failed;
    return commitCopy(plan, built);
}

std::optional<BackupRun::ItemOutcome> BackupRun::checkItem(const QString& pathIn, const QString& presetCopy,
                                                           ItemPlan& plan)
{
    FileSystem& fs = *m_ctx.fs;
    if (!isUsableItemLine(pathIn) || !isUsableItemLine(presetCopy))
        return refuseLine(pathIn);
    plan.path = withoutRuleSuffix(pathIn); // a rule is backed up as its folder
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

    const QString& itemPath = plan.path;
    plan.item = fs.info(itemPath);
    if (!plan.item.exists())
        return refuseItem(tr("Make sure this folder is there:"), itemPath, ItemOutcome::Missing);
    if (!plan.item.isFile() && !plan.item.isFolder())
        return refuseItem(tr("Not a file or folder (a pipe, socket or device), not backed up:"), itemPath,
                          ItemOutcome::Refused);
    const QString canonicalItem = fs.canonicalPath(itemPath);
    const QString canonicalStore = fs.canonicalPath(m_destination);
    if (path::isSameOrInside(itemPath, m_destination) || path::isSameOrInside(m_destination, itemPath)
        || path::isSameOrInside(canonicalItem, canonicalStore) || path::isSameOrInside(canonicalStore, canonicalItem))
        return refuseItem(tr("This path cannot be copied to the chosen folder:"), itemPath, ItemOutcome::Refused);
    if (plan.slot < 0)
        return refuseItem(tr("All 100 location slots of this name belong to other folders; "
                             "rename the item to back it up:"),
                          itemPath, ItemOutcome::Refused);

    plan.preset = !presetCopy.isEmpty();
    plan.copyPath = presetCopy;
    if (!plan.preset) {
        const Outcome<QString> named = store::copyPath(itemPath, 1, plan.slot, m_destination);
        showFailure(named.failure);
        plan.copyPath = named.value;
    }
    if (plan.copyPath.isEmpty())
        return itemFailed();
    plan.copyPath = path::withoutTrailingSeparator(plan.copyPath);
    plan.storeFolder = path::parentPath(plan.copyPath);
    if (pathToBytes(path::fileName(store::commentPathOf(plan.copyPath))).size() > fs.maxNameLength(plan.storeFolder))
        return refuseItem(tr("The name of the copy is too long for the destination's file system:"), itemPath,
                          ItemOutcome::Failed);
    return std::nullopt;
}

std::optional<BackupRun::ItemOutcome> BackupRun::planCopy(ItemPlan& plan)
{
    FileSystem& fs = *m_ctx.fs;
    // The probe tells what the walk may compare; it runs while copy 1's
    // listing ahead starts.
    startProbe(plan.storeFolder);
    // A moment before the walk: a file whose status changes after it, while
    // or after it is read, is a change the next run sees.
    plan.readAt = momentBeforeWalk();
    // While the item is walked, copy 1 is listed for the test for changes.
    // Where the item's file system tracks status changes and copy 1's moment
    // is known, its names and kinds are enough (ChangeTest.h).
    std::optional<CopyListing> copyOne;
    if (!plan.preset && plan.isFolder && fs.linkInfo(plan.copyPath).isFolder()) {
        const bool namesOnly =
            fs.tracksStatusChanges(plan.path) && fs.linkInfo(store::commentPathOf(plan.copyPath)).isFile();
        copyOne.emplace(fs, plan.copyPath, plan.subFolders, namesOnly);
    }
    plan.traits = traitsOf(plan.storeFolder);
    // The date copy 1 records; when it cannot be read, the store stays as it is.
    std::optional<BaselineCopy> first;
    QDateTime firstDate;
    if (!plan.preset) {
        first = baselineAt(fs, plan.copyPath, plan.traits);
        if (first) {
            const Outcome<QDateTime> copyDate = store::itemDate(fs, plan.copyPath);
            if (copyDate.failure) {
                showFailure(copyDate.failure);
                return itemFailed();
            }
            firstDate = copyDate.value;
        }
        // A folder shares its unchanged files with the newest stored copy of
        // its slot, as it stands before the renumbering (which keeps every
        // stored file as it is).
        if (plan.isFolder && plan.traits.hardLinks && sharesUnchangedFiles())
            plan.previous = newestCopy(plan);
    }
    // One walk of the item serves its date, the test for changes and the
    // space it needs; the copy walks it again as it copies. A folder is dated
    // by its whole tree, a rule's too.
    const SurveyBaselines with{first ? &*first : nullptr, plan.previous ? &*plan.previous : nullptr,
                               copyOne ? &*copyOne : nullptr};
    plan.survey = surveyItem(fs, plan.path, plan.subFolders, leaveOut(plan.preset), with,
                             [this] { return !m_cancel.isRequested(); });
    plan.surveyed = true;
    copyOne.reset();
    if (plan.survey.stopped)
        return ItemOutcome::Cancelled;
    if (plan.isFolder && !plan.survey.failures.isEmpty() && plan.survey.failures.front().path == plan.path) {
        // Nothing of the folder can be read: there is nothing to copy.
        showFailure(Failure::at(ErrorSite::CopyFolder, 10, plan.survey.failures.front().error));
        return itemFailed();
    }
    const Outcome<QDateTime> date = itemDateOf(fs, plan.path, plan.item, plan.survey.newestSeconds);
    showFailure(date.failure);
    plan.date = date.value;
    if (plan.preset)
        return std::nullopt;

    // Copy 1's recorded date, then copy 1 itself.
    const bool changed = !first || firstDate != plan.date || !plan.survey.test || plan.survey.test->changed;
    if (!changed) {
        m_progress.appendLine(tr("No change since last backup for the path:"));
        m_progress.appendLine(shownPath(plan.path));
        reportLeftOut(plan.survey);
        // What cannot be read stays out of every copy: said again at every run.
        const QList<ChangeTest::Unreadable>& unreadable = plan.survey.test->unreadable;
        for (const ChangeTest::Unreadable& u : unreadable)
            m_progress.appendLine(TreeCopy::tr("\tFailed: %1 - %2").arg(shownPath(u.path), u.error.text));
        if (!unreadable.isEmpty())
            itemFailed(int(unreadable.size()));
        return ItemOutcome::Unchanged;
    }
    // What the copy will write: the files it shares take no new space.
    showFailure(path::freeSpace(fs, m_destination, kSpaceReserve + plan.survey.bytesToCopy).failure);
    return std::nullopt;
}

std::optional<BaselineCopy> BackupRun::newestCopy(const ItemPlan& plan)
{
    for (int n = 1; n <= kMaxCopies; ++n) {
        const QString path = store::copyPath(plan.path, n, plan.slot, m_destination).value;
        if (!m_ctx.fs->linkInfo(path).isFolder())
            continue;
        return baselineAt(*m_ctx.fs, path, plan.traits);
    }
    return std::nullopt;
}

std::optional<BackupRun::ItemOutcome> BackupRun::buildCopy(const ItemPlan& plan, BuiltCopy& built)
{
    FileSystem& fs = *m_ctx.fs;
    m_progress.appendLine(tr("Backing: %1").arg(shownPath(plan.path)));
    reportLeftOut(plan.survey);
    NewCopy& made = built.made;
    made.name = leftover::freeName(fs, plan.storeFolder, leftover::kNewCopy);
    TreeCopy copier(fs, m_progress, &m_cancel, [this](const Failure& f) { showFailure(f); });
    copier.setLinksKept(plan.traits.symlinks);
    TreeCopy::Result& copy = built.copy;
    if (plan.isFolder) {
        ProgressCount total;
        total.filesTotal = plan.survey.files;
        total.bytesTotal = plan.survey.bytes;
        copy = copier.copyTree(made.path(), plan.path, plan.subFolders, leaveOut(plan.preset),
                               plan.previous ? &*plan.previous : nullptr, total);
    } else if (const Failure f = copier.copyFile(made.path(), plan.path)) {
        if (f.error.code == ECANCELED && m_cancel.isRequested()) {
            copy.cancelled = true; // stopped between two chunks
        } else {
            showFailure(f);
            if (isDestinationFailure(f.error))
                copy.destinationFailure = f.error;
            else
                copy.failedFiles.append(plan.path);
        }
    } else {
        copy.filesCopied = 1;
    }
    if (copy.sharingRefused)
        reportSharingRefused(plan.storeFolder, copy.sharingRefused.text);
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
    if (nothingMade || (!plan.isFolder && !copy.failedFiles.isEmpty())) {
        made.drop();
        return itemFailed(int(copy.failedFiles.size()));
    }

    // The comment records the item's own date, and its own time is the
    // moment the item was read (as the destination keeps it, no later): a
    // later status change of a source file is a change for the next run.
    if (const FsError e =
            store::writeComment(fs, made.path(), store::commentLine(plan.date, path::parentPath(plan.path)))) {
        made.drop();
        showFailure(Failure::at(ErrorSite::BackupItem, 40, e));
        return itemFailed();
    }
    const FileTime read = storedNoLaterThan(plan.readAt, plan.traits);
    if (const FsError e = fs.setModified(made.comment(), read.sec, read.nsec)) {
        made.drop();
        showFailure(Failure::at(ErrorSite::BackupItem, 50, e));
        return itemFailed();
    }
    return std::nullopt;
}

BackupRun::ItemOutcome BackupRun::commitCopy(const ItemPlan& plan, BuiltCopy& built)
{
    // The new copy is whole: now the store changes, all or nothing.
    FileSystem& fs = *m_ctx.fs;
    StoreChange change(fs, plan.storeFolder);
    ChangePlanner planner(fs, plan.storeFolder, change);
    const QString firstName = path::fileName(plan.copyPath);
    if (plan.preset)
        planner.putAside(firstName); // replaced in one step
    else
        shiftGenerations(planner, plan);
    planner.bringIn(built.made, firstName);
    const StoreChange::Applied applied = change.apply();
    if (applied.error) {
        showFailure(Failure::at(ErrorSite::ShiftGenerations, 30, applied.error));
        if (applied.storeAsBefore) {
            built.made.drop();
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

    // A copy that lacks some files is a generation like any other: the
    // report named what failed, and the run says so at its end.
    const TreeCopy::Result& copy = built.copy;
    if (!copy.complete()) {
        m_progress.appendLine(tr("\tSome files could not be copied; the copy holds all the others."));
        itemFailed(int(copy.failedFiles.size()));
    } else if (!m_cancel.isRequested()) {
        m_progress.appendLine(tr("\tDone."));
    }
    return ItemOutcome::Copied;
}

// Makes room for the new copy 1: the copies below the first free number move
// up by one; only when every number up to the count is taken does the copy
// with the count's number go. Copies above the count stay as they are.
void BackupRun::shiftGenerations(ChangePlanner& planner, const ItemPlan& plan) const
{
    // More copies than numbers below the safety copies would renumber into
    // them; no count keeps fewer than one copy.
    const int copies = qBound(1, m_copies, kMaxCopies);
    auto nameOf = [&](int n) { return path::fileName(store::copyPath(plan.path, n, plan.slot, m_destination).value); };
    int firstFree = 0;
    for (int n = 1; n <= copies && firstFree == 0; ++n) {
        if (!planner.there(nameOf(n)))
            firstFree = n;
    }
    if (firstFree == 0) {
        planner.putAside(nameOf(copies));
        firstFree = copies;
    }
    for (int n = firstFree - 1; n >= 1; --n)
        planner.move(nameOf(n), nameOf(n + 1));
}

void BackupRun::startProbe(const QString& storeFolder)
{
    if (m_traits.contains(storeFolder) || m_probes.contains(storeFolder))
        return;
    // The probe touches nothing but the file system, so it runs beside the
    // listing of copy 1.
    FileSystem* fs = m_ctx.fs;
    m_probes.insert(storeFolder, std::async(std::launch::async, [fs, storeFolder] {
                                     return probeDestination(*fs, storeFolder);
                                 }).share());
}

const StoreTraits& BackupRun::traitsOf(const QString& storeFolder)
{
    const auto known = m_traits.constFind(storeFolder);
    if (known != m_traits.constEnd())
        return *known;
    FileSystem& fs = *m_ctx.fs;
    startProbe(storeFolder);
    const ProbeOutcome probe = m_probes.take(storeFolder).get();
    if (probe.failure) {
        m_progress.appendLine(tr("\tThe destination %1 could not be tried out (%2); it is taken to keep "
                                 "everything a copy holds.")
                                  .arg(storeFolder, probe.failure.text));
    } else if (const QStringList lacking = lackingText(probe.traits, fs.givesFilesAway()); !lacking.isEmpty()) {
        // Once per run and destination.
        m_progress.appendLine(tr("\tThe destination %1 cannot keep %2: its copies lack them, and the test "
                                 "for changes leaves them out.")
                                  .arg(storeFolder, QLocale().createSeparatedList(lacking)));
    }
    if (!probe.traits.hardLinks && sharesUnchangedFiles())
        reportSharingRefused(storeFolder, probe.linkError.text);
    return *m_traits.insert(storeFolder, probe.traits);
}

void BackupRun::reportSharingRefused(const QString& storeFolder, const QString& why)
{
    if (m_sharingRefused.contains(storeFolder))
        return;
    // Once per run and destination: the files are copied instead.
    m_sharingRefused.insert(storeFolder);
    if (why.isEmpty())
        m_progress.appendLine(tr("\tThis destination cannot share unchanged files between copies, so they are "
                                 "copied whole: %1")
                                  .arg(shownPath(storeFolder)));
    else
        m_progress.appendLine(tr("\tThis destination cannot share unchanged files between copies, so they are "
                                 "copied whole: %1 - %2")
                                  .arg(shownPath(storeFolder), why));
}

FileTime BackupRun::momentBeforeWalk()
{
    // One moment serves the walks of a second: a file whose status changes
    // after it is seen as changed by the next run, also when a walk of this
    // run saw the change already (a change while the run went on).
    constexpr qint64 kServesSeconds = 1;
    const FileTime now = m_ctx.fs->changeMoment();
    if (!m_moment || now.sec - m_moment->sec > kServesSeconds)
        m_moment = now;
    return *m_moment;
}

void BackupRun::settleMoment()
{
    // Whatever changes once the item is done is stamped later than the
    // moment its copy records (the clock that stamps changes ticks in steps
    // of a few milliseconds; after a walk of any size it has, as a rule,
    // moved on already).
    if (m_moment)
        m_ctx.fs->waitUntilStampedAfter(*m_moment);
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

void BackupRun::reportLeftOut(const ItemSurvey& tree)
{
    if (tree.excluded == 0 && tree.cacheFolders == 0)
        return;
    m_progress.appendLine(tr("\tEntries left out by the list's exclusions: %1; cache folders left out: %2.")
                              .arg(tree.excluded)
                              .arg(tree.cacheFolders));
}

QString BackupRun::closingLine() const
{
    if (m_stopped)
        return tr("The run was stopped before its end; the copy it was making was removed.");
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

RunResult BackupRun::stopped()
{
    m_stopped = true;
    noteFailure(RunStatus::ItemFailed);
    finishReport(false);
    return result();
}

RunResult BackupRun::run(const BackupJob& job)
{
    // Read before the list, so that the clock has moved on by the first walk.
    m_moment = m_ctx.fs->changeMoment();
    m_destination = job.destination;
    m_copies = job.copies;
    if (m_copies < kMinListCopies || m_copies > kMaxListCopies) {
        m_copies = qBound(kMinListCopies, m_copies, kMaxListCopies);
        m_progress.appendLine(
            tr("The copies count %1 is not a number from 1 to 20; %2 copies are kept.").arg(job.copies).arg(m_copies));
    }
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
            return stopped();
        if (runLine(text) == Next::End)
            return m_cancel.isRequested() && !m_destinationMissing ? stopped() : result();
        if (m_cancel.isRequested())
            return stopped();
    }
    finishReport(true);
    return result();
}

// One line of the list: a header line changes the destination or the count
// for the lines below it, an item line is backed up.
BackupRun::Next BackupRun::runLine(const QString& text)
{
    const ListLine line = classifyListLine(text);
    switch (line.kind) {
    case ListLine::Kind::Destination: {
        const std::optional<QString> destination = destinationFrom(line.value);
        if (!destination) {
            // A relative destination would depend on where the program was
            // started: the run stops rather than guess.
            showFailure(
                Failure::at(ErrorSite::BackupRun, 40,
                            FsError::make(EINVAL,
                                          tr("The destination of the list is not an absolute path and is not used: %1")
                                              .arg(shownPath(line.value)))));
            noteFailure(RunStatus::Unusable);
            return Next::End;
        }
        m_destination = *destination;
        return destinationThere() ? Next::Go : Next::End;
    }
    case ListLine::Kind::Copies:
        if (const std::optional<int> copies = copiesFrom(line.value))
            m_copies = *copies;
        else
            m_progress.appendLine(
                tr("The copies count of the line \"%1\" is not a number from 1 to 20; the count stays %2.")
                    .arg(visibleLine(text))
                    .arg(m_copies));
        return Next::Go;
    case ListLine::Kind::Exclude:
        // Applies to the items below it.
        if (!line.value.isEmpty() && !m_exclusions.add(line.value))
            m_progress.appendLine(
                tr("This exclusion is not a usable pattern and is not used: %1").arg(shownPath(line.value)));
        return Next::Go;
    case ListLine::Kind::Item:
        return runItemLine(text);
    case ListLine::Kind::Empty:
        break;
    }
    return Next::Go;
}

BackupRun::Next BackupRun::runItemLine(const QString& text)
{
    if (!isUsableItemLine(text)) {
        refuseLine(text);
        return Next::Go;
    }
    const QChar last = text.back();
    const bool folder = last == kSep || last == QLatin1Char('*');
    const bool subFolders = last == kSep;
    // The slot search reads the store: under the lock.
    if (!destinationThere())
        return Next::End;
    const Hold hold = holdDestination();
    if (hold == Hold::Cancelled)
        return Next::End;
    if (hold == Hold::Failed) {
        itemFailed();
        return Next::Go;
    }
    const Outcome<int> slot = store::slotFor(*m_ctx.fs, text, m_destination);
    if (slot.failure) {
        showFailure(slot.failure);
        itemFailed();
        return Next::Go;
    }
    // A stop asked for during the slot search is kept.
    if (!m_cancel.isRequested())
        backUpItem(text, slot.value, folder, subFolders);
    return m_destinationMissing ? Next::End : Next::Go;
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
        return run.stopped();
    run.backUpItem(path, slot, folder, folder && !rule);
    if (cancel.isRequested())
        return run.stopped();
    run.finishReport(true);
    return run.result();
}

std::optional<BackupJob> backupNowJob(Context& ctx, BackupList& list)
{
    if (list.entries.count() == 0) {
        showMessage(*ctx.dialogs, BackupRun::tr("Nothing is selected in the backup list"));
        return std::nullopt;
    }
    showFailure(*ctx.dialogs, ListFile::save(ctx, list));
    return BackupJob{list.path, list.destination, list.copies};
}

} // namespace harbex
