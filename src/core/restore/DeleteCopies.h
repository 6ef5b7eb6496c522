#pragma once

#include "core/restore/StoredItems.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

namespace harbex {

struct Context;
class CancelRequest;
class DestinationLock;
class ProgressReport;

namespace restore {

struct DeleteResult {
    enum class Status {
        Done,            // the deletions ran (see deleted and kept)
        NothingSelected, // no current copy or item: said so
        Declined,        // the user answered No
        Stopped,         // stopped while it waited for the store, or the store could not be locked: nothing deleted
    };
    Status status = Status::NothingSelected;
    QStringList deleted; // copies that are gone, with their comment files
    QStringList kept;    // copies that could not be deleted: they keep their comment files
};

// Deleting stored copies. A copy goes with its comment file; the comment is
// deleted only once the copy itself is gone, so a copy that could not be
// deleted keeps its date and recorded folder. A copy already gone counts as
// deleted. Nothing is renumbered: a deleted copy leaves a gap.
//
// The store is changed under its lock (DestinationLock), taken once the user
// has answered and held only while the copies go: a deletion waits for a
// backup run or a restore on the same store (the report says so; a stop
// ends the wait and deletes nothing), and they wait for it. A copy that a
// run renumbered meanwhile is not deleted in its new place: the entry under
// the listed name is another generation now, and the user is told to look
// again.
class CopyDeletion {
    Q_DECLARE_TR_FUNCTIONS(CopyDeletion)

public:
    CopyDeletion(Context& ctx, ProgressReport& progress, CancelRequest& cancel);

    // "Delete selected backup": the current copy of the current item, after
    // the question when ask is set.
    DeleteResult deleteCopy(const StoredItem* item, const StoredCopy* copy, bool ask);
    // "Delete all backup for selected file": every listed copy of the
    // current item, last first, after one question.
    DeleteResult deleteAllCopies(const StoredItem* item, const QList<StoredCopy>& copies);

private:
    // Deletes the copies under the lock of their store, last first.
    DeleteResult removeAll(const QList<StoredCopy>& copies);
    // Deletes one copy and then its comment file; false when the copy stays.
    bool remove(const StoredCopy& copy);

    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
};

} // namespace restore
} // namespace harbex
