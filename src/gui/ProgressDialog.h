#pragma once

#include "core/runtime/Interaction.h"
#include "gui/Editions.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace harbex {

// The text of the counts below the busy dialog's bar: files and bytes done
// of those the walk found, and, once the job has run for a while, an
// estimate of the time left (elapsedMs: since the total was known). In a
// right-to-left window the counts and sizes are left-to-right isolates.
QString progressCountText(const ProgressCount& count, qint64 elapsedMs,
                          Qt::LayoutDirection direction = Qt::LeftToRight);

// The busy dialog: a small window with three message lines, the
// running report, a bar, the counts and the time left where the job knows
// its total, the tick "Don't close report when finished" and a "Close"
// button that asks the running job to stop.
//
// It is made once for the window set and shows one job's report at a time:
// reset() empties it between jobs. Closing it by any means (the close box,
// Escape, "Close") asks for a stop (cancelRequested) and hides it with its
// report emptied, so a later line of the same job brings it back fresh.
// Made with the main window as its parent it stays above that window, and
// the window set makes it window-modal: the job never waits for it.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(Language language, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    Language language() const { return m_language; }

    // Empties the report, the lines and the counts, clears the tick and the
    // bar, and drops a close that was waiting for its reading pause.
    void reset();

    // Whether it holds a job's report (from the job's first line until it
    // is closed or reset).
    bool isInUse() const { return m_inUse; }
    // The tick "Don't close report when finished".
    bool keepReportTicked() const;
    // The report as the box holds it, lines not yet written into it
    // included: every line followed by a line break.
    QString reportText() const;

    // A step of the job: its three lines, and whether the report box shows.
    void showStep(const ProgressStep& step);
    // Appends one line to the report. Lines are collected and written into
    // the box in batches, so that thousands of lines cost little.
    void appendLine(const QString& line);
    // The bar follows the files and bytes done, with the counts and the
    // time left below it; without a total the bar only shows that work goes
    // on.
    void showCount(const ProgressCount& count);
    // The end of the job: the closing line as the title and in the report,
    // a full bar; then the dialog closes, after the reading pause when asked
    // for, unless the tick keeps it open. The report of a job that failed
    // (failed: the closing line says what did not go through) stays open
    // until the user closes it, whatever the tick says.
    void showEnd(const QString& closingLine, bool pause, bool failed = false);
    // Whether the end was shown and the dialog waits out its reading pause.
    bool isClosingAfterPause() const;
    // Whether the dialog, on screen, keeps its finished report until the
    // user closes it: the tick, or the report of a job that failed.
    bool keepsReport() const;

    // The end of a job whose report is not on screen (the dialog minimized to
    // the tray): nothing shows now, but the dialog remembers it, so that
    // bringing it back shows the end rather than the last step.
    void noteHiddenEnd(const QString& closingLine, bool failed);
    // Brings the dialog back from the tray as the job stands now: the
    // running report; the end noted meanwhile (a failure stays open, a run
    // that went through leaves nothing to show, and the dialog is emptied).
    // false when nothing was shown.
    bool showCurrent();

    // Hides the dialog the way a close by the user does, without asking for
    // a stop: the job has ended.
    void closeFinished();

    // Escape closes the dialog as its close box does.
    void reject() override;

signals:
    // The user closed the dialog: the running job is to stop.
    void cancelRequested();
    // The dialog was closed, by the user or at the end of a job; its report
    // is gone.
    void closed();
    // The window was minimized (the tray icon stands for it) or brought back.
    void minimizedChanged(bool minimized);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOut();
    void flushReport();
    void hideEmptied();

    Language m_language;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_detail = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QCheckBox* m_keepReport = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_flush = nullptr;      // writes the collected lines into the box
    QTimer* m_closeLater = nullptr; // the reading pause before the end's close

    QStringList m_pending; // report lines not yet written into the box
    bool m_inUse = false;
    bool m_failureShown = false; // the end of a failed job is on screen
    struct HiddenEnd {
        QString closingLine;
        bool failed = false;
    };
    std::optional<HiddenEnd> m_hiddenEnd; // the end of a job while the dialog was minimized
    QElapsedTimer m_sinceTotal;
    qint64 m_filesTotal = -1;
    qint64 m_bytesTotal = -1;
};

} // namespace harbex
