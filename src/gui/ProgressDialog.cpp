#include "gui/ProgressDialog.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "gui/TextDirection.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace harbex {

namespace {

constexpr int kWindowWidth = 6855; // twips
constexpr int kWindowHeight = 3300;
constexpr int kTimerMs = 500;
constexpr int kBarStep = 10;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // paths and messages are never markup
    label->setFixedHeight(twips(225));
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
// to the dialog object; once that has let go of it (detach) it only waits for
// its deferred deletion.
class ProgressWindow : public QDialog {
public:
    explicit ProgressWindow(ProgressDialog* owner)
        : QDialog(nullptr,
                  Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint),
          m_owner(owner)
    {
    }

    void detach() { m_owner = nullptr; }

    void reject() override
    {
        if (m_owner)
            m_owner->unload();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (m_owner)
            m_owner->unload();
    }

    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && m_owner)
            m_owner->noteWindowState();
    }

    void showEvent(QShowEvent* event) override
    {
        if (m_owner)
            m_owner->flushReport();
        QDialog::showEvent(event);
    }

private:
    ProgressDialog* m_owner;
};

ProgressDialog::ProgressDialog(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx),
      m_windows(windows),
      m_language(language)
{
    setObjectName(QStringLiteral("progressDialog"));
}

ProgressDialog::~ProgressDialog()
{
    if (m_window) {
        static_cast<ProgressWindow*>(m_window.data())->detach();
        delete m_window.data();
    }
}

bool ProgressDialog::isLoaded() const
{
    return !m_window.isNull();
}

bool ProgressDialog::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool ProgressDialog::keepReportTicked() const
{
    return m_window && m_keepReport->isChecked();
}

QDialog* ProgressDialog::window()
{
    if (!m_window)
        makeWindow();
    return m_window;
}

void ProgressDialog::makeWindow()
{
    auto* w = new ProgressWindow(this);
    w->setObjectName(QStringLiteral("progressWindow"));
    // Closing the progress window never ends the program by itself.
    w->setAttribute(Qt::WA_QuitOnClose, false);
    w->setWindowTitle(tr("Harbex \u2013 please wait:"));
    applyEdition(w, m_language, editionFont(QStringLiteral("MS Sans Serif"), 8));
    w->setFixedSize(twips(kWindowWidth), twips(kWindowHeight));

    m_title = makeLabel(w, "titleLabel");
    m_title->setForegroundRole(QPalette::WindowText);
    // The message line may be far longer than the window is wide: a long
    // text is clipped at the far edge, and it starts at the left edge in both
    // editions, as a path reads.
    m_message = makeLabel(w, "messageLabel");
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_detail = makeLabel(w, "detailLabel");
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_report = new QPlainTextEdit(w);
    m_report->setObjectName(QStringLiteral("reportBox"));
    m_report->setReadOnly(true);
    m_report->setUndoRedoEnabled(false);
    m_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = m_report->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_report->setPalette(palette);

    m_keepReport = new QCheckBox(tr("Don't close report when finished"), w);
    m_keepReport->setObjectName(QStringLiteral("keepReportBox"));
    m_keepReport->setChecked(false);

    m_bar = new QProgressBar(w);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(twips(m_language == Language::Arabic ? 3615 : 3135), twips(255));

    m_close = new QPushButton(tr("Close"), w);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFixedSize(twips(1215), twips(345));
    connect(m_close, &QPushButton::clicked, this, &ProgressDialog::unload);

    // Top to bottom: the three lines, the report, the tick (at the reading
    // start: left in English, right in Arabic), the bar and the button
    // centred below.
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(twips(120), 0, twips(120), twips(75));
    layout->setSpacing(twips(15));
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_detail);
    layout->addWidget(m_report, 1);
    layout->addWidget(m_keepReport, 0, Qt::AlignLeading);
    layout->addWidget(m_bar, 0, Qt::AlignHCenter);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);

    m_timer = new QTimer(w);
    m_timer->setObjectName(QStringLiteral("tickTimer"));
    m_timer->setInterval(kTimerMs);
    connect(m_timer, &QTimer::timeout, this, &ProgressDialog::tick);

    m_window = w;
    m_timer->start();
}

void ProgressDialog::unload()
{
    if (!m_window || m_unloading)
        return;
    m_unloading = true;
    m_windows.cancel().request(CancelRequest::Cause::ProgressClosed);
    if (m_windows.progressMinimized() && m_windows.trayIcon())
        m_windows.trayIcon()->unload();
    m_keepReport->setChecked(false);
    if (m_ctx.lock)
        m_ctx.lock->setBusy(false);
    if (!m_ctx.unattended && !m_windows.progressMinimized()) {
        if (QWidget* main = m_windows.mainWidget())
            main->show();
    }
    destroyWindow();
    m_unloading = false;
}

void ProgressDialog::destroyWindow()
{
    // The window may be the sender of the event being handled ("Close", the
    // close box, the timer), so it is deleted once control is back in the
    // event loop; from here on it is hidden and cut off from this object.
    auto* w = static_cast<ProgressWindow*>(m_window.data());
    m_window = nullptr;
    m_timer->stop();
    w->detach();
    disconnect(m_timer, nullptr, this, nullptr);
    disconnect(m_close, nullptr, this, nullptr);
    w->hide();
    w->deleteLater();

    m_title = nullptr;
    m_message = nullptr;
    m_detail = nullptr;
    m_report = nullptr;
    m_keepReport = nullptr;
    m_bar = nullptr;
    m_close = nullptr;
    m_timer = nullptr;
    m_pending.clear();
}

void ProgressDialog::showReportBox(bool show)
{
    window();
    m_report->setVisible(show);
}

void ProgressDialog::setLines(const QString& title, const QString& message, const QString& detail)
{
    window();
    // In the right-to-left edition a path or an English line keeps reading
    // left to right, an Arabic one right to left: each line is an isolate
    // that takes the direction of its own first letter.
    const auto shown = [this](const QString& text) {
        return m_language == Language::Arabic && !text.isEmpty() ? firstStrongIsolate(text) : text;
    };
    m_title->setText(shown(title));
    m_message->setText(shown(message));
    m_detail->setText(shown(detail));
}

void ProgressDialog::appendReportLine(const QString& line)
{
    window();
    m_pending.append(boxLine(line));
}

void ProgressDialog::flushReport()
{
    if (!m_window || m_pending.isEmpty())
        return;
    QTextCursor cursor(m_report->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pending.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    m_pending.clear();
    m_report->moveCursor(QTextCursor::End);
    m_report->ensureCursorVisible();
}

QString ProgressDialog::reportText()
{
    if (!m_window)
        return {};
    flushReport();
    return m_report->toPlainText();
}

void ProgressDialog::showAndRun()
{
    window();
    if (!m_window->isVisible())
        m_window->show();
    if (!m_timer->isActive())
        m_timer->start();
}

void ProgressDialog::finish()
{
    window();
    m_timer->stop();
    m_bar->setValue(m_bar->maximum());
}

void ProgressDialog::tick()
{
    if (!m_window)
        return;
    flushReport();
    if (withoutIsolates(m_message->text()).compare(QLatin1String("End"), Qt::CaseInsensitive) == 0) {
        unload();
        return;
    }
    m_bar->setValue((m_bar->value() + kBarStep) % m_bar->maximum());
}

void ProgressDialog::noteWindowState()
{
    if (!m_window)
        return;
    m_windows.setProgressMinimized(m_window->isMinimized());
    if (m_windows.progressMinimized() && m_windows.trayIcon())
        m_windows.trayIcon()->load();
}

} // namespace harbex
