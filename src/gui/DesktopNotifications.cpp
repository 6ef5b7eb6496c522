#include "gui/DesktopNotifications.h"

#include "core/runtime/Interaction.h"
#include "gui/TrayFrames.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

namespace harbex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The launcher's desktop entry, without ".desktop": the service shows the
// notice under the application's own name and icon.
const QString kDesktopEntry = QStringLiteral("org.example.harbex");

enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

// Sends the call and handles events until it is answered or its time is up
// (the service may be started by the bus for this call). An invalid or error
// message when no answer came.
QDBusMessage callAndWait(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit); // should the bus never answer
        if (!pending.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return pending.isFinished() ? pending.reply() : QDBusMessage();
}

QIcon applicationIcon()
{
    const QIcon installed = QIcon::fromTheme(QStringLiteral("harbex"));
    return installed.isNull() ? QIcon(trayFrames()[0]) : installed;
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, DesktopLauncher* launcher)
    : m_bus(std::move(bus)),
      m_launcher(launcher)
{
}

QDBusConnection DesktopNotifications::sessionBus()
{
    // Without an address the bus library would start a bus of its own for
    // the X display; a session that has a bus says where it is.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"))))
        return QDBusConnection::sessionBus();
    return QDBusConnection(QStringLiteral("harbex-no-session-bus"));
}

bool DesktopNotifications::notify(const RunNotice& notice)
{
    return sendNotification(notice) || showBalloon(notice);
}

bool DesktopNotifications::sendNotification(const RunNotice& notice)
{
    if (!m_bus.isConnected())
        return false;
    const QDBusMessage capabilities =
        callAndWait(m_bus, QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities")),
                    replyTimeoutMs);
    if (capabilities.type() != QDBusMessage::ReplyMessage)
        return false; // no notification service on this bus
    // A service that reads the body as markup would take "<" and "&" of a
    // path for markup.
    const bool markup = capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    const QString body = markup ? notice.text.toHtmlEscaped() : notice.text;

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(uchar(notice.urgent ? Urgency::Critical : Urgency::Normal)));
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << QCoreApplication::translate("DesktopNotifications", "Harbex") // the application's name
         << uint(0)                                                       // a new notification
         << QStringLiteral("harbex")                                      // the application's icon
         << notice.title << body << QStringList()                         // no actions: the program ends
         << hints << int(-1);                                             // shown as long as the service shows notices
    return callAndWait(m_bus, call, replyTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool DesktopNotifications::showBalloon(const RunNotice& notice)
{
    // A run without a display has no windowing platform to ask for a tray.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    QSystemTrayIcon icon(applicationIcon());
    icon.setToolTip(notice.title);
    icon.show();
    QEventLoop loop;
    QObject::connect(&icon, &QSystemTrayIcon::messageClicked, &loop, [&] {
        if (m_launcher && !notice.logPath.isEmpty())
            m_launcher->openPath(notice.logPath);
        loop.quit();
    });
    icon.showMessage(notice.title, notice.text, QSystemTrayIcon::Warning, balloonMs);
    QTimer::singleShot(balloonMs, &loop, &QEventLoop::quit);
    loop.exec();
    icon.hide();
    return true;
}

} // namespace harbex
