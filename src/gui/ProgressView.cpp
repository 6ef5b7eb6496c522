#include "gui/ProgressView.h"

#include "core/runtime/Context.h"
#include "core/util/PathBytes.h"
#include "gui/ProgressDialog.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace harbex {

namespace {

void printLine(const QString& line)
{
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QString stepLine(const ProgressStep& step)
{
    return step.title + QStringLiteral(": ") + step.message + QStringLiteral(" - ") + step.detail;
}

class SteadyPauseClock : public PauseClock {
public:
    void start() override { m_clock.start(); }
    qint64 elapsedMs() const override { return m_clock.elapsed(); }
    void handleEventsFor(qint64 ms) override
    {
        // Sleeps in the event loop until the time is up; every event that
        // arrives meanwhile (a click on "Close", the timers) is handled.
        QEventLoop loop;
        QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    QElapsedTimer m_clock; // monotonic where the system offers it
};

} // namespace

std::unique_ptr<PauseClock> steadyPauseClock()
{
    return std::make_unique<SteadyPauseClock>();
}

ProgressView::ProgressView(Context& ctx, WindowSet& windows, std::unique_ptr<PauseClock> clock)
    : m_ctx(ctx),
      m_windows(windows),
      m_clock(std::move(clock))
{
}

ProgressView::~ProgressView() = default;

ProgressDialog& ProgressView::dialog()
{
    return *m_windows.progressDialog();
}

void ProgressView::show(const ProgressStep& step)
{
    if (m_ctx.headless) {
        // Without a display no window can ever show the lines: they go to
        // standard output only.
        appendLine(stepLine(step));
        return;
    }
    ProgressDialog& form = dialog();
    form.showReportBox(step.showReport);
    form.setLines(step.title, step.message, step.detail);
    appendLine(stepLine(step));
}

void ProgressView::appendLine(const QString& line)
{
    if (m_ctx.headless)
        printLine(line);
    else
        dialog().appendReportLine(line);
    bringIntoView();
}

void ProgressView::bringIntoView()
{
    if (!m_ctx.unattended && !m_windows.progressMinimized() && !m_ctx.headless)
        dialog().showAndRun();
    else if (m_windows.trayIcon())
        m_windows.trayIcon()->load();
}

void ProgressView::finish(bool pauseFirst)
{
    close(QStringLiteral("Done"), pauseFirst);
}

void ProgressView::finishWithFailures(bool pauseFirst, const QString& closingLine)
{
    close(closingLine, pauseFirst);
}

bool ProgressView::keepsReportOpen() const
{
    const ProgressDialog* form = m_windows.progressDialog();
    return !m_ctx.headless && form && form->isVisible() && form->keepReportTicked();
}

void ProgressView::close(const QString& title, bool pauseFirst)
{
    if (m_ctx.headless) {
        printLine(title);
        std::fflush(stdout);
        return;
    }
    ProgressDialog& form = dialog();
    if (!form.isVisible())
        return;
    show({title, QString(), QString(), true});
    form.finish();
    form.flushReport();
    if (pauseFirst)
        pause(kReadingPauseSeconds);
    if (!form.keepReportTicked())
        form.unload();
    std::fflush(stdout);
}

void ProgressView::pause(int seconds)
{
    std::fflush(stdout);
    if (m_ctx.headless || !m_windows.progressDialog() || !m_windows.progressDialog()->isVisible())
        return; // nothing is on screen: no one is reading
    dialog().flushReport();
    const qint64 limitMs = qint64(seconds) * 1000;
    m_clock->start();
    qint64 elapsed = 0;
    while ((elapsed = m_clock->elapsedMs()) <= limitMs)
        m_clock->handleEventsFor(limitMs - elapsed + 1);
}

} // namespace harbex
