#pragma once

#include "core/restore/StoredItems.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

namespace harbex {

struct Context;

namespace restore {

struct DeleteResult {
    enum class Status {
        Done,            // the deletions ran (see deleted and kept)
        NothingSelected, // no current copy or item: said so
        Declined,        // the user answered No
    };
    Status status = Status::NothingSelected;
    QStringList deleted; // copies that are gone, with their comment files
    QStringList kept;    // copies that could not be deleted: they keep their comment files
};

// Deleting stored copies. A copy goes with its comment file; the comment is
// deleted only once the copy itself is gone, so a copy that could not be
// deleted keeps its date and recorded folder. A copy already gone counts as
// deleted. Nothing is renumbered: a deleted copy leaves a gap.
class CopyDeletion {
    Q_DECLARE_TR_FUNCTIONS(CopyDeletion)

public:
    explicit CopyDeletion(Context& ctx) : m_ctx(ctx) {}

    // "Delete selected backup": the current copy of the current item, after
    // the question when ask is set.
    DeleteResult deleteCopy(const StoredItem* item, const StoredCopy* copy, bool ask);
    // "Delete all backup for selected file": every listed copy of the
    // current item, last first, after one question.
    DeleteResult deleteAllCopies(const StoredItem* item, const QList<StoredCopy>& copies);

private:
    // Deletes one copy and then its comment file; false when the copy stays.
    bool remove(const QString& copy);

    Context& m_ctx;
};

} // namespace restore
} // namespace harbex
