#pragma once

#include "core/runtime/AppFolders.h"

#include <QStringList>

#include <functional>

namespace harbex {

class FileSystem;
class UserDialogs;
class DestinationDrives;
class DesktopLauncher;
class SettingsStore;

// The services the core works with, filled once by the program's entry (and
// by tests with fakes): the file system, the user's dialogs, the settings,
// and the main window's drive box where there is a main window. Jobs take
// their own inputs (the job, the progress report, the cancel request) on top
// of these. Jobs run on threads of their own, so every service here takes
// calls from any thread (the dialogs hand theirs to the interface thread).
struct Context {
    AppFolders folders;
    FileSystem* fs = nullptr;
    UserDialogs* dialogs = nullptr;
    SettingsStore* settings = nullptr;
    DesktopLauncher* launcher = nullptr;
    DestinationDrives* drives = nullptr; // null: no main window
    bool headless = false;               // no display: message boxes and report lines are printed
    bool unattended = false;             // started with /B, /S, /R or /D
    // Shows the state of the autostart entry in the main window's menu tick;
    // empty while there is no main window.
    std::function<void(bool)> autostartCheckMark;
    // Shows the captions of the recent-list menu entries 1-3 ("" hides one).
    std::function<void(const QStringList&)> recentFilesMenu;
};

} // namespace harbex
