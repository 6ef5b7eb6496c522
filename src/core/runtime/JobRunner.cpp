#include "core/runtime/JobRunner.h"

#include <QThread>

namespace harbex {

JobRunner::JobRunner(QObject* parent) : QObject(parent)
{
}

JobRunner::~JobRunner()
{
    if (!m_thread)
        return; // a continuation still held goes with this object
    m_cancel.request(CancelRequest::Cause::ProgramExit);
    m_thread->wait();
    delete m_thread;
}

bool JobRunner::launch(std::function<void()> work, QObject* context, std::function<void()> then)
{
    if (isRunning())
        return false;
    m_cancel.reset();
    m_context = context;
    m_hasContext = context != nullptr;
    m_then = std::move(then);
    m_thread = QThread::create(std::move(work));
    m_thread->setObjectName(QStringLiteral("harbex job"));
    // Emitted by the job's thread as it ends, so delivered here after every
    // report the job sent before.
    connect(m_thread, &QThread::finished, this, &JobRunner::threadEnded, Qt::QueuedConnection);
    emit started();
    m_thread->start();
    return true;
}

void JobRunner::threadEnded()
{
    QThread* ended = m_thread;
    ended->wait();
    delete ended;
    m_thread = nullptr;
    m_ending = true;
    if (!m_hold) {
        end();
        return;
    }
    QPointer<JobRunner> self(this);
    m_hold([self] {
        if (self)
            self->end();
    });
}

void JobRunner::end()
{
    m_ending = false;
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    if (then && (!m_hasContext || m_context))
        then();
    // The continuation may have started the next job already.
    if (!isRunning())
        emit finished();
}

} // namespace harbex
