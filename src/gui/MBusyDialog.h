#pragma once

#include "core/runtime/Interaction.h"

namespace harbex {

struct Context;
class WindowSet;
class BusyDialogForm;

// The progress report of long jobs over the busy dialog and, while the run
// is unattended or the dialog is minimized, the notification-area form.
// Without a display every report line goes to standard output instead, and
// no window is loaded: there is nothing that could show it.
class MBusyDialog : public BusyReport {
public:
    MBusyDialog(Context& ctx, WindowSet& windows);

    // Sets the three message lines, logs them as one report line
    // (sTitle + ": " + sMsg + " - " + sSubMsg) and brings the dialog or the
    // tray icon into view; then, unless "Don't close report when finished"
    // is ticked, pauses (bWait) and closes the dialog (bUnload).
    void Msg(const QString& sTitle, const QString& sMsg, const QString& sSubMsg, bool bWait, bool bUnload,
             bool bShowReport) override;
    // Appends one line to the report (also while the box is hidden), brings
    // the dialog or the tray icon into view, and pauses when bWait is set.
    void Report(const QString& sLine, bool bWait) override;
    // Ends a job's display when the dialog is visible: a "Done" line, a full
    // bar, the timer stopped, the optional pause, and a close unless the
    // user asked to keep the report. A hidden dialog is left as it is.
    void BusyHide(bool bWait) override;
    // Keeps the user interface alive until more than iSeconds seconds have
    // passed on a clock that never goes back.
    void Wait(int iSeconds) override;

    // Shows the dialog and runs its timer, or loads the tray form instead
    // when the run is unattended or the dialog is minimized.
    void SendView();

private:
    BusyDialogForm& dialog();

    Context& m_ctx;
    WindowSet& m_windows;
};

} // namespace harbex
