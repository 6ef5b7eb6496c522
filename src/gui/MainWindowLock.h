#pragma once

#include "core/runtime/Interaction.h"

namespace harbex {

class WindowSet;

// Locks the main window (disabled, hourglass) around long work and unlocks it
// again, except while the busy dialog is kept open with its report ("Don't
// close report when finished"): the window stays locked until that dialog is
// closed.
class MainWindowLock : public WindowLock {
public:
    explicit MainWindowLock(WindowSet& windows) : m_windows(windows) {}
    void setBusy(bool busy) override;

private:
    WindowSet& m_windows;
};

} // namespace harbex
