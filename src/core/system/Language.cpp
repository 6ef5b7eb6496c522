/*
 * Settles at start whether the interface is Arabic, from the stored setting or else by asking the
 * user. A stored text that differs from the setting's fallback and parses as a truth value decides
 * without a dialog; otherwise the answer to a two-language question is saved and returned. The
 * context's dialogs must therefore be set before the choice is made.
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
    // Numbers are read in the C locale whatever the user's own: "0.0" gives false, "-1" true,
    // while "0,5" and an empty text fail and give nullopt.
    const double number = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

bool chooseLanguage(Context& ctx)
{
    const QString stored = settingText(ctx, setting::kLanguage);
    // The fallback text counts as no choice, even if it would parse as a truth value.
    if (stored.compare(setting::kLanguage.fallbackText(), Qt::CaseInsensitive) != 0) {
        if (const std::optional<bool> value = parseTruthValue(stored))
            return *value;
    }
    // Asked before any window exists and before any translation is loaded, so
    // in both languages at once: the Arabic half is written here (as escapes),
    // not in the translation. Each paragraph reads in its own direction.
    MessageBoxRequest question = MessageBoxRequest::yesNo(
        QStringLiteral("The current interface language is English. Do you want to change it to Arabic?")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral(u"\u0627\u0644\u0644\u063a\u0629 \u0627\u0644\u062d\u0627\u0644\u064a\u0629 "
                             u"\u0644\u0644\u0648\u0627\u062c\u0647\u0629 \u0647\u064a "
                             u"\u0627\u0644\u0625\u0646\u062c\u0644\u064a\u0632\u064a\u0629. \u0647\u0644 "
                             u"\u062a\u0631\u064a\u062f \u062a\u063a\u064a\u064a\u0631\u0647\u0627 \u0625\u0644\u0649 "
                             u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629\u061f"),
        MsgAnswer::No);
    question.title = QStringLiteral("Harbex");
    question.rightToLeft = false;
    question.yesText = QStringLiteral(u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629"); // "Arabic", in Arabic
    question.noText = QStringLiteral("English");
    // Any answer but Yes means English and is stored too.
    const bool arabic = ctx.dialogs->message(question) == MsgAnswer::Yes;
    storeLanguage(ctx, arabic);
    return arabic;
}

void storeLanguage(Context& ctx, bool arabic)
{
    // The text written must parse in parseTruthValue and differ from the fallback, or the next
    // start asks again.
    saveSetting(ctx, setting::kLanguage.name(), setting::truthText(arabic));
}

} // namespace harbex
