/*
 * Stores settings as text in an INI file and turns that text into numbers and truth values. The
 * typed readers go through the text reader, which shows a failed read and returns empty text;
 * since that is no number, they end at the fallback of the key. The store holds its mutex for a
 * whole read or write, so threads that share it take turns.
 */
#include "core/settings/SettingsStore.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"

#include <QCoreApplication>
#include <QSettings>

#include <cerrno>
#include <cmath>

namespace harbex {

QtSettingsStore::QtSettingsStore(const QString& file)
    : m_settings(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::read(const QString& key, std::optional<QString>* value) const
{
    // Held over sync, status and look-up together, so that the status belongs to this read and not
    // to another thread's.
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return false;
    const QVariant v = m_settings->value(key);
    if (v.isValid())
        *value = v.toString();
    else
        value->reset();
    return true;
}

bool QtSettingsStore::write(const QString& key, const QString& value)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_settings->setValue(key, value);
    // Writes the file now, so that the status below covers this value.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString settingText(Context& ctx, const QString& key, const QString& fallback)
{
    std::optional<QString> value;
    if (!ctx.settings->read(key, &value)) {
        showFailure(*ctx.dialogs,
                    Failure::at(ErrorSite::SettingRead, 10,
                                FsError::make(
                                    EIO, QCoreApplication::translate("Settings", "The settings file cannot be read"))));
        return {};
    }
    return value.value_or(fallback);
}

int settingNumber(Context& ctx, const setting::Number& s)
{
    bool ok = false;
    // The fallback goes in as text and is parsed like a stored value, so a missing key needs no
    // case of its own.
    const double number = settingText(ctx, s.name(), QString::number(s.fallback)).trimmed().toDouble(&ok);
    // The limit is checked before rounding, which also keeps the conversion to int in range:
    // "40000", "inf" and "abc" all give the fallback.
    if (!ok || !std::isfinite(number) || std::fabs(number) > 32767)
        return s.fallback;
    // Rounds by the current mode, by default halves to the even number: "2.5" gives 2 and "3.5"
    // gives 4.
    return int(std::nearbyint(number));
}

bool settingTruth(Context& ctx, const setting::Truth& s)
{
    const QString text = settingText(ctx, s.name(), setting::truthText(s.fallback)).trimmed();
    // The words are accepted besides numbers, in any case. Otherwise any finite number but 0 is
    // true, so "-1" and "1" both count, and unreadable text gives the fallback.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return s.fallback;
    return number != 0;
}

bool saveSetting(Context& ctx, const QString& key, const QString& value)
{
    if (!ctx.settings->write(key, value)) {
        showFailure(
            *ctx.dialogs,
            Failure::at(
                ErrorSite::SettingWrite, 10,
                FsError::make(EIO, QCoreApplication::translate("Settings", "The settings file cannot be written"))));
        return false;
    }
    return true;
}

} // namespace harbex
