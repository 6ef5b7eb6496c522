#pragma once

#include <QObject>

namespace harbex {

class JobRunner;
class WindowSet;

// Locks the main window (disabled, busy pointer) while a job runs: from the
// moment it starts until it has ended and its continuation has run. The
// window stays locked after the job while the busy dialog keeps its report
// open ("Don't close report when finished", or the report of a job that
// failed), until that dialog is closed.
class MainWindowLock : public QObject {
    Q_OBJECT

public:
    MainWindowLock(WindowSet& windows, JobRunner& jobs);

    // Locks or unlocks the window as the job and the busy dialog stand now.
    void update();

private:
    void setLocked(bool locked);

    WindowSet& m_windows;
    JobRunner& m_jobs;
};

} // namespace harbex
