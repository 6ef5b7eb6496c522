#include "core/runtime/ErrorBox.h"

#include "core/BuildInfo.h"
#include "core/runtime/Interaction.h"
#include "core/util/ShownText.h"

#include <QCoreApplication>

namespace harbex {

QString errorBoxText(const Failure& failure)
{
    const SiteName where = siteName(failure.site);
    static_cast<void>(QT_TRANSLATE_NOOP("ErrorBox", "Module"));
    static_cast<void>(QT_TRANSLATE_NOOP("ErrorBox", "Form"));
    static_cast<void>(QT_TRANSLATE_NOOP("ErrorBox", "Class Module"));
    const QString kind = QCoreApplication::translate("ErrorBox", where.kind.toUtf8().constData());
    // The procedure and module names are the program's own identifiers: they
    // read left to right in either edition.
    return QCoreApplication::translate("ErrorBox", "Error %1 in line %2\r\n%3\r\nin procedure %4 of %5 %6")
        .arg(QString::number(failure.error.code), QString::number(failure.line), failure.error.text,
             shownPath(where.procedure), kind, shownPath(where.module));
}

QString productName()
{
    // The English edition's name is the build's; the Arabic edition's name is
    // its translation ("Harbex" is the name lupdate sees).
    static_cast<void>(QT_TRANSLATE_NOOP("Product", "Harbex"));
    const QByteArray name(BuildInfo::productName);
    return QCoreApplication::translate("Product", name.constData());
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
