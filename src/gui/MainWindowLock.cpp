#include "gui/MainWindowLock.h"

#include "core/runtime/JobRunner.h"
#include "gui/MainWindow.h"
#include "gui/ProgressDialog.h"
#include "gui/WindowSet.h"

namespace harbex {

MainWindowLock::MainWindowLock(WindowSet& windows, JobRunner& jobs) : m_windows(windows), m_jobs(jobs)
{
    connect(&jobs, &JobRunner::started, this, &MainWindowLock::update);
    connect(&jobs, &JobRunner::finished, this, &MainWindowLock::update);
    // The dialog has to exist by now for its closing to release a window kept locked by the
    // report.
    if (m_windows.progressDialog())
        connect(m_windows.progressDialog(), &ProgressDialog::closed, this, &MainWindowLock::update);
}

void MainWindowLock::update()
{
    const ProgressDialog* progress = m_windows.progressDialog();
    const bool reportKept = progress && progress->keepsReport();
    setLocked(m_jobs.isRunning() || reportKept);
}

void MainWindowLock::setLocked(bool locked)
{
    if (!m_windows.mainWindow())
        return;
    m_windows.mainWindow()->setEnabled(!locked);
    m_windows.mainWindow()->setCursor(locked ? Qt::WaitCursor : Qt::ArrowCursor);
    // The busy dialog is a window of the main window's own: it stays usable
    // ("Close" stops the job) while the window behind it is locked.
    if (ProgressDialog* progress = m_windows.progressDialog(); progress && progress->isWindow())
        progress->setEnabled(true);
}

} // namespace harbex
