#pragma once

#include "core/runtime/RunStatus.h"
#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace harbex {

struct BackupList;
struct Context;
class CancelRequest;
class FileSystem;
class ProgressReport;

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
};

// A backup run: each item that changed is copied afresh as copy 1, the older
// copies are renumbered and the oldest dropped.
//
// A new copy is built under a temporary name in the destination and flushed
// to disk before anything of the store changes. Only then are the older
// copies renumbered, the comment put in place and the new copy renamed to
// copy 1, last. A crash at any point leaves the old store or the new one; a
// cancelled or failed copy is removed and every older copy keeps its number.
class BackupRun {
    Q_DECLARE_TR_FUNCTIONS(BackupRun)

public:
    enum class ItemOutcome { Copied, Unchanged, Refused, Missing, Failed, Cancelled };

    BackupRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel);

    // Works through the job's list file line by line, then finishes the
    // progress report with its pause.
    RunResult run(const BackupJob& job);

    // Backs up one item to the current destination. A folder is copied with
    // its sub-folders or, for a rule, its top files only; both are dated by
    // their whole tree. With a preset copy path the copy goes there (nothing
    // is renumbered) whether or not the item changed.
    ItemOutcome backUpItem(const QString& path, int slot, bool isFolder, bool subFolders,
                           const QString& presetCopy = QString());
    // Makes room for a new copy 1 of the item in its slot: the oldest copy
    // goes, the others move up by one.
    Failure shiftGenerations(const QString& item, int slot);

    void setDestination(const QString& destination) { m_destination = destination; }
    void setCopies(int copies) { m_copies = copies; }
    const QString& destination() const { return m_destination; }
    RunResult result() const { return {m_status, m_destinationMissing}; }

private:
    ItemOutcome refuseItem(const QString& why, const QString& path, ItemOutcome outcome);
    void noteFailure(RunStatus status) { m_status = worse(m_status, status); }
    bool destinationThere();
    void showFailure(const Failure& failure);

    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
    QString m_destination;
    int m_copies = 3;
    RunStatus m_status = RunStatus::Ok;
    bool m_destinationMissing = false;
};

// Removes from the destination the temporary copies that runs which ended
// (crashed or were killed) left behind.
void removeLeftoverCopies(FileSystem& fs, const QString& destination);

// Backs up one path given on the command line to the destination: a file as
// a file, a folder with its sub-folders, a rule ("…/*") as the files of its
// folder.
RunResult backUpOnePath(Context& ctx, ProgressReport& progress, CancelRequest& cancel, const QString& path,
                        const QString& destination, int copies);

// "Backup now": saves the open list and runs it, with the main window locked;
// afterRun (the restore lists' rebuild) runs before the window is unlocked.
// A list without entries is refused with a message.
RunResult backupNow(Context& ctx, BackupList& list, ProgressReport& progress, CancelRequest& cancel,
                    const std::function<void()>& afterRun = {});

} // namespace harbex
