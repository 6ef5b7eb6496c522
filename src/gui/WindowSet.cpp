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
    return mainWindow;
}

void WindowSet::create(Context& ctx, Language edition, Main main)
{
    const bool replacesMain = m_main != nullptr;
    if (replacesMain)
        m_main->hide();
    language = edition;
    m_about.reset();
    m_tray.reset();
    m_progress.reset();
    m_main.reset();
    m_translation.reset();
    m_translation =
        std::make_unique<EditionTranslation>(edition, ctx.folders.shareDir + QStringLiteral("/translations"));
    if (main == Main::Built || replacesMain)
        m_main = std::make_unique<MainWindow>(ctx, *this, edition);
    m_progress = std::make_unique<ProgressDialog>(edition);
    m_tray = std::make_unique<TrayIcon>(ctx, *this, edition);
    m_about = std::make_unique<AboutBox>(ctx, edition);
    mainWindow = m_main.get();
    progressDialog = m_progress.get();
    trayIcon = m_tray.get();
    aboutBox = m_about.get();
    if (replacesMain)
        m_main->show();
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
    return !mustFind || combo.currentText() == text;
}

} // namespace harbex
