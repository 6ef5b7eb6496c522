#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace harbex {

// The one request to stop the running job, read by the job and by every
// thread that works for it (the file workers of a folder copy, a question
// waiting for its answer). Whoever may ask for a stop holds this object and
// writes its own cause: the busy dialog when it is closed, the tray icon's
// "Cancel" and "Exit", the end of the program, a signal from the system.
//
// Any thread may ask and read at any time. Whoever starts a job resets the
// request first (a job never clears it itself, so a stop asked for as the
// job starts is never lost); the program's end and a signal stay set for
// every job that follows.
class CancelRequest {
public:
    enum class Cause : unsigned {
        ProgressClosed = 1u << 0, // the busy dialog was closed ("Close", its close box)
        TrayCancel = 1u << 1,     // "Cancel" in the tray icon's menu
        ProgramExit = 1u << 2,    // the program is ending ("Exit" in the tray icon's menu, closing the window)
        Interrupted = 1u << 3,    // SIGINT, SIGTERM or SIGHUP
    };

    // Asks for a stop and wakes whoever waits on this request.
    void request(Cause cause)
    {
        m_causes.fetch_or(unsigned(cause));
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_changed.notify_all();
    }
    // The same from a signal handler: only the lock-free flag is set, nobody
    // is woken (the program's signal relay calls request afterwards).
    void requestFromSignal(Cause cause) noexcept { m_causes.fetch_or(unsigned(cause)); }

    bool isRequested() const { return m_causes.load() != 0; }
    bool isRequestedBy(Cause cause) const { return (m_causes.load() & unsigned(cause)) != 0; }
    // Whether the stop ends the program too: no one is left to answer a
    // question then.
    bool isFinal() const { return (m_causes.load() & kFinal) != 0; }

    // Before a job starts: the causes of the job before go, the program's
    // end and a signal stay.
    void reset() { m_causes.fetch_and(kFinal); }

    // Waits until done() holds, at most for the time given; done() is looked
    // at again whenever a stop is asked for or notify is called, so it may
    // read this request too. Returns done().
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) const
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, limit, done);
    }
    // Wakes whoever waits, so that they look at their condition again.
    void notify() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_changed.notify_all();
    }

private:
    static constexpr unsigned kFinal = unsigned(Cause::ProgramExit) | unsigned(Cause::Interrupted);
    static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler sets the flag");

    std::atomic<unsigned> m_causes{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
};

} // namespace harbex
