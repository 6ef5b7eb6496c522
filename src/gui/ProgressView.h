#pragma once

#include "core/runtime/Interaction.h"

#include <QtGlobal>

#include <memory>

namespace harbex {

struct Context;
class WindowSet;
class ProgressDialog;

// How a pause lets time pass while the windows' events are handled. The
// program waits on a clock that never goes back; tests step one of their own.
class PauseClock {
public:
    virtual ~PauseClock() = default;
    virtual void start() = 0;
    virtual qint64 elapsedMs() const = 0;
    // Handles the events that arrive for up to ms milliseconds.
    virtual void handleEventsFor(qint64 ms) = 0;
};

// The monotonic clock and the event loop.
std::unique_ptr<PauseClock> steadyPauseClock();

// The progress report of long jobs over the busy dialog and, while the run
// is unattended or the dialog is minimized, the tray icon that stands for it
// (the report then still builds up in the hidden dialog). Without a display
// every report line goes to standard output instead, and no window is made:
// there is nothing that could show it.
class ProgressView : public ProgressReport {
public:
    ProgressView(Context& ctx, WindowSet& windows, std::unique_ptr<PauseClock> clock = steadyPauseClock());
    ~ProgressView() override;

    // Shows the report box as the step asks, sets the three lines, logs them
    // as one report line (title + ": " + message + " - " + detail) and brings
    // the dialog or the tray icon into view.
    void show(const ProgressStep& step) override;
    // Appends one line to the report (also while the box is hidden) and
    // brings the dialog or the tray icon into view.
    void appendLine(const QString& line) override;
    // Ends a job's display when the dialog is visible: a "Done" line, a full
    // bar, the timer stopped, the optional pause, and a close unless the user
    // asked to keep the report. A hidden dialog is left as it is. Without a
    // display the closing line is printed.
    void finish(bool pause) override;
    // The same with the closing line of a job that did not wholly go through.
    void finishWithFailures(bool pause, const QString& closingLine) override;
    // Keeps the windows alive until more than the seconds have passed; at
    // once when nothing is on screen (no display, or the dialog hidden), since
    // no one could read the report then.
    void pause(int seconds) override;

    // Whether the program, at the end of an unattended job, is to wait until
    // the user closes the busy dialog: they brought it up and ticked "Don't
    // close report when finished".
    bool keepsReportOpen() const;

    // Shows the dialog and runs its timer, or loads the tray icon instead
    // when the run is unattended or the dialog is minimized.
    void bringIntoView();

private:
    ProgressDialog& dialog();
    void close(const QString& title, bool pause);

    Context& m_ctx;
    WindowSet& m_windows;
    std::unique_ptr<PauseClock> m_clock;
};

} // namespace harbex
