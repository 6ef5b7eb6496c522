#include "gui/ProgressDialog.h"

#include "core/runtime/RunLog.h"
#include "gui/TextDirection.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace harbex {

namespace {

// How often collected report lines are written into the box.
constexpr int kFlushMs = 100;
// The report box is about this many average characters wide and lines high.
constexpr int kReportColumns = 72;
constexpr int kReportRows = 8;
// The bar's steps.
constexpr int kBarMaximum = 100;
// The estimate of the time left shows once the job has run this long.
constexpr qint64 kEstimateAfterMs = 2000;

// A line of the dialog: as wide as the dialog, whatever its text (a long one
// is clipped), and its room kept while it is hidden, so the dialog keeps
// its size.
QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // paths and messages are never markup
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

// The box of report lines: read-only, on the colour of a button, room for a
// few lines of a usual width; a step that hides it leaves its room empty.
QPlainTextEdit* makeReportBox(QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("reportBox"));
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    const QFontMetrics metrics(box->font());
    box->setMinimumSize(kReportColumns * metrics.averageCharWidth(), kReportRows * metrics.lineSpacing());
    QSizePolicy policy = box->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    box->setSizePolicy(policy);
    return box;
}

QTimer* makeSingleShot(QObject* parent, const char* name, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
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

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return ProgressDialog::tr("%1 s").arg(seconds);
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return ProgressDialog::tr("%1 min").arg(minutes);
    return ProgressDialog::tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

// The part done, from 0 to 1: by bytes where the total has any, else by
// files.
double doneShare(const ProgressCount& c)
{
    if (c.bytesTotal > 0)
        return qBound(0.0, double(c.bytes) / double(c.bytesTotal), 1.0);
    if (c.filesTotal > 0)
        return qBound(0.0, double(c.files) / double(c.filesTotal), 1.0);
    return 0;
}

} // namespace

QString progressCountText(const ProgressCount& count, qint64 elapsedMs, Qt::LayoutDirection direction)
{
    const QLocale locale;
    // In a right-to-left window a size ("1.5 MiB") reads left to right.
    const auto value = [direction](const QString& text) {
        return direction == Qt::RightToLeft ? leftToRightIsolate(text) : text;
    };
    QString text =
        ProgressDialog::tr("%1 of %2 files, %3 of %4")
            .arg(value(locale.toString(count.files)), value(locale.toString(count.filesTotal)),
                 value(locale.formattedDataSize(count.bytes)), value(locale.formattedDataSize(count.bytesTotal)));
    const double share = doneShare(count);
    if (elapsedMs >= kEstimateAfterMs && share > 0 && share < 1) {
        const qint64 leftMs = qint64(double(elapsedMs) * (1 - share) / share);
        text = ProgressDialog::tr("%1, about %2 left").arg(text, durationText((leftMs + 999) / 1000));
    }
    return text;
}

ProgressDialog::ProgressDialog(Language language, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint),
      m_language(language)
{
    setObjectName(QStringLiteral("progressDialog"));
    // Closing the busy dialog never ends the program by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Harbex \u2013 please wait:"));
    setLayoutDirection(directionOf(language));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    m_title = makeLabel(this, "titleLabel");
    m_title->setForegroundRole(QPalette::WindowText);
    // The message line may be far longer than the window is wide: a long
    // text is clipped at the far edge, and it starts at the left edge in both
    // editions, as a path reads.
    m_message = makeLabel(this, "messageLabel");
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_detail = makeLabel(this, "detailLabel");

    m_report = makeReportBox(this);

    m_keepReport = new QCheckBox(tr("Don't close report when finished"), this);
    m_keepReport->setObjectName(QStringLiteral("keepReportBox"));

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_counts = makeLabel(this, "countsLabel");
    m_counts->setAlignment(Qt::AlignCenter);

    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &ProgressDialog::close);

    layOut();

    m_flush = makeSingleShot(this, "flushTimer", kFlushMs);
    connect(m_flush, &QTimer::timeout, this, &ProgressDialog::flushReport);
    m_closeLater = makeSingleShot(this, "closeTimer", kReadingPauseSeconds * 1000);
    connect(m_closeLater, &QTimer::timeout, this, &ProgressDialog::closeFinished);

    reset();
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::layOut()
{
    // Top to bottom: the three lines, the report, the tick (at the reading
    // start: left in English, right in Arabic), the bar with the counts below
    // it and the button centred below.
    auto* barRow = new QHBoxLayout;
    barRow->addStretch(1);
    barRow->addWidget(m_bar, 4);
    barRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_detail);
    layout->addWidget(m_report, 1);
    layout->addWidget(m_keepReport, 0, Qt::AlignLeading);
    layout->addLayout(barRow);
    layout->addWidget(m_counts);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
    // A fixed frame, as large as its contents need in the platform's font;
    // it keeps its size whatever the lines say.
    setFixedSize(sizeHint());
}

