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
class ProgressWindow;

// The busy dialog: a small non-modal window with three message lines, the
// running report, a cycling bar, the tick "Don't close report when finished"
// and a "Close" button that closes it and cancels the running job.
//
// This object lives for the whole run; its window is made on demand. Any
// access to a control makes the window (hidden); closing destroys the window
// with its report, tick and bar, so the next access makes a fresh, empty one.
// Every close, whatever its cause (the close box, "Close", the timer seeing
// "End", the end of a job), runs the same steps (see unload).
class ProgressDialog : public QObject {
    Q_OBJECT
public:
    ProgressDialog(Context& ctx, WindowSet& windows, Language language);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    Language language() const { return m_language; }

    bool isLoaded() const;
    bool isVisible() const;
    // The tick "Don't close report when finished"; false while the window is
    // not made (asking does not make it).
    bool keepReportTicked() const;

    // The window, made hidden when there is none.
    QDialog* window();
    // Closes the window: the running job is asked to stop, a tray icon that
    // stands for a minimized dialog goes, the tick is cleared, the main window
    // is unlocked and, in an interactive run, shown again; then the window is
    // destroyed. Does nothing when there is no window.
    void unload();

    void showReportBox(bool show);
    void setLines(const QString& title, const QString& message, const QString& detail);
    // Appends one line to the report. Lines are collected and written into
    // the box in batches (on the timer, when the window shows, and on
    // flushReport), so that thousands of lines cost little.
    void appendReportLine(const QString& line);
    void flushReport();
    // The report as the box holds it, pending lines included: every line
    // followed by a line break.
    QString reportText();
    // Makes the window visible (non-modal) and starts the timer if it is not
    // running yet.
    void showAndRun();
    // The end of a job: the timer stops and the bar is full.
    void finish();

    // Every 500 ms while the window is up: a message line reading "End" (any
    // letter case) closes the dialog; otherwise the bar moves on by 10,
    // wrapping at its maximum.
    void tick();
    // Notes whether the window was minimized; a minimized dialog hands over
    // to the tray icon, which hides every window.
    void noteWindowState();

private:
    friend class ProgressWindow;

    void makeWindow();
    void destroyWindow();

    Context& m_ctx;
    WindowSet& m_windows;
    Language m_language;

    QPointer<QDialog> m_window; // a ProgressWindow
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_detail = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QCheckBox* m_keepReport = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_timer = nullptr;

    QStringList m_pending; // report lines not yet written into the box
    bool m_unloading = false;
};

} // namespace harbex
