#pragma once

#include "core/util/FsError.h"

#include <QString>

namespace harbex {

struct Context;

// One failure as the common error box shows it.
struct ErrorInfo {
    int number = 0;        // Harbex's own number (1000, 1004, 4000, 4008) or errno
    int line = 0;          // the step of the procedure: 10, 20, ...
    QString description;
    QString procedure;
    QString kind;          // "Module", "Form" or "Class Module"
    QString module;

    static inline const QString kModule = QStringLiteral("Module");
    static inline const QString kForm = QStringLiteral("Form");
    static inline const QString kClass = QStringLiteral("Class Module");

    static ErrorInfo fromFs(const FsError& e, int line, QString procedure, QString kind, QString module)
    {
        return ErrorInfo{e.code, line, e.text, std::move(procedure), std::move(kind), std::move(module)};
    }
};

// "Error N in line L" CR LF description CR LF "in procedure P of K M".
QString errorBoxText(const ErrorInfo& info);

// Shows the common error box: OK button, the product name as title.
void showErrorBox(Context& ctx, const ErrorInfo& info);

// A plain message box with an OK button and the product name as title.
void showMessage(Context& ctx, const QString& text);

// The application title of every message box.
QString productName();

} // namespace harbex
