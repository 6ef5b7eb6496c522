/*
 * Runs each piece of work on its own thread and, through a queued call when that thread finishes,
 * removes its entry, joins the thread and runs the continuation.
 */
#include "gui/BackgroundWork.h"

#include <QThread>

#include <algorithm>

namespace harbex {

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent)
{
}

BackgroundWork::~BackgroundWork()
{
    // All pieces are asked to stop before the first wait, so they wind down side by side and not
    // one after the other.
    for (const Piece& piece : m_pieces)
        piece.stop->request(CancelRequest::Cause::ProgramExit);
    for (const Piece& piece : m_pieces) {
        piece.thread->wait();
        delete piece.thread;
    }
}

BackgroundWork::Ticket BackgroundWork::launch(std::function<void(const CancelRequest&)> work,
                                              std::function<void()> then)
{
    Ticket stop = std::make_shared<CancelRequest>();
    QThread* thread = QThread::create([work = std::move(work), stop] { work(*stop); });
    thread->setObjectName(QStringLiteral("harbex background"));
    m_pieces.push_back({thread, stop, std::move(then)});
    // Emitted by the piece's thread as it ends; delivered on this object's
    // thread, and not at all once this object is gone.
    connect(
        thread, &QThread::finished, this, [this, thread] { ended(thread); }, Qt::QueuedConnection);
    thread->start();
    return stop;
}

void BackgroundWork::ended(QThread* thread)
{
    const auto it =
        std::find_if(m_pieces.begin(), m_pieces.end(), [thread](const Piece& p) { return p.thread == thread; });
    if (it == m_pieces.end())
        return;
    // Taken out before the entry is erased, so that the continuation, run last, can start a new
    // piece and change m_pieces freely.
    const Ticket stop = it->stop;
    const std::function<void()> then = std::move(it->then);
    m_pieces.erase(it);
    thread->wait();
    delete thread;
    if (!stop->isRequested())
        then();
    emit pieceEnded();
}

} // namespace harbex
