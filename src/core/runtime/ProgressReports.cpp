/*
 * Carries a job's report to standard output as bytes, or to the windows as signals. For the
 * windows each call becomes a Said entry that say() queues under m_mutex; deliver() takes batches
 * out on the object's own thread and emitAll() turns them into signals. m_scheduled tells whether
 * a delivery is pending, so say() posts one only when none is. Continuations held by
 * whenDelivered() run after the batch that empties the queue.
 */
#include "core/runtime/ProgressReports.h"

#include "core/runtime/RunLog.h"
#include "core/util/PathBytes.h"

#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <optional>

namespace harbex {

namespace {

// How much one delivery hands to the windows before the event loop gets
// its next turn.
constexpr size_t kBatchSize = 500;

} // namespace

void PrintedReport::print(const QString& line, bool flush)
{
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    const std::lock_guard<std::mutex> hold(m_mutex);
    // Text and newline go out in one call under the lock, so lines from different threads never
    // mix.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (flush)
        std::fflush(stdout);
}

void PrintedReport::show(const ProgressStep& step)
{
    print(reportLineOf(step), false);
}

void PrintedReport::appendLine(const QString& line)
{
    print(line, false);
}

void PrintedReport::finish(bool pause)
{
    Q_UNUSED(pause); // no one reads a printed report as it goes by
    print(QStringLiteral("Done"), true);
}

void PrintedReport::finishWithFailures(bool pause, const QString& closingLine)
{
    Q_UNUSED(pause);
    print(closingLine, true);
}

QueuedReport::QueuedReport(QObject* parent) : QObject(parent)
{
}

void QueuedReport::show(const ProgressStep& step)
{
    Said said;
    said.kind = Said::Kind::Step;
    said.step = step;
    say(std::move(said));
}

void QueuedReport::appendLine(const QString& line)
{
    Said said;
    said.kind = Said::Kind::Line;
    said.text = line;
    say(std::move(said));
}

void QueuedReport::count(const ProgressCount& count)
{
    Said said;
    said.kind = Said::Kind::Count;
    said.count = count;
    say(std::move(said));
}

void QueuedReport::finish(bool pause)
{
    Said said;
    said.kind = Said::Kind::End;
    // The closing text travels in finished() alone; no lineAppended is emitted for it.
    said.text = QStringLiteral("Done");
    said.pause = pause;
    say(std::move(said));
}

void QueuedReport::finishWithFailures(bool pause, const QString& closingLine)
{
    Said said;
    said.kind = Said::Kind::End;
    said.text = closingLine;
    said.pause = pause;
    said.failed = true;
    say(std::move(said));
}

void QueuedReport::say(Said said)
{
    // m_scheduled stays as it is here: a delivery already posted finds the queue empty and still
    // runs the waiting continuations.
    if (QThread::currentThread() == thread()) {
        // Whatever a job said before goes first.
        std::vector<Said> batch;
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            batch.assign(std::make_move_iterator(m_said.begin()), std::make_move_iterator(m_said.end()));
            m_said.clear();
        }
        batch.push_back(std::move(said));
        emitAll(batch);
        return;
    }
    bool schedule = false;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        // Of counts that follow one another only the last is shown.
        if (said.kind == Said::Kind::Count && !m_said.empty() && m_said.back().kind == Said::Kind::Count)
            m_said.back() = std::move(said);
        else
            m_said.push_back(std::move(said));
        // The flag changes under the same lock as the queue, so an entry is either taken by the
        // pending delivery or causes a new one.
        schedule = !m_scheduled;
        m_scheduled = true;
    }
    if (schedule)
        QMetaObject::invokeMethod(this, &QueuedReport::deliver, Qt::QueuedConnection);
}

void QueuedReport::deliver()
{
    std::vector<Said> batch;
    bool more = false;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        // With 1200 entries waiting and none added, the deliveries take 500, 500 and 200.
        const auto end = m_said.begin() + qsizetype(qMin(m_said.size(), kBatchSize));
        batch.assign(std::make_move_iterator(m_said.begin()), std::make_move_iterator(end));
        m_said.erase(m_said.begin(), end);
        more = !m_said.empty();
        m_scheduled = more;
    }
    // The next batch waits for the events that came meanwhile.
    if (more)
        QMetaObject::invokeMethod(this, &QueuedReport::deliver, Qt::QueuedConnection);
    // Emitted with the mutex released, because a slot that calls back into the report would
    // otherwise deadlock.
    emitAll(batch);
    if (!more) {
        std::vector<std::function<void()>> waiting;
        // Swapped out first, so a continuation that calls whenDelivered() again does not change
        // the list being walked.
        waiting.swap(m_whenDelivered);
        for (const std::function<void()>& next : waiting)
            next();
    }
}

// Call it on this object's thread: m_whenDelivered is used outside the lock, and deliver() reads
// it there.
void QueuedReport::whenDelivered(std::function<void()> next)
{
    bool waits = false;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        waits = m_scheduled;
    }
    if (waits)
        m_whenDelivered.push_back(std::move(next));
    else
        next();
}

void QueuedReport::emitAll(std::vector<Said>& batch)
{
    std::optional<ProgressStep> step;
    std::optional<ProgressCount> count;
    // Step A, line x, step B, count 5 in one batch give A's report line, x, B's report line, then
    // stepShown(B) and counted(5).
    auto showLatest = [&] {
        if (step)
            emit stepShown(*step);
        if (count)
            emit counted(*count);
        step.reset();
        count.reset();
    };
    for (Said& said : batch) {
        switch (said.kind) {
        case Said::Kind::Step:
            emit lineAppended(reportLineOf(said.step));
            step = std::move(said.step);
            break;
        case Said::Kind::Line:
            emit lineAppended(said.text);
            break;
        case Said::Kind::Count:
            count = said.count;
            break;
        case Said::Kind::End:
            // The last step and count must reach the windows before the end does; the reset keeps
            // them from being emitted again after the loop.
            showLatest();
            emit finished(said.text, said.pause, said.failed);
            break;
        }
    }
    showLatest();
}

} // namespace harbex
