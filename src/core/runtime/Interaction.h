#pragma once

#include "core/util/FsError.h"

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
    QString title; // empty: the product name
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok; // Yes for a Yes/No question unless set
    MsgIcon icon = MsgIcon::None;
    std::optional<bool> rightToLeft; // unset: from the text's own direction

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

// What a file dialog is asked to do (prepared by fileDialogRequest for its kinds).
struct FileDialogRequest {
    enum class Mode { OpenFiles, OpenFile, SaveFile, ChooseFolder };
    int kind = -1;
    Mode mode = Mode::OpenFile;
    QString title;
    QStringList nameFilters; // "description (pattern)"
    QString startFolder;
    QString fileName;
    QString defaultSuffix; // added to a typed name without a suffix ("hxl")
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

// One step of a long job as the progress report shows it: a title, a
// message and a detail line, logged as the report line
// "title: message - detail".
struct ProgressStep {
    QString title;
    QString message;
    QString detail;
    bool showReport = true; // the running report stays in view
};

// How far the part of a job that knows its total has come: the files and
// bytes a walk found, and those done so far.
struct ProgressCount {
    qint64 files = 0;
    qint64 filesTotal = 0;
    qint64 bytes = 0;
    qint64 bytesTotal = 0;
};

// The progress report of long jobs: the busy dialog (or the tray icon that
// stands in for it), or standard output when there is no display. Jobs run
// on threads of their own and call it from there; every implementation takes
// its calls from any thread, in the order one thread makes them.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // Shows the step's three lines, logs them as one report line and brings
    // the report into view.
    virtual void show(const ProgressStep& step) = 0;
    // Appends one line to the running report and brings it into view.
    virtual void appendLine(const QString& line) = 0;
    // How far the current part of the job has come; a report without a bar
    // has no use for it.
    virtual void count(const ProgressCount& count) { Q_UNUSED(count); }
    // The end of a job: a "Done" line and a full bar, and the report closes
    // unless the user asked to keep it; with pause, only after a reading
    // pause (kReadingPauseSeconds). The job goes on at once either way.
    virtual void finish(bool pause) = 0;
    // The end of a job that did not wholly go through: as finish, but the
    // closing line says what failed instead of "Done".
    virtual void finishWithFailures(bool pause, const QString& closingLine)
    {
        appendLine(closingLine);
        finish(pause);
    }
};

// How long a finished report stays on screen so its last lines can be read.
inline constexpr int kReadingPauseSeconds = 2;

// Hands a file, a folder or a web address to the desktop, which opens it in
// the program it associates with it (the web browser, the file manager, …).
// Returns at once, never goes through a shell; the failure when the target
// is not there or the desktop has no program for it (the caller says so).
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    virtual FsError openPath(const QString& path) = 0;
    virtual FsError openWebAddress(const QString& address) = 0;
};

} // namespace harbex
