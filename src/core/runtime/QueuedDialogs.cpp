#include "core/runtime/QueuedDialogs.h"

#include "core/runtime/CancelRequest.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>

namespace harbex {

namespace {

// One call handed to the interface thread and its answer. The job's thread
// may stop waiting (the program is ending) before the call has run; the
// state lives on until both sides let go of it.
template <typename Answer>
struct PendingCall {
    std::atomic<bool> abandoned{false};
    std::atomic<bool> answered{false};
    Answer answer{};
};

template <typename Answer, typename Call>
Answer askOnHomeThread(QObject& home, const CancelRequest& cancel, Call call, Answer cautious)
{
    if (QThread::currentThread() == home.thread())
        return call();
    auto pending = std::make_shared<PendingCall<Answer>>();
    QMetaObject::invokeMethod(
        &home,
        [pending, call, &cancel] {
            if (pending->abandoned.load())
                return;
            pending->answer = call();
            pending->answered.store(true);
            cancel.notify();
        },
        Qt::QueuedConnection);
    using namespace std::chrono_literals;
    while (!cancel.waitFor([&] { return pending->answered.load() || cancel.isFinal(); }, 1h)) {
    }
    if (pending->answered.load())
        return pending->answer;
    pending->abandoned.store(true);
    return cautious;
}

} // namespace

QueuedDialogs::QueuedDialogs(UserDialogs& dialogs, QObject& home, const CancelRequest& cancel)
    : m_dialogs(dialogs),
      m_home(home),
      m_cancel(cancel)
{
}

MsgAnswer QueuedDialogs::message(const MessageBoxRequest& request)
{
    const MsgAnswer cautious = request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    return askOnHomeThread<MsgAnswer>(
        m_home, m_cancel, [this, request] { return m_dialogs.message(request); }, cautious);
}

FileDialogResult QueuedDialogs::fileDialog(const FileDialogRequest& request)
{
    return askOnHomeThread<FileDialogResult>(
        m_home, m_cancel, [this, request] { return m_dialogs.fileDialog(request); }, FileDialogResult{});
}

} // namespace harbex
