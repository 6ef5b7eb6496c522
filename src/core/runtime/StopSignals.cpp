#include "core/runtime/StopSignals.h"

#include "core/runtime/CancelRequest.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace harbex {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: a lock-free flag and a pipe.
CancelRequest* g_cancel = nullptr;
int g_pipe[2] = {-1, -1};

void onStopSignal(int signal)
{
    const int saved = errno;
    if (g_cancel)
        g_cancel->requestFromSignal(CancelRequest::Cause::Interrupted);
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(CancelRequest& cancel, std::function<void()> stopped)
    : m_cancel(cancel),
      m_stopped(std::move(stopped))
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep the system's handling
    g_cancel = &m_cancel;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::wake);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on; the handler steps back after its first run.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (!g_cancel)
        return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int signal : kStopSignals)
        ::sigaction(signal, &fallback, nullptr);
    g_cancel = nullptr;
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::wake()
{
    unsigned char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // Wakes whoever waits on the request (a question, a file worker).
    m_cancel.request(CancelRequest::Cause::Interrupted);
    if (m_stopped)
        m_stopped();
}

} // namespace harbex
