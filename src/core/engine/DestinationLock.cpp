/*
 * Takes and gives up the lock on one destination folder at a time. A take tries once without
 * waiting, then repeats timed tries while another job has the lock, and finally tidies what ended
 * jobs left behind. The recorded folder name, not the lock object, marks the destination as held,
 * which lets a file system without locks be used too.
 */
#include "core/engine/DestinationLock.h"

#include "core/engine/StoreChange.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/ShownText.h"

#include <cerrno>

namespace harbex {

DestinationLock::DestinationLock(Context& ctx, ProgressReport& progress, const CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

// Defined here because the header only forward-declares HeldLock, and unique_ptr needs the full
// type to delete it.
DestinationLock::~DestinationLock() = default;

void DestinationLock::release()
{
    m_lock.reset();
    m_folder.clear();
}

DestinationLock::Status DestinationLock::take(const QString& folder, ErrorSite site, int line,
                                              const std::function<void(const Failure&)>& onFailure)
{
    // Returning early also means that a repeated take does not tidy in the middle of the caller's
    // own work.
    if (holds(folder))
        return Status::Held;
    // The old lock goes before the new one is sought, so after Cancelled or Failed no folder is
    // held, not even the earlier one.
    release();
    m_waited = false;
    FileSystem& fs = *m_ctx.fs;
    const QString lockPath = joinPath(folder, leftover::kLockFile);
    FsResult<std::unique_ptr<HeldLock>> taken = fs.lockExclusive(lockPath, 0);
    if (!taken.ok() && taken.error.code == EWOULDBLOCK) {
        m_waited = true;
        m_progress.appendLine(tr("Another backup run, restore or deletion is using this destination; waiting for "
                                 "it to end: %1")
                                  .arg(shownPath(folder)));
        // The stop request is looked at before each try. An error other than EWOULDBLOCK also ends
        // the loop and is sorted out below.
        while (!taken.ok() && taken.error.code == EWOULDBLOCK) {
            if (m_cancel.isRequested())
                return Status::Cancelled;
            taken = fs.lockExclusive(lockPath, kLockWaitStepMs);
        }
    }
    LeftoverOwners owners = LeftoverOwners::Any;
    if (!taken.ok()) {
        const int code = taken.error.code;
        if (code != ENOLCK && code != ENOTSUP && code != EOPNOTSUPP && code != ENOSYS && code != EINVAL) {
            if (onFailure)
                onFailure(Failure::at(site, line, taken.error));
            return Status::Failed;
        }
        // A file system that has no locks (some network shares): the job
        // goes on, but cannot keep a second one out.
        m_progress.appendLine(tr("The destination cannot be locked, so two runs at once are not kept apart: %1 - %2")
                                  .arg(shownPath(folder), taken.error.text));
        // Without a lock another job may be at work here now, so only what ended processes left
        // may be touched.
        owners = LeftoverOwners::EndedProcesses;
    }
    m_lock = std::move(taken.value);
    m_folder = folder;
    if (!m_tidies)
        return Status::Held;
    // Under the lock nothing else works here: whatever was left half done
    // belongs to a job that ended.
    for (const Failure& f : undoUnfinishedChanges(fs, folder, owners)) {
        // A failure to tidy is reported, but the lock stays held and the take still succeeds.
        if (onFailure)
            onFailure(f);
    }
    for (const Failure& f : removeLeftovers(fs, folder, owners)) {
        if (onFailure)
            onFailure(f);
    }
    return Status::Held;
}

} // namespace harbex
