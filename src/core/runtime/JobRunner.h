#pragma once

#include "core/runtime/CancelRequest.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThread;

namespace harbex {

// Runs the program's long jobs (backup runs, restores, deletions of stored
// copies, the cleaner, long adds to the list), one at a time, each on a
// thread of its own, so the interface thread only ever draws, takes input and
// shows what the job reports. It owns the cancel request that the job and
// every thread working for it read.
//
// A job is a function that takes its inputs by value (a job value, the
// progress report, the cancel request, the services of the context) and
// returns its result; it talks to the user only through the progress report
// and the dialogs of the context, which hand their calls to the interface
// thread. Once it has returned, its continuation runs on the interface
// thread with the result, unless the object it belongs to is gone.
class JobRunner : public QObject {
    Q_OBJECT

public:
    explicit JobRunner(QObject* parent = nullptr);
    // A job still running is asked to stop (the program is ending) and
    // waited for.
    ~JobRunner() override;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    CancelRequest& cancel() { return m_cancel; }
    // From the start until the continuation has run.
    bool isRunning() const { return m_thread != nullptr || m_ending; }

    // What a job's continuation waits for once the job has returned: the
    // hold gets the rest of the job's end and runs it when it is ready (the
    // windows' report calls it once everything the job said has reached the
    // windows, a batch at a time). Without a hold the end runs at once.
    using Hold = std::function<void(std::function<void()> rest)>;
    void setHold(Hold hold) { m_hold = std::move(hold); }

    // Starts the job: the cancel request is reset, started() is emitted and
    // the task runs on a new thread. Once it returned, then(result) runs on
    // this object's thread, provided context still exists, and then
    // finished(). false, with nothing started, while another job runs.
    template <typename Task, typename Then>
    bool start(Task task, QObject* context, Then then)
    {
        using Result = std::invoke_result_t<Task&>;
        if constexpr (std::is_void_v<Result>) {
            return launch(std::move(task), context, std::move(then));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            return launch([task = std::move(task), result]() mutable { result->emplace(task()); }, context,
                          [then = std::move(then), result]() mutable { then(std::move(**result)); });
        }
    }

signals:
    void started();
    // The job has ended and its continuation has run.
    void finished();

private:
    bool launch(std::function<void()> work, QObject* context, std::function<void()> then);
    void threadEnded();
    void end();

    CancelRequest m_cancel;
    QThread* m_thread = nullptr;
    bool m_ending = false; // returned, its continuation still to run
    Hold m_hold;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    std::function<void()> m_then;
};

} // namespace harbex
