#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace harbex {

struct Context;

// The per-user settings: text values under a key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Sets *value to the stored text, or to nullopt when the key is missing.
    // false when the store cannot be read (the caller shows the failure).
    virtual bool read(const QString& key, std::optional<QString>* value) const = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
};

// QSettings in its native Unix form: $XDG_CONFIG_HOME/<company>/harbex.conf.
class QtSettingsStore : public SettingsStore {
public:
    explicit QtSettingsStore(const QString& file);
    ~QtSettingsStore() override;
    bool read(const QString& key, std::optional<QString>* value) const override;
    bool write(const QString& key, const QString& value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// The stored text, or the default when the key is missing; empty text after a
// failure, which is shown in the common error box.
QString GetSetting(Context& ctx, const QString& key, const QString& defaultValue);
void SaveSetting(Context& ctx, const QString& key, const QString& value);

// Truth values stored as text.
inline QString truthText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace harbex
