#pragma once

#include "core/restore/StoredItems.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace harbex {

struct Context;
class CancelRequest;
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
// Then each file is written beside its target, flushed and renamed over it,
// so a restore that fails, is cancelled or is killed leaves every target
// file either as it was or as the stored copy; restored files share nothing
// with the store.
//
// The store is read and written under its lock (DestinationLock), taken
// once the user has answered and released before the report's closing
// pause: the restore waits for a backup run or a deletion on the same store
// (reported, cancellable), and they wait for it. A copy that a run
// renumbered meanwhile is not restored: the user is told to look again.
//
// The main window is locked while the copy runs; the progress report ends
// with its pause.
class RestoreJob {
    Q_DECLARE_TR_FUNCTIONS(RestoreJob)

public:
    RestoreJob(Context& ctx, ProgressReport& progress, CancelRequest& cancel);
    RestoreResult run(const RestoreRequest& request);

    // The message shown when no copy is selected.
    static QString noCopySelectedText();

private:
    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
};

} // namespace restore
} // namespace harbex
