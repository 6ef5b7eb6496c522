#include "gui/BusyDialog.h"

#include "gui/TrayIconForm.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "gui/WindowSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace harbex {

namespace {

// What differs between the two editions of the window: texts and the places
// of the tick, the bar and the button (in twips). Everything else is shared.
struct BusyEdition {
    QString caption;
    QString dontHide;
    QRect dontHideRect;
    QRect barRect;
    QString close;
    QRect closeRect;
};

const BusyEdition& editionOf(Language language)
{
    static const BusyEdition english{
        QStringLiteral("Harbex \u2013 please wait:"),
        QStringLiteral("Don't close report when finished"),
        twipsRect(120, 2160, 3375, 315),
        twipsRect(1860, 2520, 3135, 255),
        QStringLiteral("Close"),
        twipsRect(2760, 2880, 1215, 345),
    };
    static const BusyEdition arabic{
        QStringLiteral("هاربكس - الرجاء الانتظار:"),
        QStringLiteral("إبقاء التقرير معروضاً عند الانتهاء"),
        twipsRect(4080, 2160, 2655, 315),
        twipsRect(1620, 2520, 3615, 255),
        QStringLiteral("إغلاق"),
        twipsRect(2820, 2880, 1215, 345),
    };
    return language == Language::Arabic ? arabic : english;
}

constexpr int kWindowWidth = 6855;
constexpr int kWindowHeight = 3300;
constexpr int kTimerMs = 500;
constexpr int kBarStep = 10;

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& rect)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setTextFormat(Qt::PlainText); // paths and messages are never markup
    return label;
}

// One report line as the box holds it: a line break inside the text starts a
// new line of the box, whether it is CR LF, LF or CR alone.
QString boxLine(const QString& line)
{
    if (!line.contains(QLatin1Char('\r')))
        return line;
    QString out = line;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

// The window itself. Its close box, Escape, minimizing and showing are handed
// to the form; once the form has let go of it (detach) it only waits for its
// deferred deletion.
class BusyWindow : public QDialog {
public:
    explicit BusyWindow(BusyDialogForm* form)
        : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
          m_form(form)
    {
    }

    void detach() { m_form = nullptr; }

    void reject() override
    {
        if (m_form)
            m_form->unload();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (m_form)
            m_form->unload();
    }

    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && m_form)
            m_form->Form_Resize();
    }

    void showEvent(QShowEvent* event) override
    {
        if (m_form)
            m_form->flushReport();
        QDialog::showEvent(event);
    }

private:
    BusyDialogForm* m_form;
};

BusyDialogForm::BusyDialogForm(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx), m_windows(windows), m_language(language)
{
    setObjectName(QStringLiteral("frmBusyDialogForm"));
}

BusyDialogForm::~BusyDialogForm()
{
    if (m_window) {
        static_cast<BusyWindow*>(m_window.data())->detach();
        delete m_window.data();
    }
}

bool BusyDialogForm::isLoaded() const
{
    return !m_window.isNull();
}

bool BusyDialogForm::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool BusyDialogForm::dontHideTicked() const
{
    return m_window && m_chkDontHide->isChecked();
}

QDialog* BusyDialogForm::window()
{
    if (!m_window)
        Form_Load();
    return m_window;
}

void BusyDialogForm::Form_Load()
{
    const BusyEdition& edition = editionOf(m_language);
    auto* w = new BusyWindow(this);
    w->setObjectName(QStringLiteral("frmBusyDialog"));
    // Closing the progress window never ends the program by itself.
    w->setAttribute(Qt::WA_QuitOnClose, false);
    w->setWindowTitle(edition.caption);
    applyEdition(w, m_language, editionFont(QStringLiteral("MS Sans Serif"), 8));
    w->setFixedSize(twips(kWindowWidth), twips(kWindowHeight));

    m_lblTitle = makeLabel(w, QStringLiteral("lblTitle"), twipsRect(120, 0, 6495, 225));
    m_lblTitle->setForegroundRole(QPalette::WindowText);
    // The message line runs far past the right edge, so a long text is
    // clipped there; it starts at the left edge in both editions, or a short
    // text would sit beyond the window.
    m_lblMsg = makeLabel(w, QStringLiteral("lblMsg"), twipsRect(120, 240, 50000, 225));
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_lblSubMsg = makeLabel(w, QStringLiteral("lblSubMsg"), twipsRect(120, 480, 6540, 225));

    m_txtReport = new QPlainTextEdit(w);
    m_txtReport->setObjectName(QStringLiteral("txtReport"));
    m_txtReport->setGeometry(twipsRect(120, 720, 6615, 1335));
    m_txtReport->setReadOnly(true);
    m_txtReport->setUndoRedoEnabled(false);
    m_txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = m_txtReport->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_txtReport->setPalette(palette);

    m_chkDontHide = new QCheckBox(edition.dontHide, w);
    m_chkDontHide->setObjectName(QStringLiteral("chkDontHide"));
    m_chkDontHide->setGeometry(edition.dontHideRect);
    m_chkDontHide->setChecked(false);

    m_progressBar = new QProgressBar(w);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(edition.barRect);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    m_cmdCancel = new QPushButton(edition.close, w);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(edition.closeRect);
    connect(m_cmdCancel, &QPushButton::clicked, this, &BusyDialogForm::cmdCancel_Click);

    m_tmrBusy = new QTimer(w);
    m_tmrBusy->setObjectName(QStringLiteral("tmrBusy"));
    m_tmrBusy->setInterval(kTimerMs);
    connect(m_tmrBusy, &QTimer::timeout, this, &BusyDialogForm::tmrBusy_Timer);

    m_window = w;
    m_tmrBusy->start();
}

