#pragma once

// The main window's part of the Tools menu (the schedules of the default
// list, "Verify backups"), its "Exclusions…" and the alert of an old backup
// when it opens: what the window keeps for them.

#include "core/system/Schedule.h"
#include "gui/BackgroundWork.h"
#include "gui/MainWindow.h"

#include <QActionGroup>

#include <array>
#include <memory>

namespace harbex {

struct MainWindow::Tools {
    DesktopServices given; // by the caller; unset ones are the program's own
    SystemctlManager systemManager;
    std::unique_ptr<DesktopNotifier> systemDesktop;

    // Tools > Back up: Off, at logon, every hour, every day, every week (in
    // the order of Frequency), then the destination's arrival.
    QActionGroup* scheduleGroup = nullptr;
    std::array<QAction*, 5> scheduleActions{};
    QAction* arrivalAction = nullptr;
    QAction* verifyAction = nullptr;
    QAction* exclusionsAction = nullptr;

    // Last, so that it is the first to go: it stops its pieces and waits for
    // them while the services they read are still there.
    BackgroundWork background;

    Tools();
    ~Tools();
    QDateTime now() const { return given.now ? given.now() : QDateTime::currentDateTimeUtc(); }
    ServiceManager& manager() { return given.manager ? *given.manager : systemManager; }
    DesktopNotifier* desktop();
};

} // namespace harbex
