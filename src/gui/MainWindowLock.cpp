#include "gui/MainWindowLock.h"

#include "gui/BusyDialog.h"
#include "gui/WindowSet.h"
#include "gui/MainWindow.h"

namespace harbex {

void MainWindowLock::Ready(bool bEnabled)
{
    BusyDialogForm* busy = m_windows.frmBusyDialog;
    if (busy && busy->isVisible() && busy->dontHideTicked())
        return;
    if (!m_windows.frmMain)
        return;
    m_windows.frmMain->setEnabled(bEnabled);
    m_windows.frmMain->setCursor(bEnabled ? Qt::ArrowCursor : Qt::WaitCursor);
}

} // namespace harbex