void BusyDialogForm::unload()
{
    if (!m_window || m_unloading)
        return;
    m_unloading = true;
    Form_QueryUnload();
    destroyWindow();
    m_unloading = false;
}

void BusyDialogForm::Form_QueryUnload()
{
    AppValues& app = *m_ctx.app;
    app.bCancel = true;
    if (app.bBusyMinimized && m_windows.frmTrayIcon)
        m_windows.frmTrayIcon->unload();
    m_chkDontHide->setChecked(false);
    if (m_ctx.lock)
        m_ctx.lock->Ready(true);
    if (!app.bUnattended && !app.bBusyMinimized) {
        if (QWidget* main = m_windows.mainWidget())
            main->show();
    }
}

void BusyDialogForm::destroyWindow()
{
    // The window may be the sender of the event being handled ("Close", the
    // close box, the timer), so it is deleted once control is back in the
    // event loop; from here on it is hidden and cut off from the form.
    auto* w = static_cast<BusyWindow*>(m_window.data());
    m_window = nullptr;
    m_tmrBusy->stop();
    w->detach();
    disconnect(m_tmrBusy, nullptr, this, nullptr);
    disconnect(m_cmdCancel, nullptr, this, nullptr);
    w->hide();
    w->deleteLater();

    m_lblTitle = nullptr;
    m_lblMsg = nullptr;
    m_lblSubMsg = nullptr;
    m_txtReport = nullptr;
    m_chkDontHide = nullptr;
    m_progressBar = nullptr;
    m_cmdCancel = nullptr;
    m_tmrBusy = nullptr;
    m_pending.clear();
}

void BusyDialogForm::showReportBox(bool bShow)
{
    window();
    m_txtReport->setVisible(bShow);
}

void BusyDialogForm::setLines(const QString& sTitle, const QString& sMsg, const QString& sSubMsg)
{
    window();
    m_lblTitle->setText(sTitle);
    m_lblMsg->setText(sMsg);
    m_lblSubMsg->setText(sSubMsg);
}

void BusyDialogForm::appendReportLine(const QString& sLine)
{
    window();
    m_pending.append(boxLine(sLine));
}

void BusyDialogForm::flushReport()
{
    if (!m_window || m_pending.isEmpty())
        return;
    QTextCursor cursor(m_txtReport->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pending.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    m_pending.clear();
    m_txtReport->moveCursor(QTextCursor::End);
    m_txtReport->ensureCursorVisible();
}

QString BusyDialogForm::reportText()
{
    if (!m_window)
        return {};
    flushReport();
    return m_txtReport->toPlainText();
}

void BusyDialogForm::showAndRun()
{
    window();
    if (!m_window->isVisible())
        m_window->show();
    if (!m_tmrBusy->isActive())
        m_tmrBusy->start();
}

void BusyDialogForm::finish()
{
    window();
    m_tmrBusy->stop();
    m_progressBar->setValue(m_progressBar->maximum());
}

void BusyDialogForm::tmrBusy_Timer()
{
    if (!m_window)
        return;
    flushReport();
    if (m_lblMsg->text().compare(QLatin1String("End"), Qt::CaseInsensitive) == 0) {
        unload();
        return;
    }
    m_progressBar->setValue((m_progressBar->value() + kBarStep) % m_progressBar->maximum());
}

void BusyDialogForm::cmdCancel_Click()
{
    unload();
}

void BusyDialogForm::Form_Resize()
{
    if (!m_window)
        return;
    AppValues& app = *m_ctx.app;
    app.bBusyMinimized = m_window->isMinimized();
    if (app.bBusyMinimized && m_windows.frmTrayIcon)
        m_windows.frmTrayIcon->load();
}

} // namespace harbex
