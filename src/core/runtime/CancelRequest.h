#pragma once

#include <functional>

namespace harbex {

// The one request to stop the running job. Whoever may ask for a stop holds
// this object and writes its own cause only: the busy dialog when it is
// closed, the tray icon's "Cancel" and "Exit", a command that ends the
// program. The job reads it between items and files, and clears it when it
// starts.
class CancelRequest {
public:
    enum class Cause : unsigned {
        ProgressClosed = 1u << 0, // the busy dialog was closed ("Close", its close box)
        TrayCancel = 1u << 1,     // "Cancel" in the tray icon's menu
        ProgramExit = 1u << 2,    // the program is ending ("Exit" in the tray icon's menu)
    };

    // Marks the time a job that reads this request runs, so that ending the
    // program can ask it to stop and wait for it to clean up: whenIdle runs
    // when the last such job ends.
    class Running {
    public:
        explicit Running(CancelRequest& request) : m_request(request) { ++m_request.m_running; }
        ~Running()
        {
            if (--m_request.m_running == 0 && m_request.whenIdle)
                m_request.whenIdle();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        CancelRequest& m_request;
    };
    bool jobRunning() const { return m_running > 0; }
    std::function<void()> whenIdle;

    void request(Cause cause) { m_causes |= unsigned(cause); }
    bool isRequested() const { return m_causes != 0; }
    bool isRequestedBy(Cause cause) const { return (m_causes & unsigned(cause)) != 0; }
    void clear() { m_causes = 0; }

private:
    unsigned m_causes = 0;
    int m_running = 0;
};

} // namespace harbex
