/*
 * Reads and writes the per-user settings as text in an INI file. The store reports success or
 * failure only; the two free functions reach it through the context, show a failure in the common
 * error box and carry on.
 */
#include "core/settings/Settings.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"

#include <QSettings>

#include <cerrno>

namespace harbex {

QtSettingsStore::QtSettingsStore(const QString& file)
    : m_settings(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::read(const QString& key, std::optional<QString>* value) const
{
    // Syncing first picks up changes that another process made to the file, and brings the status
    // up to date for the check below. On failure *value is left as it was.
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
    m_settings->setValue(key, value);
    // Without the sync the value would only be in memory, and the status could not tell whether
    // the file was written.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString GetSetting(Context& ctx, const QString& key, const QString& defaultValue)
{
    std::optional<QString> value;
    if (!ctx.settings->read(key, &value)) {
        showErrorBox(ctx, ErrorInfo{EIO, 10, QStringLiteral("The settings file cannot be read"),
                                    QStringLiteral("GetSetting"), ErrorInfo::kModule,
                                    QStringLiteral("MRecentFiles")});
        // A failed read gives empty text and not the default, so the two cases differ for the
        // caller when the default isn't empty.
        return {};
    }
    return value.value_or(defaultValue);
}

void SaveSetting(Context& ctx, const QString& key, const QString& value)
{
    if (!ctx.settings->write(key, value)) {
        showErrorBox(ctx, ErrorInfo{EIO, 10, QStringLiteral("The settings file cannot be written"),
                                    QStringLiteral("SaveSetting"), ErrorInfo::kModule,
                                    QStringLiteral("MRecentFiles")});
    }
}

} // namespace harbex
