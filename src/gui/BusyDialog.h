#pragma once

#include "gui/Editions.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace harbex {

struct Context;
class WindowSet;
class BusyWindow;

// The busy dialog frmBusyDialog: a small non-modal window with three message
// lines, the running report, a cycling bar, the tick "Don't close report when
// finished" and a "Close" button that closes it and cancels the running job.
//
// The form object lives for the whole run; its window is loaded on demand.
// Any access to a control loads the window hidden; unloading destroys the
// window with its report, tick and bar, so the next access loads a fresh,
// empty one. Every close, whatever its cause (the close box, "Close", the
// timer seeing "End", the progress module), runs Form_QueryUnload.
class BusyDialogForm : public QObject {
    Q_OBJECT
public:
    BusyDialogForm(Context& ctx, WindowSet& windows, Language language);
    ~BusyDialogForm() override;
    BusyDialogForm(const BusyDialogForm&) = delete;
    BusyDialogForm& operator=(const BusyDialogForm&) = delete;

    Language language() const { return m_language; }

    bool isLoaded() const;
    bool isVisible() const;
    // chkDontHide; false while the window is not loaded (asking does not load it).
    bool dontHideTicked() const;

    // The window, loaded hidden when it is not loaded.
    QDialog* window();
    // Closes the window: runs Form_QueryUnload, then destroys the window.
    // Does nothing when the window is not loaded.
    void unload();

    // The controls as the progress module drives them; each loads the window.
    void showReportBox(bool bShow);
    void setLines(const QString& sTitle, const QString& sMsg, const QString& sSubMsg);
    // Appends one line to the report. Lines are collected and written into
    // the box in batches (on the timer, when the window shows, and on
    // flushReport), so that thousands of lines cost little.
    void appendReportLine(const QString& sLine);
    void flushReport();
    // The report as the box holds it, pending lines included: every line
    // followed by a line break.
    QString reportText();
    // Makes the window visible (non-modal) and starts tmrBusy if it is not
    // running yet.
    void showAndRun();
    // The end of a job: tmrBusy stops and the bar is full.
    void finish();

    // The window's event handlers, reachable for the progress module and
    // for tests.
    void tmrBusy_Timer();
    void cmdCancel_Click();
    void Form_Resize();

private:
    friend class BusyWindow;

    void Form_Load();
    void Form_QueryUnload();
    void destroyWindow();

    Context& m_ctx;
    WindowSet& m_windows;
    Language m_language;

    QPointer<QDialog> m_window; // a BusyWindow
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblMsg = nullptr;
    QLabel* m_lblSubMsg = nullptr;
    QPlainTextEdit* m_txtReport = nullptr;
    QCheckBox* m_chkDontHide = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QTimer* m_tmrBusy = nullptr;

    QStringList m_pending; // report lines not yet written into txtReport
    bool m_unloading = false;
};

} // namespace harbex
