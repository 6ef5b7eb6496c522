#pragma once

#include "core/runtime/AppFolders.h"

namespace harbex {

class FileSystem;
class UserDialogs;
class DesktopLauncher;
class SettingsStore;

// The services the core works with, filled once by the program's entry (and
// by tests with fakes): the file system, the user's dialogs, the settings and
// the desktop. Jobs take their own inputs (the job, the progress report, the
// cancel request) on top of these. Jobs run on threads of their own, so every
// service here takes calls from any thread (the dialogs hand theirs to the
// interface thread). The core hands its results back as values; it never
// reaches into a window.
struct Context {
    AppFolders folders;
    FileSystem* fs = nullptr;
    UserDialogs* dialogs = nullptr;
    SettingsStore* settings = nullptr;
    DesktopLauncher* launcher = nullptr;
    bool headless = false;   // no display: message boxes and report lines are printed
    bool unattended = false; // started with /B, /S, /R or /D
};

} // namespace harbex
