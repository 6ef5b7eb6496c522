#include "gui/WindowSet.h"

#include "core/runtime/Context.h"
#include "core/runtime/JobRunner.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"
#include "gui/ProgressDialog.h"
#include "gui/Translations.h"
#include "gui/TrayIcon.h"

#include <QComboBox>

namespace harbex {

WindowSet::WindowSet(JobRunner& jobs) : m_jobs(jobs)
{
}

CancelRequest& WindowSet::cancel()
{
    return m_jobs.cancel();
}

WindowSet::~WindowSet() = default;

QWidget* WindowSet::mainWidget() const
{
    return m_main.get();
}

void WindowSet::setProgressReport(ProgressReport* report)
{
    m_report = report;
    if (m_main)
        m_main->setProgressReport(report);
}

void WindowSet::create(Context& ctx, Language edition, Main main)
{
    const bool replacesMain = m_main != nullptr;
    if (replacesMain)
        m_main->hide();
    m_language = edition;
    m_about.reset();
    m_tray.reset();
    m_progress.reset();
    m_main.reset();
    m_translation.reset();
    m_translation =
        std::make_unique<EditionTranslation>(edition, ctx.folders.shareDir + QStringLiteral("/translations"));
    if (main == Main::Built || replacesMain)
        m_main = std::make_unique<MainWindow>(ctx, m_jobs, edition);
    // The busy dialog belongs to the main window: it stays above it, and
    // while it is up (a job's report) the main window takes no clicks, so a
    // click there cannot bury it.
    m_progress = std::make_unique<ProgressDialog>(edition, m_main.get());
    if (m_main)
        m_progress->setWindowModality(Qt::WindowModal);
    m_tray = std::make_unique<TrayIcon>(ctx, *this, edition);
    m_about = std::make_unique<AboutBox>(ctx, edition);
    connectWindows();
    if (replacesMain)
        m_main->show();
}

void WindowSet::connectWindows()
{
    if (!m_main)
        return;
    m_main->setProgressReport(m_report);
    AboutBox* about = m_about.get();
    connect(m_main.get(), &MainWindow::aboutRequested, about, &AboutBox::showAsAbout);
    connect(m_main.get(), &MainWindow::splashDone, about, &AboutBox::closeSplash);
    connect(m_main.get(), &MainWindow::endRequested, this, &WindowSet::closeAllWindows);
}

bool selectComboText(QComboBox& combo, const QString& text, bool mustFind)
{
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) != text)
            continue;
        // Selecting from code runs the box's handling (connected to
        // activated), as a click by the user would.
        combo.setCurrentIndex(i);
        emit combo.activated(i);
        break;
    }
    // Read after the handlers have run: if one of them moved the selection, a mustFind call gives
    // false. Without a match the selection stays as it was.
    return !mustFind || combo.currentText() == text;
}

} // namespace harbex
