#pragma once

#include "core/settings/SettingKeys.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace harbex {

struct Context;

// The per-user settings: text values under a key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Sets *value to the stored text, or to nullopt when the key is missing.
    // false when the store cannot be read.
    virtual bool read(const QString& key, std::optional<QString>* value) const = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
};

// QSettings in its native Unix form: $XDG_CONFIG_HOME/<company>/harbex.conf.
// The settings file through QSettings. Jobs read settings from their own
// threads, so every call holds the store's mutex.
class QtSettingsStore : public SettingsStore {
public:
    explicit QtSettingsStore(const QString& file);
    ~QtSettingsStore() override;
    bool read(const QString& key, std::optional<QString>* value) const override;
    bool write(const QString& key, const QString& value) override;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

// The stored text, or the fallback when the key is missing. A store that
// cannot be read is shown in the common error box, and the text is empty.
QString settingText(Context& ctx, const QString& key, const QString& fallback);
inline QString settingText(Context& ctx, const setting::Text& s)
{
    return settingText(ctx, s.name(), s.fallbackText());
}
// The stored number, rounded as the list file's copies count is; the
// fallback when the key is missing or holds no number.
int settingNumber(Context& ctx, const setting::Number& s);
// The stored truth value ("-1" or any other number but 0 is true, "0" false;
// "true" and "false" are read too); the fallback when the key is missing or
// holds neither.
bool settingTruth(Context& ctx, const setting::Truth& s);

// Stores the text; a store that cannot be written is shown in the common
// error box, and false is returned.
bool saveSetting(Context& ctx, const QString& key, const QString& value);
inline bool saveSetting(Context& ctx, const setting::Truth& s, bool value)
{
    return saveSetting(ctx, s.name(), setting::truthText(value));
}

} // namespace harbex
