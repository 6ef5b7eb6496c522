/*
 * Builds the texts of the program's message boxes and passes them to the user's dialogs as
 * requests. showFailure wraps errorBoxText in a critical box, while showMessage sends plain text.
 */
#include "core/runtime/ErrorBox.h"

#include "core/BuildInfo.h"
#include "core/runtime/Interaction.h"

namespace harbex {

QString errorBoxText(const Failure& failure)
{
    const SiteName where = siteName(failure.site);
    return QStringLiteral("Error ") + QString::number(failure.error.code) + QStringLiteral(" in line ")
        + QString::number(failure.line) + QStringLiteral("\r\n") + failure.error.text + QStringLiteral("\r\n")
        + QStringLiteral("in procedure ") + where.procedure + QStringLiteral(" of ") + where.kind + QLatin1Char(' ')
        + where.module;
}

QString productName()
{
    return QString::fromUtf8(BuildInfo::productName);
}

void showFailure(UserDialogs& dialogs, const Failure& failure)
{
    if (!failure)
        return;
    MessageBoxRequest r = MessageBoxRequest::ok(errorBoxText(failure), MsgIcon::Critical);
    // Taken from the description alone: the full text opens with the English word "Error", which
    // would make an Arabic description count as left to right.
    r.rightToLeft = failure.error.text.isRightToLeft();
    dialogs.message(r);
}

void showMessage(UserDialogs& dialogs, const QString& text)
{
    dialogs.message(MessageBoxRequest::ok(text));
}

} // namespace harbex
