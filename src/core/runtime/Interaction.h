#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace harbex {

// The small interfaces through which the core reaches the user. The windows
// implement them; runs without a display print instead; tests answer them.

enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };
enum class MsgIcon { None, Information, Warning, Critical, Question };

struct MessageBoxRequest {
    QString text;
    QString title;                       // empty: the product name
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok; // Yes for a Yes/No question unless set
    MsgIcon icon = MsgIcon::None;
    std::optional<bool> rightToLeft;     // unset: from the text's own direction

    static MessageBoxRequest ok(QString text, MsgIcon icon = MsgIcon::None)
    {
        MessageBoxRequest r;
        r.text = std::move(text);
        r.icon = icon;
        return r;
    }
    static MessageBoxRequest yesNo(QString text, MsgAnswer defaultAnswer = MsgAnswer::Yes)
    {
        MessageBoxRequest r;
        r.text = std::move(text);
        r.buttons = MsgButtons::YesNo;
        r.defaultAnswer = defaultAnswer;
        r.icon = MsgIcon::Question;
        return r;
    }
    bool isRightToLeft() const { return rightToLeft.value_or(text.isRightToLeft()); }
};

// What a file dialog is asked to do (prepared by Filter for its kinds).
struct FileDialogRequest {
    enum class Mode { OpenFiles, OpenFile, SaveFile, ChooseFolder };
    int kind = -1;
    Mode mode = Mode::OpenFile;
    QString title;
    QStringList nameFilters; // "description (pattern)"
    QString startFolder;
    QString fileName;
    bool confirmOverwrite = false;
};

struct FileDialogResult {
    bool accepted = false; // false: cancelled, reported as a failure to the caller
    QStringList paths;     // the chosen files, or the chosen folder
    QString folder;        // the folder the dialog was in
    QString typedText;     // what the user typed (a pattern, for instance)
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual MsgAnswer message(const MessageBoxRequest& request) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
};

// Ends the program at once with the given status. Tests replace it with one
// that throws, so that the code after the call is never reached.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    [[noreturn]] virtual void exitNow(int status) = 0;
};

// Gives the message loop a turn during long work.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

// The progress report of long jobs (the busy dialog, or standard output when
// there is no display).
class BusyReport {
public:
    virtual ~BusyReport() = default;
    virtual void Msg(const QString& sTitle, const QString& sMsg, const QString& sSubMsg, bool bWait,
                     bool bUnload, bool bShowReport) = 0;
    virtual void Report(const QString& sLine, bool bWait) = 0;
    virtual void BusyHide(bool bWait) = 0;
    virtual void Wait(int iSeconds) = 0;
};

// Locks and unlocks the main window around long work.
class WindowLock {
public:
    virtual ~WindowLock() = default;
    virtual void Ready(bool bEnabled) = 0;
};

// The main window's destination drive box, as the list loader uses it.
class DestinationDrives {
public:
    virtual ~DestinationDrives() = default;
    // Selects the drive entry that holds the given destination, running the
    // box's own handling, if the box offers such a drive.
    virtual void selectDriveOf(const QString& sBackupTo) = 0;
    // Shows the copies count in the scroll bar and label; false when the bar
    // refuses the number.
    virtual bool showCopies(int iCopies) = 0;
};

} // namespace harbex
