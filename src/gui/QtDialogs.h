#pragma once

#include "core/runtime/Interaction.h"

#include <functional>

class QWidget;

namespace harbex {

// Message boxes and file dialogs on screen.
class QtDialogs : public UserDialogs {
public:
    // parent: the window the boxes belong to (may return null).
    explicit QtDialogs(std::function<QWidget*()> parent);
    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;

private:
    std::function<QWidget*()> m_parent;
};

// Without a display: every message box is printed to standard error with its
// title and takes its default button at once; a file dialog is cancelled.
class PrintedDialogs : public UserDialogs {
public:
    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
};

// The text of a message box as it is printed: title, then the text, its CR LF
// line ends as plain line ends.
QByteArray printedMessage(const MessageBoxRequest& request);

} // namespace harbex
