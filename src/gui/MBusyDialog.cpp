/*
 * Passes progress messages to the busy dialog, the tray form or standard output, chosen from the
 * context's flags at each call. Msg logs through Report, and Report brings the display forward
 * through SendView; BusyHide ends a job by sending a last Msg. Pauses run a nested event loop in
 * Wait, so user events are handled before these calls return.
 */
#include "gui/MBusyDialog.h"

#include "gui/BusyDialog.h"
#include "gui/TrayIconForm.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "gui/WindowSet.h"
#include "core/util/PathBytes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace harbex {

namespace {

constexpr int kPauseSeconds = 2;

void printLine(const QString& line)
{
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

MBusyDialog::MBusyDialog(Context& ctx, WindowSet& windows) : m_ctx(ctx), m_windows(windows) {}

BusyDialogForm& MBusyDialog::dialog()
{
    return *m_windows.frmBusyDialog;
}

void MBusyDialog::Msg(const QString& sTitle, const QString& sMsg, const QString& sSubMsg, bool bWait,
                      bool bUnload, bool bShowReport)
{
    if (m_ctx.headless) {
        // Without a display no window can ever show the lines: they go to
        // standard output only.
        Report(sTitle + QStringLiteral(": ") + sMsg + QStringLiteral(" - ") + sSubMsg, bWait);
        return;
    }
    BusyDialogForm& form = dialog();
    form.showReportBox(bShowReport);
    form.setLines(sTitle, sMsg, sSubMsg);
    // No pause here: Msg waits once itself, and only after the tick has been checked.
    Report(sTitle + QStringLiteral(": ") + sMsg + QStringLiteral(" - ") + sSubMsg, false);
    SendView();
    if (form.dontHideTicked())
        return;
    if (bWait)
        Wait(kPauseSeconds);
    if (bUnload)
        form.unload();
}

void MBusyDialog::Report(const QString& sLine, bool bWait)
{
    if (m_ctx.headless)
        printLine(sLine);
    else
        dialog().appendReportLine(sLine);
    SendView();
    if (bWait)
        Wait(kPauseSeconds);
}

void MBusyDialog::SendView()
{
    const AppValues& app = *m_ctx.app;
    if (!app.bUnattended && !app.bBusyMinimized && !m_ctx.headless)
        dialog().showAndRun();
    else if (m_windows.frmTrayIcon)
        m_windows.frmTrayIcon->load();
}

void MBusyDialog::BusyHide(bool bWait)
{
    std::fflush(stdout);
    BusyDialogForm& form = dialog();
    if (!form.isVisible())
        return;
    // Neither pause nor unload yet: the form still has to be finished and its report flushed.
    Msg(QStringLiteral("Done"), QString(), QString(), false, false, true);
    form.finish();
    form.flushReport();
    if (bWait)
        Wait(kPauseSeconds);
    // Read after the pause, since the user can change the tick while Wait handles events.
    if (!form.dontHideTicked())
        form.unload();
    std::fflush(stdout);
}

void MBusyDialog::Wait(int iSeconds)
{
    dialog().flushReport();
    std::fflush(stdout);
    const qint64 limitMs = qint64(iSeconds) * 1000;
    QElapsedTimer clock; // monotonic where the system offers it
    clock.start();
    qint64 elapsed = 0;
    while ((elapsed = clock.elapsed()) <= limitMs) {
        // Sleep in the event loop until the time is up; every event that
        // arrives meanwhile (a click on "Close", the timers) is handled.
        QEventLoop loop;
        // The extra millisecond carries the clock past the limit: for 2 seconds the first timer
        // runs 2001 ms, and one that wakes at 1999 is followed by one of 2 ms.
        QTimer::singleShot(int(limitMs - elapsed + 1), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace harbex
