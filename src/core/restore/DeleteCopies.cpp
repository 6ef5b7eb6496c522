/*
 * Deletes stored copies, one or a whole list, and sorts their paths into deleted and kept. Both
 * public calls check the selection and settle the question first, then pass a list to removeAll,
 * which takes the store's lock once, hands each copy to remove, and releases the lock. Because the
 * user may take long to answer and the lock may be waited for, remove looks at the disk again
 * before it deletes anything.
 */
#include "core/restore/DeleteCopies.h"

#include "core/engine/DestinationLock.h"
#include "core/restore/RestoreCopy.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/store/CommentFile.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"

namespace harbex::restore {

namespace {

using Status = DeleteResult::Status;

bool ask(UserDialogs& dialogs, const QString& text)
{
    // The question reads in the edition's own direction.
    const MessageBoxRequest question = MessageBoxRequest::yesNo(text);
    // Any answer other than Yes counts as a refusal.
    return dialogs.message(question) == MsgAnswer::Yes;
}

} // namespace

CopyDeletion::CopyDeletion(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

bool CopyDeletion::remove(const StoredCopy& copy)
{
    FileSystem& fs = *m_ctx.fs;
    // Another generation under the listed name is never deleted in its place.
    const EntryInfo now = fs.linkInfo(copy.path);
    // An entry that is already gone passes this check, so its comment file is still cleared and
    // the copy counts as deleted.
    if (now.exists() && copy.changedSince(now)) {
        showMessage(*m_ctx.dialogs,
                    tr("The stored copy changed since the lists were made, so it was not deleted; "
                       "look at the lists again:\r\n%1")
                        .arg(shownPath(copy.path)));
        return false;
    }
    // An error here is only shown; whether the path still exists afterwards decides the result.
    const FsError removed = path::removeTree(fs, copy.path, walkerCount());
    if (removed)
        showMessage(*m_ctx.dialogs, removed.text);
    // Whatever the failure was, the comment goes only with its copy.
    if (fs.linkInfo(copy.path).exists())
        return false;
    if (const FsError e = path::removeTree(fs, store::commentPathOf(copy.path)))
        showMessage(*m_ctx.dialogs, e.text);
    // True even if the comment file could not be removed, since the copy itself is gone.
    return true;
}

DeleteResult CopyDeletion::removeAll(const QList<StoredCopy>& copies)
{
    DeleteResult result;
    result.status = Status::Done;
    // Leaves before front() below, which must not be called on an empty list; the status is Done
    // with both lists empty.
    if (copies.isEmpty())
        return result;
    DestinationLock storeLock(m_ctx, m_progress, m_cancel);
    // The first copy's parent folder is what gets locked, so all copies in one call must lie in
    // the same store folder.
    const DestinationLock::Status held =
        storeLock.take(path::parentPath(copies.front().path), ErrorSite::DeleteCopy, 30,
                       [this](const Failure& f) { showFailure(*m_ctx.dialogs, f); });
    if (held == DestinationLock::Status::Held) {
        // With copies a, b, c where b cannot be deleted, deleted becomes c, a and kept becomes b.
        for (auto it = copies.crbegin(); it != copies.crend(); ++it)
            (remove(*it) ? result.deleted : result.kept).append(it->path);
    } else {
        // A cancelled wait and a failed lock both end here, with both lists empty.
        result.status = Status::Stopped;
    }
    storeLock.release();
    // The report was shown only for the wait: it closes again.
    if (storeLock.waited())
        m_progress.finish(false);
    return result;
}

DeleteResult CopyDeletion::deleteCopy(const StoredItem* item, const StoredCopy* copy, bool askFirst)
{
    DeleteResult result;
    // The result keeps its initial NothingSelected status on this path.
    if (!copy || copy->path.isEmpty() || !item) {
        showMessage(*m_ctx.dialogs, RestoreJob::noCopySelectedText());
        return result;
    }
    if (askFirst) {
        // Both values go into one arg call, so a %1 or %2 inside a file name is not substituted
        // again.
        const QString text =
            (item->isFolder() ? tr("Do you really want to delete copy number [%1] of the folder:\r\n%2")
                              : tr("Do you really want to delete copy number [%1] of the file:\r\n%2"))
                .arg(shownPath(copy->key), shownName(item->name));
        if (!ask(*m_ctx.dialogs, text)) {
            result.status = Status::Declined;
            return result;
        }
    }
    return removeAll({*copy});
}

DeleteResult CopyDeletion::deleteAllCopies(const StoredItem* item, const QList<StoredCopy>& copies)
{
    DeleteResult result;
    if (!item) {
        showMessage(*m_ctx.dialogs, RestoreJob::noCopySelectedText());
        return result;
    }
    if (!ask(*m_ctx.dialogs,
             tr("Do you really want to delete all the backups of the file:\r\n%1").arg(shownName(item->name)))) {
        result.status = Status::Declined;
        return result;
    }
    // An empty list is still asked about, then ends as Done without taking the lock.
    return removeAll(copies);
}

} // namespace harbex::restore
