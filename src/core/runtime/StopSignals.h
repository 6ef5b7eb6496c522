#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace harbex {

class CancelRequest;

// SIGINT, SIGTERM and SIGHUP as a stop of the running job: the handler sets
// the cancel request at once (the job and its file workers see it at their
// next file or chunk) and wakes the event loop through a pipe, where
// stopped runs (a job of its own thread, or the program's end when it is not
// running one) takes over. The first signal of each kind is handled so; the
// handler then steps back, and the same signal again ends the program the
// system's way (a run that cannot stop, for one whose output nobody reads).
// One object per process.
class StopSignals : public QObject {
public:
    StopSignals(CancelRequest& cancel, std::function<void()> stopped);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void wake();

    CancelRequest& m_cancel;
    std::function<void()> m_stopped;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace harbex
