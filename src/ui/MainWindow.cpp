/*
 * Builds the main window for one interface language, fixed at construction, so a change of
 * language takes a new window.
 */
#include "ui/MainWindow.h"

#include "startup/Context.h"
#include "system/WindowSet.h"

namespace harbex {

// Keeps references to ctx and windows, so both must outlive this window.
MainWindow::MainWindow(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx), m_windows(windows), m_language(language)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(language == Language::Arabic ? QStringLiteral("هاربكس") : QStringLiteral("Harbex"));
    applyEdition(this, language, editionFont(QStringLiteral("Times New Roman"), 14.25));
    resize(twips(8835), twips(3990));
}

MainWindow::~MainWindow() = default;

} // namespace harbex
