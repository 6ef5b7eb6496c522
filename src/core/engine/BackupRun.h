#pragma once

#include "core/document/BackupEntry.h"
#include "core/engine/ChangeTest.h"
#include "core/engine/DestinationLock.h"
#include "core/engine/DestinationProbe.h"
#include "core/runtime/RunStatus.h"
#include "core/util/ExcludePatterns.h"
#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace harbex {

struct BackupList;
struct Context;
class CancelRequest;
class ChangePlanner;
class FileSystem;
class ProgressReport;
struct ItemSurvey;
struct WalkExclusions;

// What a backup run is asked to do: work through a list file, whose header
// lines may change the destination and the copies count as they come.
struct BackupJob {
    QString listPath;
    QString destination; // until a "BackupTo:" line says otherwise
    int copies = 3;      // until a "Backages:" line says otherwise
};

struct RunResult {
    RunStatus status = RunStatus::Ok;
    // The run stopped because its destination is missing (after its
    // warning): the program ends with status 2.
    bool destinationMissing = false;
    // What the walk of each folder item and folder rule left out, by its
    // line in the list (the window shows it with the item).
    QHash<QString, LeftOutCounts> leftOut;
};

// A backup run: each item that changed since its copy 1 is copied afresh as
// the new copy 1, the older copies are renumbered and, when every number up
// to the count is taken, the oldest dropped.
//
// One run works on a destination at a time: it holds the destination's lock
// (DestinationLock) for as long as it works there, and a second run, a
// restore or a deletion waits for it (cancellably). Whatever temporary
// entries the destination holds when the lock is taken belong to jobs that
// ended and are removed.
//
// A new copy is built under a temporary name in the destination, checked
// against its source file by file, and flushed to disk before anything of
// the store changes. Then the store changes all or nothing (StoreChange): the
// oldest copy is put aside, the others move up with their comments, the new
// copy and its comment are renamed in, and only then does the oldest go. A
// failed rename undoes the ones made; a kill at any point leaves the old
// store or the new one, plus leftovers the next run removes. A copy the
// destination cannot take (no space, quota, read-only, I/O) is discarded and
// nothing else changes. A copy that lacks some files (unreadable, vanished,
// changing while copied) is a generation like any other: the report names
// what failed and the run ends with status 1. Its comment records the item's
// own date, and the comment's own time the moment the item was read.
//
// An item changed when its date differs from the date its copy 1 records, or
// when it differs from copy 1 itself (compareWithCopy): a file's size, time,
// permissions and owner, as far as the destination keeps them, a status
// change since copy 1's item was read, entries added, removed or changed in
// kind, the text of links. Each destination is tried out once per run
// (probeDestination), and what it cannot keep is named once in the report.
//
// A new copy of a folder shares with the newest copy of its slot the files
// that did not change since (hard links; TreeCopy::copyTree), unless the
// setting ShareUnchangedFiles is off. Nothing Harbex does afterwards writes
// into a stored file, and the renumbering only renames, so every generation
// keeps what it holds. A destination that refuses hard links gets copies,
// and the report says so once per run.
//
// A run that is stopped (the busy dialog closed, "Cancel" or "Exit" in the
// tray menu, a signal) removes the copy it was making and ends with status 1
// and a closing line that says so.
class BackupRun {
    Q_DECLARE_TR_FUNCTIONS(BackupRun)

public:
    enum class ItemOutcome { Copied, Unchanged, Refused, Missing, Failed, Cancelled };

    BackupRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel);
    ~BackupRun();
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

    // Works through the job's list file line by line, then finishes the
    // progress report with its pause and the closing line.
    RunResult run(const BackupJob& job);

    // Backs up one item to the current destination. A folder is copied with
    // its sub-folders or, for a rule, its top files only; both are dated by
    // their whole tree. With a preset copy path the copy goes there whether
    // or not the item changed, replacing what is there in one step (nothing
    // is renumbered).
    ItemOutcome backUpItem(const QString& path, int slot, bool isFolder, bool subFolders,
                           const QString& presetCopy = QString());

    // The run's closing line: "Done" when everything went through, that the
    // run was stopped, or how many items and files failed.
    QString closingLine() const;
    // Ends the progress report with the closing line.
    void finishReport(bool pause);
    // Ends a run that was asked to stop: status 1, and the closing line says
    // so.
    RunResult stopped();
    int failedItems() const { return m_failedItems; }
    int failedFiles() const { return m_failedFiles; }

    void setDestination(const QString& destination) { m_destination = destination; }
    // The caller holds the lock of this destination (a restore taking its
    // safety copy): the run works there without taking it again.
    void setHeldLock(const QString& destination) { m_heldByCaller = destination; }
    void setCopies(int copies) { m_copies = copies; }
    const QString& destination() const { return m_destination; }
    RunResult result() const { return {m_status, m_destinationMissing, m_leftOut}; }

