/*
 * Settles whether the interface is in Arabic, from the stored setting or else by asking the user.
 * chooseLanguage reads the setting and lets parseTruthValue judge it; when that gives no answer it
 * shows the question and hands the reply to storeLanguage.
 */
#include "core/system/Language.h"

#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"

#include <QCoreApplication>

namespace harbex {

std::optional<bool> parseTruthValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

bool chooseLanguage(Context& ctx)
{
    const QString stored = settingText(ctx, setting::kLanguage);
    // A setting equal to its fallback text counts as not chosen yet, so it is not parsed and leads
    // straight to the question. Closing the question without Yes means English.
    if (stored.compare(setting::kLanguage.fallbackText(), Qt::CaseInsensitive) != 0) {
        if (const std::optional<bool> value = parseTruthValue(stored))
            return *value;
    }
    // Asked before any window exists, in English whatever the answer.
    MessageBoxRequest question = MessageBoxRequest::yesNo(
        QCoreApplication::translate("Language",
                                    "The current interface language is English. Do you want to change it to Arabic?"),
        MsgAnswer::No);
    question.title = QStringLiteral("Harbex");
    question.rightToLeft = false;
    const bool arabic = ctx.dialogs->message(question) == MsgAnswer::Yes;
    storeLanguage(ctx, arabic);
    return arabic;
}

void storeLanguage(Context& ctx, bool arabic)
{
    saveSetting(ctx, setting::kLanguage.name(), setting::truthText(arabic));
}

} // namespace harbex
