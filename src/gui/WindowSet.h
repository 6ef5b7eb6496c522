#pragma once

#include "gui/Editions.h"

#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QString;
class QWidget;

namespace harbex {

struct Context;
class AboutBox;
class CancelRequest;
class EditionTranslation;
class JobRunner;
class MainWindow;
class ProgressDialog;
class ProgressReport;
class TrayIcon;

// The windows of one run, in the edition of the chosen interface language:
// the main window, the busy dialog, the tray icon and the about box. Making
// a window object does not show it. The set owns the windows and wires them:
// a window asks for what another one does by a signal that the set connects
// (the main window's "About" shows the about box, its load closes the
// splash, its end of the program reaches the program's entry); the windows
// hold no pointers into the set's other windows.
class WindowSet : public QObject {
    Q_OBJECT
public:
    explicit WindowSet(JobRunner& jobs);
    ~WindowSet() override;

    // Whether a run has a main window at all: a run without one (a backup
    // or a cleaning from the command line) starts faster without building it.
    enum class Main { Built, Left };

    // Makes the window objects of the edition (with its translation loaded);
    // a main window already shown is replaced and the new one shown.
    void create(Context& ctx, Language language, Main main = Main::Built);

    Language language() const { return m_language; }
    MainWindow* mainWindow() const { return m_main.get(); }
    ProgressDialog* progressDialog() const { return m_progress.get(); }
    TrayIcon* trayIcon() const { return m_tray.get(); }
    AboutBox* aboutBox() const { return m_about.get(); }
    // The main window as a plain widget (null before it exists).
    QWidget* mainWidget() const;

    // The busy dialog is minimized: the tray icon stands for it.
    bool progressMinimized() const { return m_progressMinimized; }
    void setProgressMinimized(bool minimized) { m_progressMinimized = minimized; }

    // The progress report of long jobs (the busy dialog or the tray icon, or
    // standard output without a display), set by whoever owns it and handed
    // on to the windows that start jobs.
    ProgressReport* progressReport() const { return m_report; }
    void setProgressReport(ProgressReport* report);

    // Where the windows start their long jobs, one at a time, each on a
    // thread of its own.
    JobRunner& jobs() { return m_jobs; }
    // The request to stop the running job that the busy dialog and the tray
    // icon write.
    CancelRequest& cancel();

    // Closes every window, then ends the program. The program's entry sets
    // how; tests put a recorder in its place.
    std::function<void()> closeAll;
    void closeAllWindows()
    {
        if (closeAll)
            closeAll();
    }

private:
    void connectWindows();

    JobRunner& m_jobs;
    Language m_language = Language::English;
    bool m_progressMinimized = false;
    ProgressReport* m_report = nullptr;
    std::unique_ptr<EditionTranslation> m_translation;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<AboutBox> m_about;
};

// Selects the entry of the box whose text equals text (letter case counts),
// running the box's own selection handling. false when mustFind is set and
// the box's text then differs from text.
bool selectComboText(QComboBox& combo, const QString& text, bool mustFind);

} // namespace harbex
