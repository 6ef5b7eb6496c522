#pragma once

#include "core/runtime/AppFolders.h"

#include <QStringList>

#include <functional>

namespace harbex {

struct AppValues;
class FileSystem;
class UserDialogs;
class ProgramExit;
class EventPump;
class BusyReport;
class WindowLock;
class DestinationDrives;
class SettingsStore;

// Everything the core needs from its surroundings: the application-wide
// values and the services behind the small interfaces. The entry point fills
// it once; tests fill it with fakes. Pointers, because the windows that
// implement some of the interfaces are created after the context.
struct Context {
    AppValues* app = nullptr;
    AppFolders folders;
    FileSystem* fs = nullptr;
    UserDialogs* dialogs = nullptr;
    ProgramExit* exit = nullptr;
    EventPump* events = nullptr;
    BusyReport* busy = nullptr;
    WindowLock* lock = nullptr;
    SettingsStore* settings = nullptr;
    DestinationDrives* drives = nullptr; // null: no main window
    bool headless = false; // no display: message boxes and report lines are printed
    // Shows the state of the autostart entry in the main window's menu tick;
    // empty while there is no main window.
    std::function<void(bool)> autostartCheckMark;
    // Shows the captions of the recent-list menu entries 1-3 ("" hides one).
    std::function<void(const QStringList&)> recentFilesMenu;
};

} // namespace harbex
