#pragma once

#include "core/util/Failure.h"

#include <QString>

namespace harbex {

class UserDialogs;

// "Error N in line L" CR LF description CR LF "in procedure P of K M".
QString errorBoxText(const Failure& failure);

// Shows the common error box (OK button, the product name as title) for a
// failure; nothing for an empty one.
void showFailure(UserDialogs& dialogs, const Failure& failure);

// A plain message box with an OK button and the product name as title.
void showMessage(UserDialogs& dialogs, const QString& text);

// The application title of every message box.
QString productName();

} // namespace harbex
