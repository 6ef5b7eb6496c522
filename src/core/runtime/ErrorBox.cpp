#include "core/runtime/ErrorBox.h"

#include "core/BuildInfo.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"

namespace harbex {

QString errorBoxText(const ErrorInfo& info)
{
    return QStringLiteral("Error ") + QString::number(info.number) + QStringLiteral(" in line ")
        + QString::number(info.line) + QStringLiteral("\r\n") + info.description + QStringLiteral("\r\n")
        + QStringLiteral("in procedure ") + info.procedure + QStringLiteral(" of ") + info.kind
        + QLatin1Char(' ') + info.module;
}

QString productName()
{
    return QString::fromUtf8(BuildInfo::productName);
}

void showErrorBox(Context& ctx, const ErrorInfo& info)
{
    MessageBoxRequest r = MessageBoxRequest::ok(errorBoxText(info), MsgIcon::Critical);
    r.rightToLeft = info.description.isRightToLeft();
    ctx.dialogs->message(r);
}

void showMessage(Context& ctx, const QString& text)
{
    ctx.dialogs->message(MessageBoxRequest::ok(text));
}

} // namespace harbex
