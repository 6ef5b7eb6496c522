#pragma once

// For window tests: the window set of one run in one edition, the job runner
// and the windows' report with the progress view over it, the main window's
// lock, and a recorder in place of the program's end.

#include "TestContext.h"

#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLock.h"
#include "gui/ProgressView.h"
#include "gui/WindowSet.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harbex::test {

struct WindowHarness {
    explicit WindowHarness(Language language = Language::English, bool unattended = false) : edition(language)
    {
        t.ctx.unattended = unattended;
        windows.create(t.ctx, language);
        windows.closeAll = [this] { ++closeAllCalls; };
        windows.setProgressReport(report.get());
        view = std::make_unique<ProgressView>(t.ctx, windows, *report, jobs);
        lock = std::make_unique<MainWindowLock>(windows, jobs);
        QObject::connect(&jobs, &JobRunner::started,
                         [this] { lockedAtStart.append(windows.mainWindow() && !windows.mainWindow()->isEnabled()); });
    }

    // Whether the windows are the Arabic edition's.
    bool arabic() const { return edition == Language::Arabic; }

    // Lets the job that was started run to its end, its continuation
    // included, handling the events of this thread meanwhile (the report's
    // signals, a question the job asks).
    void waitForJob()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !jobs.isRunning(); }, 60000)) << "the job did not end";
    }

    // Whether the main window was locked as each job started.
    Language edition;
    QList<bool> lockedAtStart;
    TestContext t;
    JobRunner jobs;
    std::unique_ptr<QueuedReport> report = std::make_unique<QueuedReport>();
    WindowSet windows{jobs};
    std::unique_ptr<ProgressView> view;
    std::unique_ptr<MainWindowLock> lock;
    int closeAllCalls = 0;
};

} // namespace harbex::test
