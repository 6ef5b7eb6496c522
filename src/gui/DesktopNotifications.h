#pragma once

#include "core/runtime/RunNotice.h"

#include <QDBusConnection>

namespace harbex {

// Notices on the desktop: a notification of the desktop's notification
// service (org.freedesktop.Notifications over the session bus). Where no such
// service answers, notify() says so and the caller shows the notice its own
// way (a message box, or standard error without a display).
class DesktopNotifications : public DesktopNotifier {
public:
    // bus: the session bus (see sessionBus).
    explicit DesktopNotifications(QDBusConnection bus);

    // False when no service took the notice. The call blocks the calling
    // thread until the service answers or replyTimeoutMs have passed.
    bool notify(const RunNotice& notice) override;

    // The session bus when the session has one; a bus that is not connected
    // otherwise (so that no bus is ever started just for a notice).
    static QDBusConnection sessionBus();

    int replyTimeoutMs = 5000;

private:
    QDBusConnection m_bus;
};

} // namespace harbex
