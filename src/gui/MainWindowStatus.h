#pragma once

// The main window's runs with their log and the end that the status line
// shows (MainWindowStatus.cpp): what a job of the window takes with it.

#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/RunLog.h"
#include "gui/MainWindow.h"

#include <memory>

namespace harbex {

// A progress report that hands everything on and keeps how the job's
// report ended, for the status line.
class MainWindow::EndKept : public ProgressReport {
public:
    ProgressReport* next = nullptr;
    QString closingLine;
    bool failed = false;
    bool ended = false;

    void show(const ProgressStep& step) override { next->show(step); }
    void appendLine(const QString& line) override { next->appendLine(line); }
    void count(const ProgressCount& count) override { next->count(count); }
    void finish(bool pause) override
    {
        note(QString(), false);
        next->finish(pause);
    }
    void finishWithFailures(bool pause, const QString& line) override
    {
        note(line, true);
        next->finishWithFailures(pause, line);
    }

private:
    void note(const QString& line, bool withFailures)
    {
        closingLine = line;
        failed = withFailures;
        ended = true;
    }
};

// One run from the window with its log: the job reports through it and asks
// through its context, so its report lines and its message boxes go into
// the log as those of a run from the command line do.
struct MainWindow::LoggedRun {
    Context ctx;
    std::unique_ptr<RunLog> log;
    std::unique_ptr<LoggedReport> loggedReport;
    std::unique_ptr<LoggedDialogs> loggedDialogs;
    EndKept end;
    QString unlogged; // why there is no log, said as the job's first line

    ProgressReport& report() { return end; }
};

} // namespace harbex
