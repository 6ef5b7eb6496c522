/*
 * Turns the signals of a job's report into calls on the busy dialog, and decides whether the
 * dialog or the tray icon is on screen meanwhile. Steps and lines are stored in the dialog first
 * and then bring it into view, while counts update it without showing it. The minimized flag lives
 * in the window set, is written by noteMinimized(), and steers bringIntoView(), showEnd() and
 * dialogClosed(). A close by the user first requests the stop and then runs dialogClosed(); a
 * close at the job's end does just the latter.
 */
#include "gui/ProgressView.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"
#include "gui/ProgressDialog.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

namespace harbex {

ProgressView::ProgressView(Context& ctx, WindowSet& windows, QueuedReport& report, JobRunner& jobs)
    : m_ctx(ctx),
      m_windows(windows)
{
    connect(&report, &QueuedReport::stepShown, this, &ProgressView::showStep);
    connect(&report, &QueuedReport::lineAppended, this, &ProgressView::appendLine);
    connect(&report, &QueuedReport::counted, this, &ProgressView::showCount);
    connect(&report, &QueuedReport::finished, this, &ProgressView::showEnd);
    // A job's last words reach the windows before its continuation runs.
    jobs.setHold([&report](std::function<void()> rest) { report.whenDelivered(std::move(rest)); });
    // Each job's report starts empty.
    connect(&jobs, &JobRunner::started, this, [this] {
        // The reset also stops a reading pause left from the job before, which would otherwise
        // close the dialog on the new job.
        if (ProgressDialog* dialog = m_windows.progressDialog())
            dialog->reset();
    });
    if (ProgressDialog* dialog = m_windows.progressDialog()) {
        connect(dialog, &ProgressDialog::cancelRequested, this,
                [this] { m_windows.cancel().request(CancelRequest::Cause::ProgressClosed); });
        connect(dialog, &ProgressDialog::closed, this, &ProgressView::dialogClosed);
        connect(dialog, &ProgressDialog::minimizedChanged, this, &ProgressView::noteMinimized);
    }
}

void ProgressView::showStep(const ProgressStep& step)
{
    m_windows.progressDialog()->showStep(step);
    bringIntoView();
}

void ProgressView::appendLine(const QString& line)
{
    m_windows.progressDialog()->appendLine(line);
    // A hidden dialog starts no flush timer, so the line waits in its pending list; showing the
    // dialog afterwards writes that list into the box.
    bringIntoView();
}

void ProgressView::showCount(const ProgressCount& count)
{
    m_windows.progressDialog()->showCount(count);
}

void ProgressView::bringIntoView()
{
    if (!m_ctx.unattended && !m_windows.progressMinimized()) {
        if (!m_windows.progressDialog()->isVisible())
            m_windows.progressDialog()->show();
    } else if (m_windows.trayIcon()) {
        m_windows.trayIcon()->show();
    }
}

void ProgressView::showEnd(const QString& closingLine, bool pause, bool failed)
{
    // A dialog that is not on screen (an unattended run, a minimized dialog)
    // is left as it is; a minimized one shows the end when it comes back.
    ProgressDialog* dialog = m_windows.progressDialog();
    if (dialog->isVisible()) {
        dialog->showEnd(closingLine, pause, failed);
        return;
    }
    // Closing the dialog resets it, so an end that arrives after that, with no further step or
    // line, finds it unused and is dropped.
    if (m_ctx.unattended || !dialog->isInUse())
        return;
    dialog->noteHiddenEnd(closingLine, failed);
    // What failed is not left behind a tray icon: the windows come back
    // with the report.
    if (failed && m_windows.progressMinimized() && m_windows.trayIcon())
        m_windows.trayIcon()->restoreWindows();
}

bool ProgressView::keepsReportOpen() const
{
    const ProgressDialog* dialog = m_windows.progressDialog();
    // With the tick unset and no failure, keepsReport() is false during the reading pause, so the
    // running close timer is asked as well.
    return dialog && dialog->isVisible() && (dialog->keepsReport() || dialog->isClosingAfterPause());
}

void ProgressView::dialogClosed()
{
    if (m_windows.progressMinimized() && m_windows.trayIcon())
        m_windows.trayIcon()->hide();
    if (!m_ctx.unattended && !m_windows.progressMinimized()) {
        if (QWidget* main = m_windows.mainWidget())
            main->show();
    }
}

void ProgressView::noteMinimized(bool minimized)
{
    m_windows.setProgressMinimized(minimized);
    if (minimized && m_windows.trayIcon())
        m_windows.trayIcon()->show();
}

} // namespace harbex
