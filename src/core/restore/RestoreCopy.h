#pragma once

#include "core/restore/StoredItems.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

namespace harbex {

struct Context;
class CancelRequest;
class DestinationLock;
class ProgressReport;

namespace restore {

// What a restore is asked to do: put one stored copy of an item back on
// disk, where the item came from or where the user chooses.
struct RestoreRequest {
    QString storeFolder;
    const StoredItem* item = nullptr; // the current stored item (null: none)
    const StoredCopy* copy = nullptr; // its current copy (null: none)
    QList<StoredCopy> listedCopies;   // the copies the list shows for the item
    bool chooseLocation = false;      // "Restore to selected location"
};

struct RestoreResult {
    enum class Status {
        Restored,        // the copy was written (failures of single files were shown)
        NothingSelected, // no current copy: said so
        Declined,        // the user chose no place, or answered No
        Refused,         // the copy or the place cannot be used: said so
        Failed,          // no safety copy could be made (nothing was written), or the copy failed
        Cancelled,       // stopped by the cancel request
    };
    Status status = Status::NothingSelected;
    QString target;     // the path written
    QString safetyCopy; // the safety copy of the present state, "" when none was made
};

// Restores the current copy of the current item.
//
// The target is the item's recorded folder with the item's own name, or,
// for "Restore to selected location" and when no folder is recorded, the
// path the user picks in the file dialog (a typed name is honoured). When
// something is there already the user is asked first, and its present state
// is kept in the store as a safety copy (a folder with its whole tree),
// unless it has the date of one of the listed copies. The safety copy is
// complete on disk before any target file is replaced; it is numbered above
// every copy of its series (21 at least), so no copy is ever overwritten.
// Then each file is written beside its target and, once its batch is on the
// disk, renamed over it, so a restore that fails, is cancelled or is killed
// leaves every target file either as it was or as the stored copy; restored
// files share nothing with the store.
//
// The store is read and written under its lock (DestinationLock), taken
// once the user has answered and released before the report's closing
// pause: the restore waits for a backup run or a deletion on the same store
// (reported, cancellable), and they wait for it. A copy that a run
// renumbered meanwhile is not restored: the user is told to look again.
//
// It runs as a job on a thread of its own; its questions and file dialog go
// through the dialogs of the context. The progress report ends with its
// pause.
class RestoreJob {
    Q_DECLARE_TR_FUNCTIONS(RestoreJob)

public:
    RestoreJob(Context& ctx, ProgressReport& progress, CancelRequest& cancel);
    // Target, overlap check, confirmation, the store's lock, safety copy,
    // extraction: the steps below, in this order; each one that ends the
    // restore says why in the result.
    RestoreResult run(const RestoreRequest& request);

    // The message shown when no copy is selected.
    static QString noCopySelectedText();

private:
    struct Run;
    enum class Safety { Whole, Partial, None, Cancelled };

    // The place the copy goes: the item's recorded folder, or the one the
    // user picks (with the name typed). false: said why, or declined.
    bool chooseTarget(Run& run);
    // Nothing is restored into the store or over a folder that holds it, nor
    // under a name that would leave its folder.
    bool targetIsClear(Run& run);
    bool refuse(Run& run, int line, const QString& text);
    // Asks before something that is there is replaced.
    bool confirmed(Run& run);
    // Takes the store's lock (waiting for another job, cancellably) and
    // checks that the listed copy is still the one listed.
    std::optional<RestoreResult::Status> holdStore(Run& run, DestinationLock& storeLock);
    // Keeps the present state of the target as a safety copy, unless a listed
    // copy holds it already; nothing is replaced without a whole one.
    std::optional<RestoreResult::Status> keepSafetyCopy(Run& run);
    Safety makeSafetyCopy(Run& run, int highestListed, bool folder);
    // Writes the copy out over the target.
    bool extract(Run& run);

    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
};

} // namespace restore
} // namespace harbex
