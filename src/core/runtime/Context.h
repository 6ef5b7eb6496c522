#pragma once

#include "core/runtime/AppFolders.h"

namespace harbex {

class FileSystem;
class UserDialogs;
class EventPump;
class WindowLock;
class DesktopLauncher;
class SettingsStore;

// The services the core works with, filled once by the program's entry (and
// by tests with fakes): the file system, the user's dialogs, the message
// loop, the settings, the desktop, and the main window's lock where there is
// a main window. Jobs take their own inputs (the job, the progress report,
// the cancel request) on top of these. The core hands its results back as
// values; it never reaches into a window.
struct Context {
    AppFolders folders;
    FileSystem* fs = nullptr;
    UserDialogs* dialogs = nullptr;
    EventPump* events = nullptr;
    SettingsStore* settings = nullptr;
    DesktopLauncher* launcher = nullptr;
    WindowLock* lock = nullptr; // null: no main window
    bool headless = false;      // no display: message boxes and report lines are printed
    bool unattended = false;    // started with /B, /S, /R or /D
};

} // namespace harbex
