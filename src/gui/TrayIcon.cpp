#include "gui/TrayIcon.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "gui/AboutBox.h"
#include "gui/ProgressDialog.h"
#include "gui/TrayFrames.h"
#include "gui/WindowSet.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace harbex {

namespace {

constexpr int kTimerMs = 1000;

} // namespace

// A QMenu takes just a widget as parent, which this object is not, so m_menu owns it; the timer
// and the tray icon are children of this object.
TrayIcon::TrayIcon(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx),
      m_windows(windows),
      m_menu(std::make_unique<QMenu>())
{
    Q_UNUSED(language); // the tooltip comes with the edition's translation
    setObjectName(QStringLiteral("trayIcon"));

    const std::array<QPixmap, kTrayFrameCount> frames = trayFrames();
    for (size_t i = 0; i < m_pictures.size(); ++i)
        m_pictures[i] = QIcon(frames[i]);

    // The menu keeps its English captions in both editions.
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_menu->setTitle(QStringLiteral("prop1"));
    m_maximize = m_menu->addAction(tr("Maximize"));
    m_maximize->setObjectName(QStringLiteral("maximizeAction"));
    m_cancel = m_menu->addAction(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelAction"));
    m_exit = m_menu->addAction(tr("Exit"));
    m_exit->setObjectName(QStringLiteral("exitAction"));
    m_menu->setDefaultAction(m_maximize);
    connect(m_maximize, &QAction::triggered, this, &TrayIcon::restoreWindows);
    connect(m_cancel, &QAction::triggered, this, &TrayIcon::cancelJob);
    connect(m_exit, &QAction::triggered, this, &TrayIcon::exitProgram);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("animationTimer"));
    m_timer->setInterval(kTimerMs);
    connect(m_timer, &QTimer::timeout, this, &TrayIcon::advanceFrame);
}

// Defined here, where QMenu is a complete type, as the owning pointer in the header needs for
// deletion.
TrayIcon::~TrayIcon() = default;

QIcon TrayIcon::currentIcon() const
{
    return m_pictures[size_t(m_shownPicture)];
}

void TrayIcon::show()
{
    if (m_shown)
        return;
    m_shown = true;
    m_cancel->setVisible(!m_ctx.unattended);
    // Picture 0 is up at once and the first tick shows it again, as m_nextFrame counts from 1; the
    // second tick brings picture 1.
    m_nextFrame = 1;
    showPicture(0);
    startAnimation();
    m_timer->start();
    hideProgramWindows();
}

void TrayIcon::hideProgramWindows()
{
    if (QWidget* main = m_windows.mainWidget()) {
        // The state the window comes back in; a window the desktop minimized
        // with its busy dialog comes back as it was before.
        if (main->isVisible())
            m_mainState = main->windowState() & ~Qt::WindowMinimized;
        main->hide();
    }
    if (m_windows.progressDialog())
        m_windows.progressDialog()->hide();
    if (m_windows.aboutBox())
        m_windows.aboutBox()->hide();
}

void TrayIcon::startAnimation()
{
    m_animated = true;
    m_toolTip = tr("Please Wait Harbex In Use");
    // The tray icon is made at the first show that finds a notification area and is reused later;
    // without one, the next show tries again.
    if (!m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, &TrayIcon::handleActivation);
    }
    if (m_tray) {
        m_tray->setIcon(currentIcon());
        m_tray->setToolTip(m_toolTip);
        m_tray->show();
    }
}

void TrayIcon::showPicture(int index)
{
    m_shownPicture = index;
    if (m_tray)
        m_tray->setIcon(currentIcon());
}

void TrayIcon::advanceFrame()
{
    if (!m_animated)
        return;
    showPicture(m_nextFrame - 1);
    // Runs 1, 2, 3, 4, 1: from 4, 4 % 4 + 1 gives 1, so the index above stays within 0 to 3.
    m_nextFrame = m_nextFrame % kTrayFrameCount + 1;
}

void TrayIcon::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_animated = false;
    m_timer->stop();
    if (m_tray)
        m_tray->hide();
    m_menu->hide();
}

void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        restoreWindows();
        break;
    case QSystemTrayIcon::Context:
        m_menu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TrayIcon::cancelJob()
{
    m_windows.cancel().request(CancelRequest::Cause::TrayCancel);
}

void TrayIcon::exitProgram()
{
    // The program's end asks a running job to stop first and waits for it to
    // remove its temporary copy.
    m_windows.closeAllWindows();
}

void TrayIcon::restoreWindows()
{
    m_windows.setProgressMinimized(false);
    // An unattended run never shows the main window: it has no list open.
    // It comes back with its own size and place, maximized only when it was.
    if (QWidget* main = m_windows.mainWidget(); main && !m_ctx.unattended) {
        main->setWindowState(m_mainState);
        main->show();
    }
    // The busy dialog as the job stands now: a job that ended meanwhile
    // shows its end, or nothing when it went through.
    if (m_windows.progressDialog())
        m_windows.progressDialog()->showCurrent();
    if (!m_ctx.unattended)
        hide();
}

} // namespace harbex
