#pragma once

#include "core/runtime/Interaction.h"

#include <QUrl>

namespace harbex {

// Opens targets with the desktop's own service (xdg-open on Linux), through
// QDesktopServices: no shell and no command line is ever built from a path.
class QtDesktopLauncher : public DesktopLauncher {
public:
    FsError openPath(const QString& path) override;
    FsError openWebAddress(const QString& address) override;
};

// The file URL of a path, made from the path's own bytes (every byte that is
// not plain is percent-encoded), so a name that is not UTF-8 opens the file
// it names.
QUrl fileUrlOf(const QString& path);

// Hands path to the desktop (launcher may be null: nothing can open it);
// when nothing opens it, a warning box says which path and why. Whether the
// desktop took it.
bool openOrSayWhy(DesktopLauncher* launcher, UserDialogs& dialogs, const QString& path);

} // namespace harbex
