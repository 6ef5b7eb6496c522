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

// The icon that stands for the program in the notification area while no
// window of it is in sight: an unattended run, or a minimized busy dialog.
// It turns through four pictures, one a second, with a tooltip saying that
// Harbex is busy. A left click brings the windows back; the context request
// opens the menu "Maximize", "Cancel", "Exit". Where the desktop has no
// notification area this object keeps its whole state and only no icon shows.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(Context& ctx, WindowSet& windows, Language language);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool isVisible() const { return m_shown; }
    // Puts the icon up, starts the animation and hides every window of the
    // program. Showing a shown icon does nothing.
    void show();
    // Stops the animation and takes the icon down.
    void hide();

    // Clears the minimized state, shows the main window as it was when the
    // icon hid it (never in an unattended run) and the busy dialog at normal
    // size as its job stands now (a job that went through meanwhile leaves
    // nothing to show); in an interactive run the icon goes.
    void restoreWindows();
    // "Cancel": asks the running job to stop; the icon stays.
    void cancelJob();
    // "Exit": ends the program; a running job is asked to stop first, and the
    // program ends (status 1) once it has cleaned up.
    void exitProgram();
    // A left click restores the windows; the context request opens the menu.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    // Every second while animated: shows the next picture.
    void advanceFrame();

    QMenu* menu() { return m_menu.get(); }

    // State of the animation, for the notification area and for tests.
    int nextFrame() const { return m_nextFrame; } // 1..4: the picture the next tick shows
    bool isAnimated() const { return m_animated; }
    QString toolTip() const { return m_toolTip; }
    int shownPicture() const { return m_shownPicture; } // index into the four pictures
    QIcon currentIcon() const;
    QSystemTrayIcon* trayIcon() const { return m_tray; } // null where no notification area exists
    QTimer* timer() const { return m_timer; }

private:
    void startAnimation();
    void showPicture(int index);
    void hideProgramWindows();

    Context& m_ctx;
    WindowSet& m_windows;

    std::array<QIcon, 4> m_pictures;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_maximize = nullptr;
    QAction* m_cancel = nullptr;
    QAction* m_exit = nullptr;
    QTimer* m_timer = nullptr;
    QSystemTrayIcon* m_tray = nullptr;

    Qt::WindowStates m_mainState = Qt::WindowMaximized; // the main window's, when the icon hid it
    bool m_shown = false;
    int m_nextFrame = 1;
    bool m_animated = false;
    QString m_toolTip;
    int m_shownPicture = 0;
};

} // namespace harbex
