#include "gui/WindowSet.h"

#include "gui/BusyDialog.h"
#include "gui/TrayIconForm.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"

#include <QComboBox>

namespace harbex {

WindowSet::WindowSet() = default;
WindowSet::~WindowSet() = default;

QWidget* WindowSet::mainWidget() const
{
    return frmMain;
}

void CreateForms(Context& ctx, WindowSet& windows)
{
    const bool replacesMain = windows.m_main != nullptr;
    if (replacesMain)
        windows.m_main->hide();
    windows.language = ctx.app->bArabic ? Language::Arabic : Language::English;
    windows.m_about.reset();
    windows.m_tray.reset();
    windows.m_busy.reset();
    windows.m_main.reset();
    windows.m_main = std::make_unique<MainWindow>(ctx, windows, windows.language);
    windows.m_busy = std::make_unique<BusyDialogForm>(ctx, windows, windows.language);
    windows.m_tray = std::make_unique<TrayIconForm>(ctx, windows, windows.language);
    windows.m_about = std::make_unique<AboutBox>(ctx, windows.language);
    windows.frmMain = windows.m_main.get();
    windows.frmBusyDialog = windows.m_busy.get();
    windows.frmTrayIcon = windows.m_tray.get();
    windows.frmAbout = windows.m_about.get();
    if (replacesMain)
        windows.m_main->show();
}

bool ComboSelect(QComboBox& combo, const QString& text, bool mustFind)
{
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) != text)
            continue;
        // Selecting from code runs the box's handling (connected to
        // activated), as a click by the user would.
        combo.setCurrentIndex(i);
        emit combo.activated(i);
        break;
    }
    return !mustFind || combo.currentText() == text;
}

} // namespace harbex
