#include "gui/DesktopNotifications.h"

#include "core/runtime/Interaction.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>

namespace harbex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The launcher's desktop entry, without ".desktop": the service shows the
// notice under the application's own name and icon.
const QString kDesktopEntry = QStringLiteral("org.example.harbex");

enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

// Sends the call and waits for its answer or for the call's time to run out
// (the service may be started by the bus for this call). The answer comes in
// on the bus connection's own thread, so the caller's thread handles no
// events meanwhile. An error message when no answer came.
QDBusMessage callAndWait(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    pending.waitForFinished();
    return pending.reply();
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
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

} // namespace harbex
