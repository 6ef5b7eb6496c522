/*
 * Stands in for the hidden windows with an animated icon whose clicks and menu entries act on the
 * shared values in the context or on the window set. load() and unload() bracket the animation:
 * load() hides the windows and starts the timer that turns the picture, unload() stops it. Cancel
 * sets bCancel, Exit calls frmUnload(), and Maximize brings the windows back through
 * MaximizeApp(). In an unattended run unload() also calls frmUnload(), so it ends more than the
 * animation.
 */
#include "gui/TrayIconForm.h"

#include "gui/BusyDialog.h"
#include "gui/TrayFrames.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "gui/WindowSet.h"
#include "gui/AboutBox.h"

#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace harbex {

namespace {

constexpr int kTimerMs = 1000;

// Chosen once, in the constructor, and copied to m_sTip when the animation starts; until then
// sTip() is empty.
QString tipOf(Language language)
{
    return language == Language::Arabic ? QStringLiteral("الرجاء الانتظار بينما تتم عملية النسخ الاحنياطي")
                                        : QStringLiteral("Please Wait Harbex In Use");
}

} // namespace

TrayIconForm::TrayIconForm(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx), m_windows(windows), m_lblMsg1(tipOf(language)), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("frmTrayIcon"));

    const std::array<QPixmap, kTrayFrameCount> frames = trayFrames();
    for (size_t i = 0; i < m_pictures.size(); ++i)
        m_pictures[i] = QIcon(frames[i]);

    // The menu keeps its English captions in both editions.
    m_menu->setObjectName(QStringLiteral("mnuProp1"));
    m_menu->setTitle(QStringLiteral("prop1"));
    m_mnuMaximize = m_menu->addAction(QStringLiteral("Maximize"));
    m_mnuMaximize->setObjectName(QStringLiteral("mnuProp1Maximize"));
    m_mnuCancel = m_menu->addAction(QStringLiteral("Cancel"));
    m_mnuCancel->setObjectName(QStringLiteral("mnuProp1Cancel"));
    m_mnuExit = m_menu->addAction(QStringLiteral("Exit"));
    m_mnuExit->setObjectName(QStringLiteral("mnuProp1Exit"));
    m_menu->setDefaultAction(m_mnuMaximize);
    connect(m_mnuMaximize, &QAction::triggered, this, &TrayIconForm::mnuProp1Maximize_Click);
    connect(m_mnuCancel, &QAction::triggered, this, &TrayIconForm::mnuProp1Cancel_Click);
    connect(m_mnuExit, &QAction::triggered, this, &TrayIconForm::mnuProp1Exit_Click);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kTimerMs);
    connect(m_timer, &QTimer::timeout, this, &TrayIconForm::Timer1_Timer);
}

TrayIconForm::~TrayIconForm() = default;

QIcon TrayIconForm::currentIcon() const
{
    return m_pictures[size_t(m_shownPicture)];
}

void TrayIconForm::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // Read at each load and not in the constructor, so the entry follows the value bUnattended has
    // then.
    m_mnuCancel->setVisible(!m_ctx.app->bUnattended);
    // m_iFrame is one-based while the pictures are zero-based: 1 makes the first tick show picture
    // 0 once more, so that picture stands for about two seconds.
    m_iFrame = 1;
    showPicture(0);
    cbAnimated_Click();
    m_timer->start();
    hideProgramWindows();
}

void TrayIconForm::hideProgramWindows()
{
    if (QWidget* main = m_windows.mainWidget())
        main->hide();
    if (m_windows.frmBusyDialog && m_windows.frmBusyDialog->isLoaded())
        m_windows.frmBusyDialog->window()->hide();
    if (m_windows.frmAbout)
        m_windows.frmAbout->hide();
}

void TrayIconForm::cbAnimated_Click()
{
    m_bAnimated = true;
    m_sTip = m_lblMsg1;
    // A tray icon once made is kept through unload(), which just hides it, so its signal is
    // connected a single time.
    if (!m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, &TrayIconForm::onActivated);
    }
    if (m_tray) {
        m_tray->setIcon(currentIcon());
        m_tray->setToolTip(m_sTip);
        m_tray->show();
    }
}

void TrayIconForm::showPicture(int index)
{
    m_shownPicture = index;
    if (m_tray)
        m_tray->setIcon(currentIcon());
}

void TrayIconForm::Timer1_Timer()
{
    if (!m_bAnimated)
        return;
    showPicture(m_iFrame - 1);
    // After 3 comes 3 % 4 + 1 = 4, after 4 comes 1, which keeps the picture index above in 0 to 3.
    m_iFrame = m_iFrame % kTrayFrameCount + 1;
}

void TrayIconForm::unload()
{
    if (!m_loaded)
        return;
    // Cleared first, so that a call coming back here through frmUnload() below would return at the
    // test above.
    m_loaded = false;
    m_bAnimated = false;
    m_timer->stop();
    if (m_tray)
        m_tray->hide();
    m_menu->hide();
    if (m_ctx.app->bUnattended)
        m_windows.frmUnload();
}

void TrayIconForm::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        mnuProp1Maximize_Click();
        break;
    case QSystemTrayIcon::Context:
        m_menu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TrayIconForm::mnuProp1Maximize_Click()
{
    MaximizeApp();
}

void TrayIconForm::mnuProp1Cancel_Click()
{
    // This just sets the flag; the form stays loaded and the animation runs on.
    m_ctx.app->bCancel = true;
}

void TrayIconForm::mnuProp1Exit_Click()
{
    m_windows.frmUnload();
}

void TrayIconForm::MaximizeApp()
{
    m_ctx.app->bBusyMinimized = false;
    if (QWidget* main = m_windows.mainWidget())
        main->showMaximized();
    if (m_windows.frmBusyDialog && m_windows.frmBusyDialog->isLoaded())
        m_windows.frmBusyDialog->window()->showNormal();
    // In an unattended run unload() would go on to frmUnload(), so there the form stays loaded and
    // the icon remains beside the windows.
    if (!m_ctx.app->bUnattended)
        unload();
}

} // namespace harbex
