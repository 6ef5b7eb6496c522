#pragma once

#include "core/runtime/RunNotice.h"

#include <QDBusConnection>

namespace harbex {

class DesktopLauncher;

// Notices on the desktop: a notification of the desktop's notification
// service (org.freedesktop.Notifications over the session bus), or, where no
// such service answers, a balloon message of an icon in the notification
// area. Clicking the balloon opens the run's log.
class DesktopNotifications : public DesktopNotifier {
public:
    // bus: the session bus (see sessionBus); launcher opens the log from the
    // balloon.
    DesktopNotifications(QDBusConnection bus, DesktopLauncher* launcher);

    bool notify(const RunNotice& notice) override;

    // The notification over the bus; false when no service took it.
    bool sendNotification(const RunNotice& notice);
    // The balloon message; false where the desktop has no notification area.
    // It stays for balloonMs (the program waits for it) or until clicked.
    bool showBalloon(const RunNotice& notice);

    // The session bus when the session has one; a bus that is not connected
    // otherwise (so that no bus is ever started just for a notice).
    static QDBusConnection sessionBus();

    int replyTimeoutMs = 5000;
    int balloonMs = 15000;

private:
    QDBusConnection m_bus;
    DesktopLauncher* m_launcher = nullptr;
};

} // namespace harbex
