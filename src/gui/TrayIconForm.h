#pragma once

#include "gui/Editions.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <array>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace harbex {

struct Context;
class WindowSet;

// The notification-area form frmTrayIcon: while it is loaded an animated
// icon stands for the program (an unattended run, or a minimized busy
// dialog). A left click brings the windows back, the context request opens
// the menu "Maximize", "Cancel", "Exit". Where the desktop has no
// notification area the form keeps its whole state and only no icon shows.
class TrayIconForm : public QObject {
    Q_OBJECT
public:
    TrayIconForm(Context& ctx, WindowSet& windows, Language language);
    ~TrayIconForm() override;
    TrayIconForm(const TrayIconForm&) = delete;
    TrayIconForm& operator=(const TrayIconForm&) = delete;

    bool isLoaded() const { return m_loaded; }
    // Form_Load: puts the icon up, starts the animation and hides every
    // window of the program. Loading a loaded form does nothing.
    void load();
    // Form_QueryUnload: stops the animation and takes the icon down; in an
    // unattended run this ends the program. Does nothing when not loaded.
    void unload();

    // Clears bBusyMinimized, shows the main window maximized and a loaded
    // busy dialog at normal size; in an interactive run the form unloads.
    void MaximizeApp();

    // The popup menu "prop1" (mnuProp1Maximize, mnuProp1Cancel, mnuProp1Exit).
    QMenu* menu() { return m_menu.get(); }

    // State of the animation, for the notification area and for tests.
    int iFrame() const { return m_iFrame; }
    bool bAnimated() const { return m_bAnimated; }
    QString sTip() const { return m_sTip; }
    int shownPicture() const { return m_shownPicture; } // index into the four pictures
    QIcon currentIcon() const;
    QSystemTrayIcon* trayIcon() const { return m_tray; } // null where no notification area exists
    QTimer* timer() const { return m_timer; }

    // The event handlers.
    void cbAnimated_Click();
    void Timer1_Timer();
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void mnuProp1Maximize_Click();
    void mnuProp1Cancel_Click();
    void mnuProp1Exit_Click();

private:
    void showPicture(int index);
    void hideProgramWindows();

    Context& m_ctx;
    WindowSet& m_windows;
    QString m_lblMsg1; // the tooltip text of this edition

    std::array<QIcon, 4> m_pictures;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_mnuMaximize = nullptr;
    QAction* m_mnuCancel = nullptr;
    QAction* m_mnuExit = nullptr;
    QTimer* m_timer = nullptr;
    QSystemTrayIcon* m_tray = nullptr;

    bool m_loaded = false;
    int m_iFrame = 1;
    bool m_bAnimated = false;
    QString m_sTip;
    int m_shownPicture = 0;
};

} // namespace harbex
