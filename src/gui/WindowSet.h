#pragma once

#include "gui/Editions.h"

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
// a window object does not show it.
class WindowSet {
public:
    explicit WindowSet(JobRunner& jobs);
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Whether a run has a main window at all: a run without one (a backup
    // or a cleaning from the command line) starts faster without building it.
    enum class Main { Built, Left };

    // Makes the window objects of the edition (with its translation loaded);
    // a main window already shown is replaced and the new one shown.
    void create(Context& ctx, Language language, Main main = Main::Built);

    Language language = Language::English;
    MainWindow* mainWindow = nullptr;
    ProgressDialog* progressDialog = nullptr;
    TrayIcon* trayIcon = nullptr;
    AboutBox* aboutBox = nullptr;

    // The busy dialog is minimized: the tray icon stands for it.
    bool progressMinimized = false;

    // The progress report of long jobs (the busy dialog or the tray icon, or
    // standard output without a display), set by whoever owns it.
    ProgressReport* progressReport = nullptr;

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

    // The main window as a plain widget (null before it exists).
    QWidget* mainWidget() const;

private:
    JobRunner& m_jobs;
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