void ProgressDialog::reset()
{
    m_closeLater->stop();
    m_flush->stop();
    m_pending.clear();
    m_title->clear();
    m_message->clear();
    m_detail->clear();
    m_report->clear();
    m_report->setVisible(true);
    m_keepReport->setChecked(false);
    m_bar->setRange(0, kBarMaximum);
    m_bar->setValue(0);
    m_counts->clear();
    m_counts->setVisible(false);
    m_filesTotal = m_bytesTotal = -1;
    m_inUse = false;
    m_failureShown = false;
    m_hiddenEnd.reset();
}

bool ProgressDialog::keepReportTicked() const
{
    return m_keepReport->isChecked();
}

QString ProgressDialog::reportText() const
{
    QString text = m_report->toPlainText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    for (const QString& line : m_pending)
        text += line + QLatin1Char('\n');
    return text;
}

void ProgressDialog::showStep(const ProgressStep& step)
{
    m_inUse = true;
    m_report->setVisible(step.showReport);
    // In the right-to-left edition a path or an English line keeps reading
    // left to right, an Arabic one right to left: each line is an isolate
    // that takes the direction of its own first letter.
    const auto shown = [this](const QString& text) {
        return m_language == Language::Arabic && !text.isEmpty() ? firstStrongIsolate(text) : text;
    };
    m_title->setText(shown(step.title));
    m_message->setText(shown(step.message));
    m_detail->setText(shown(step.detail));
    // Work goes on: a bar without a total only says so.
    if (m_filesTotal < 0 && m_bar->maximum() != 0)
        m_bar->setRange(0, 0);
}

void ProgressDialog::appendLine(const QString& line)
{
    m_inUse = true;
    m_pending.append(boxLine(line));
    if (isVisible() && !m_flush->isActive())
        m_flush->start();
}

void ProgressDialog::flushReport()
{
    if (m_pending.isEmpty())
        return;
    QTextCursor cursor(m_report->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_report->document()->isEmpty())
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(m_pending.join(QLatin1Char('\n')));
    m_pending.clear();
    m_report->moveCursor(QTextCursor::End);
    m_report->ensureCursorVisible();
}

void ProgressDialog::showCount(const ProgressCount& count)
{
    if (count.filesTotal != m_filesTotal || count.bytesTotal != m_bytesTotal) {
        // A new part of the job: its own total, its own clock.
        m_filesTotal = count.filesTotal;
        m_bytesTotal = count.bytesTotal;
        m_sinceTotal.start();
    }
    if (count.filesTotal <= 0) {
        m_counts->setVisible(false);
        return;
    }
    m_bar->setRange(0, kBarMaximum);
    m_bar->setValue(int(doneShare(count) * kBarMaximum));
    m_counts->setText(progressCountText(count, m_sinceTotal.elapsed(), directionOf(m_language)));
    m_counts->setVisible(true);
}

void ProgressDialog::showEnd(const QString& closingLine, bool pause, bool failed)
{
    m_hiddenEnd.reset();
    showStep({closingLine, QString(), QString(), true});
    appendLine(reportLineOf({closingLine, QString(), QString(), true}));
    flushReport();
    m_bar->setRange(0, kBarMaximum);
    m_bar->setValue(kBarMaximum);
    // What failed is read before the report goes: it stays until the user
    // closes it.
    m_failureShown = failed;
    if (m_keepReport->isChecked() || failed)
        return;
    if (pause)
        m_closeLater->start();
    else
        closeFinished();
}

bool ProgressDialog::isClosingAfterPause() const
{
    return m_closeLater->isActive();
}

bool ProgressDialog::keepsReport() const
{
    return isVisible() && (m_keepReport->isChecked() || m_failureShown);
}

void ProgressDialog::noteHiddenEnd(const QString& closingLine, bool failed)
{
    if (m_inUse)
        m_hiddenEnd = HiddenEnd{closingLine, failed};
}

bool ProgressDialog::showCurrent()
{
    if (!m_inUse)
        return false;
    if (m_hiddenEnd && !m_hiddenEnd->failed && !m_keepReport->isChecked()) {
        // The job went through while the dialog was away: nothing is left
        // to read (the main window's status line says how it ended).
        reset();
        return false;
    }
    showNormal();
    if (const std::optional<HiddenEnd> end = m_hiddenEnd)
        showEnd(end->closingLine, false, end->failed);
    return true;
}

void ProgressDialog::closeFinished()
{
    if (isVisible())
        hideEmptied();
}

void ProgressDialog::hideEmptied()
{
    hide();
    reset();
    emit closed();
}

void ProgressDialog::reject()
{
    close();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // Every close by the user asks the running job to stop.
    event->ignore();
    emit cancelRequested();
    hideEmptied();
}

void ProgressDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit minimizedChanged(isMinimized());
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    flushReport();
    QDialog::showEvent(event);
}

} // namespace harbex
