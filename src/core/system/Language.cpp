#include "core/system/Language.h"

#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/Settings.h"

namespace harbex {

namespace {

const QString kArabicKey = QStringLiteral("Arabic");
const QString kNotChosen = QStringLiteral("N/A");

} // namespace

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

bool AskLanguage(Context& ctx)
{
    const QString stored = GetSetting(ctx, kArabicKey, kNotChosen);
    if (stored.compare(kNotChosen, Qt::CaseInsensitive) != 0) {
        if (const std::optional<bool> value = parseTruthValue(stored))
            return *value;
    }
    MessageBoxRequest question = MessageBoxRequest::yesNo(
        QStringLiteral("The current interface language is English. Do you want to change it to Arabic?"),
        MsgAnswer::No);
    question.title = QStringLiteral("Harbex");
    question.rightToLeft = false;
    const bool arabic = ctx.dialogs->message(question) == MsgAnswer::Yes;
    SaveSetting(ctx, kArabicKey, truthText(arabic));
    return arabic;
}

bool ChooseLanguage(Context& ctx)
{
    ctx.app->bArabic = AskLanguage(ctx);
    return ctx.app->bArabic;
}

void SetLanguage(Context& ctx, bool bArabic)
{
    SaveSetting(ctx, kArabicKey, truthText(bArabic));
    ctx.app->bArabic = bArabic;
}

} // namespace harbex
