#pragma once

#include "core/runtime/Interaction.h"

class QObject;

namespace harbex {

class CancelRequest;

// The dialogs as a job sees them from its own thread: each message box and
// file dialog is handed to the interface thread (a queued call to an object
// that lives there), and the job waits for the answer. Called on the
// interface thread itself, the dialogs are shown at once.
//
// A job waits for its answer as long as it takes, unless the program ends
// meanwhile (the cancel request's final causes): then no one is left to
// answer, and the job gets the cautious answer at once (No to a question,
// a cancelled file dialog), so it can stop and clean up.
class QueuedDialogs : public UserDialogs {
public:
    // dialogs: the boxes on screen (or printed), called on the interface
    // thread only; home: an object of the interface thread.
    QueuedDialogs(UserDialogs& dialogs, QObject& home, const CancelRequest& cancel);

    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;

private:
    UserDialogs& m_dialogs;
    QObject& m_home;
    const CancelRequest& m_cancel;
};

} // namespace harbex
