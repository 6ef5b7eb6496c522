#pragma once

#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

namespace harbex {

struct Context;
class CancelRequest;
class HeldLock;
class ProgressReport;

// The lock that keeps the jobs on one destination apart: backup runs,
// restores and deletions of stored copies, in this process or in another.
// It is an exclusive lock on the file ".harbex-lock" in the destination,
// taken through the file-system service and held until it is released or
// this object goes.
class DestinationLock {
    Q_DECLARE_TR_FUNCTIONS(DestinationLock)

public:
    enum class Status { Held, Cancelled, Failed };

    DestinationLock(Context& ctx, ProgressReport& progress, const CancelRequest& cancel);
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // Takes the lock of the folder; a lock held for another folder is
    // released first, and one held for this folder already is kept. While
    // another job holds it, the report says once that this one waits, and it
    // waits, giving the interface its turns, until the lock is free or a stop
    // is asked for (Cancelled). Once it is taken, whatever a job that ended
    // left half done there is put back and its leftovers removed. A
    // destination whose file system has no locks is used without one, with
    // a report line. Failures go to onFailure, named with the site and line.
    Status take(const QString& folder, ErrorSite site, int line, const std::function<void(const Failure&)>& onFailure);
    void release();
    // A job that only reads the store (a verify) leaves it as it finds it:
    // its takes put nothing back and remove no leftovers.
    void leaveAsFound() { m_tidies = false; }
    // Whether the lock of the folder is held (or the folder has no locks and
    // is used without one).
    bool holds(const QString& folder) const { return !m_folder.isEmpty() && m_folder == folder; }
    // Whether the last take had to wait for another job (its report line
    // was shown).
    bool waited() const { return m_waited; }

private:
    Context& m_ctx;
    ProgressReport& m_progress;
    const CancelRequest& m_cancel;
    std::unique_ptr<HeldLock> m_lock;
    QString m_folder;
    bool m_waited = false;
    bool m_tidies = true;
};

// How long one try for a destination's lock waits before the job gives the
// interface a turn and looks at the cancel request again.
inline constexpr int kLockWaitStepMs = 200;

} // namespace harbex