private:
    enum class Hold { Held, Cancelled, Failed };
    enum class Next { Go, End };
    struct ItemPlan;
    struct BuiltCopy;

    // The steps of backUpItem, each ending the item with its outcome or
    // handing it on (nullopt): the checks of the item and its copy's name;
    // the walk, the test for changes and the space check; the new copy under
    // its temporary name; the change of the store.
    std::optional<ItemOutcome> checkItem(const QString& path, const QString& presetCopy, ItemPlan& plan);
    std::optional<ItemOutcome> planCopy(ItemPlan& plan);
    std::optional<ItemOutcome> buildCopy(const ItemPlan& plan, BuiltCopy& built);
    ItemOutcome commitCopy(const ItemPlan& plan, BuiltCopy& built);
    // Whether the item differs from its copy 1; nullopt when copy 1 cannot
    // be read.
    std::optional<BaselineCopy> newestCopy(const ItemPlan& plan);
    void shiftGenerations(ChangePlanner& planner, const ItemPlan& plan) const;
    // The moment the next walk reads its item after: status changes later
    // than it are changes for the next run.
    FileTime momentBeforeWalk();
    // Waits, when needed, until a change made from now on is stamped later
    // than that moment.
    void settleMoment();
    // What the store folder keeps, tried out once per run: the trial starts
    // in the background, and the traits wait for it (reporting what the
    // folder lacks, once).
    void startProbe(const QString& storeFolder);
    const StoreTraits& traitsOf(const QString& storeFolder);
    void reportSharingRefused(const QString& storeFolder, const QString& why);

    Next runLine(const QString& text);
    Next runItemLine(const QString& text);
    ItemOutcome refuseItem(const QString& why, const QString& path, ItemOutcome outcome);
    ItemOutcome refuseLine(const QString& line);
    ItemOutcome itemFailed(int files = 0);
    void noteFailure(RunStatus status) { m_status = worse(m_status, status); }
    bool destinationThere();
    Hold holdDestination();
    // Shows the failure in its error box and puts it into the report.
    void showFailure(const Failure& failure);
    // The setting, read once per run.
    bool sharesUnchangedFiles();
    // What the walk of an item leaves out: the exclusions read so far and,
    // unless the setting says otherwise, cache folders; nothing for a copy
    // into a preset path (a restore's safety copy keeps everything).
    WalkExclusions leaveOut(bool preset);
    // The report line of what the walk of an item left out, when it left out
    // anything.
    void reportLeftOut(const ItemSurvey& tree);

    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
    QString m_destination;
    int m_copies = 3;
    RunStatus m_status = RunStatus::Ok;
    bool m_destinationMissing = false;
    int m_failedItems = 0;
    int m_failedFiles = 0;
    DestinationLock m_lock;
    QString m_heldByCaller;
    bool m_stopped = false;
    std::optional<FileTime> m_moment;
    std::optional<bool> m_shareUnchanged;
    std::optional<bool> m_leaveOutCaches;
    ExcludePatterns m_exclusions;                              // the "Exclude:" lines above the current item
    QSet<QString> m_sharingRefused;                            // store folders whose refusal of hard links was reported
    QHash<QString, StoreTraits> m_traits;                      // store folders tried out in this run
    QHash<QString, std::shared_future<ProbeOutcome>> m_probes; // trials under way
    QHash<QString, LeftOutCounts> m_leftOut;                   // what each folder item's walk left out
};

// Backs up one path given on the command line to the destination: a file as
// a file, a folder with its sub-folders, a rule ("…/*") as the files of its
// folder.
RunResult backUpOnePath(Context& ctx, ProgressReport& progress, CancelRequest& cancel, const QString& path,
                        const QString& destination, int copies);

// "Backup now", on the interface thread: saves the open list and gives the
// run of it, which the window starts on a thread of its own. A list without
// entries is refused with a message (no run).
std::optional<BackupJob> backupNowJob(Context& ctx, BackupList& list);

} // namespace harbex
