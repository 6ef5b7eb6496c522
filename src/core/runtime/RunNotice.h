#pragma once

#include "core/runtime/RunStatus.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace harbex {

class UserDialogs;

// A job that runs without a window, as the notice at its end names it.
struct RunJob {
    enum class Kind {
        DefaultList,     // "/B" or "/S": the default list
        List,            // "/B list.hxl"
        OnePath,         // "/B path"
        DeleteTempFiles, // "/D"
    };
    Kind kind = Kind::DefaultList;
    QString subject; // the list or the path
};

// What the user is told when a run without a window failed.
struct RunNotice {
    QString title; // what failed
    QString text;  // how it failed, and where the report of the run is
    QString logPath;
    bool urgent = false; // nothing could be done at all (status 2)
};

// The notice for a run that ended with the status; none when it went
// through. logPath is the run's log, empty when none could be kept.
std::optional<RunNotice> runNotice(const RunJob& job, RunStatus status, const QString& logPath);

// Shows notices on the desktop, outside any window of the program.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows the notice; false when nothing on the desktop could show it.
    virtual bool notify(const RunNotice& notice) = 0;
};

// The end of a run without a window: when it failed, the notice goes to the
// desktop (desktop is null without a desktop session), or, where the desktop
// shows nothing, into a message box (printed on standard error without a
// display).
void announceRunEnd(const RunJob& job, RunStatus status, const QString& logPath, DesktopNotifier* desktop,
                    UserDialogs& dialogs);

} // namespace harbex
