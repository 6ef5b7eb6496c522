#pragma once

#include "core/runtime/Interaction.h"

#include <QObject>

namespace harbex {

struct Context;
class JobRunner;
class QueuedReport;
class WindowSet;

// What a job's report does on screen: the busy dialog shows it or, while the
// run is unattended or the dialog is minimized, the tray icon stands for the
// dialog (the report then still builds up in the hidden dialog). It takes
// the signals of the windows' report (QueuedReport) on the interface thread,
// empties the dialog when a job starts, and asks the job to stop when the
// user closes the dialog.
class ProgressView : public QObject {
    Q_OBJECT

public:
    ProgressView(Context& ctx, WindowSet& windows, QueuedReport& report, JobRunner& jobs);

    // Whether the program, at the end of an unattended job, is to wait until
    // the user closes the busy dialog: it is on screen, with its end's
    // reading pause still to run or the report kept by the tick.
    bool keepsReportOpen() const;

    // Shows the dialog, or the tray icon instead when the run is unattended
    // or the dialog is minimized.
    void bringIntoView();

private:
    void showStep(const ProgressStep& step);
    void appendLine(const QString& line);
    void showCount(const ProgressCount& count);
    // The end of a job's report, shown only when the dialog is visible;
    // a minimized dialog of an interactive run notes it for its return, and
    // the end of a job that failed brings the windows back from the tray.
    void showEnd(const QString& closingLine, bool pause, bool failed);
    // Every close of the dialog: a tray icon that stood for it goes and, in
    // an interactive run, the main window shows again.
    void dialogClosed();
    void noteMinimized(bool minimized);

    Context& m_ctx;
    WindowSet& m_windows;
};

} // namespace harbex
