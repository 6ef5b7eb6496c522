#include "gui/MainWindowLock.h"

#include "gui/MainWindow.h"
#include "gui/ProgressDialog.h"
#include "gui/WindowSet.h"

namespace harbex {

void MainWindowLock::setBusy(bool busy)
{
    ProgressDialog* progress = m_windows.progressDialog();
    if (progress && progress->isVisible() && progress->keepReportTicked())
        return;
    if (!m_windows.mainWindow())
        return;
    m_windows.mainWindow()->setEnabled(!busy);
    m_windows.mainWindow()->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

} // namespace harbex
