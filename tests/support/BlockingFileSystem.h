#pragma once

// For the tests of stopping a job: a file system whose file copies stop in
// the middle and stay there until the job is asked to stop.

#include "TestContext.h"

#include "core/runtime/CancelRequest.h"
#include "core/util/PathBytes.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace harbex::test {

// Every copy of a file whose source lies below the folder given gets as far
// as its first chunk and waits there, on whatever thread runs it, until the
// cancel request is set; then it asks its caller whether to go on, as a
// copy does between two chunks. The test can wait until a number of copies
// are held so.
class BlockingFileSystem : public FailingFileSystem {
public:
    BlockingFileSystem(const CancelRequest& cancel, QString below) : m_cancel(cancel), m_below(std::move(below)) {}

    FsError copyFile(const QString& from, const QString& to, Replace replace, const ChunkCallback& onChunk) override
    {
        if (!from.startsWith(m_below + QLatin1Char('/')))
            return FailingFileSystem::copyFile(from, to, replace, onChunk);
        if (!holdUntilStopped(onChunk))
            return FsError::fromErrno(ECANCELED);
        return FailingFileSystem::copyFile(from, to, replace, onChunk);
    }
    FsError copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to, const QString& toName,
                       const ChunkCallback& onChunk, EntryInfo* state) override
    {
        if (!joinPath(from.path(), fromName).startsWith(m_below + QLatin1Char('/')))
            return FailingFileSystem::copyFileAt(from, fromName, to, toName, onChunk, state);
        if (!holdUntilStopped(onChunk))
            return FsError::fromErrno(ECANCELED);
        return FailingFileSystem::copyFileAt(from, fromName, to, toName, onChunk, state);
    }

    // Waits until this many copies are held; false when they were not
    // within the time.
    bool waitUntilHeld(int copies, std::chrono::milliseconds limit = std::chrono::minutes(1))
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, limit, [&] { return m_held >= copies; });
    }
    int held() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_held;
    }
    int released() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_released;
    }

private:
    // Holds a copy as at its first chunk until the stop; then whether the
    // copy goes on.
    bool holdUntilStopped(const ChunkCallback& onChunk)
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            ++m_held;
        }
        m_changed.notify_all();
        // Generous: a stop that never comes fails the test, it does not hang it.
        m_cancel.waitFor([this] { return m_cancel.isRequested(); }, std::chrono::minutes(2));
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            ++m_released;
        }
        return !onChunk || onChunk();
    }

    const CancelRequest& m_cancel;
    QString m_below;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    int m_released = 0;
};

} // namespace harbex::test
