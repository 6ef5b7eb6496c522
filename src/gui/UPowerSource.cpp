/*
 * Asks UPower over the system bus whether the machine runs on battery, waiting up to
 * replyTimeoutMs for the reply. A missing connection, an error reply or an unexpected type gives
 * nullopt, which keeps "unknown" apart from false.
 */
#include "gui/UPowerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace harbex {

std::optional<bool> UPowerSource::onBattery()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.UPower") << QStringLiteral("OnBattery");
    const QDBusMessage reply = bus.call(call, QDBus::Block, replyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps its result in a D-Bus variant, so the value is unwrapped before its
    // type is tested.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace harbex
