/*
 * Lets the user ask for a verify and shows what came of it; no comparing is done here. The Verify
 * button emits verifyRequested with the state of the quick box. The outcome comes back through
 * showStarted(), which clears the last one, and showOutcome(), which fills the label and the list;
 * both stay hidden until there is something to show. The list's text may carry directional marks
 * for display, which differences() takes out again.
 */
#include "gui/VerifyDialog.h"

#include "core/verify/VerifyRun.h"
#include "gui/TextDirection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harbex {

VerifyDialog::VerifyDialog(const QString& listPath, Language language, QWidget* parent)
    : QDialog(parent),
      m_language(language)
{
    setObjectName(QStringLiteral("verifyDialog"));
    setWindowTitle(tr("Verify backups"));
    applyEdition(this, language);

    // The path is isolated so that its parts keep their order within an Arabic sentence; the plain
    // text format below keeps a < or & in it from being read as markup.
    auto* intro = new QLabel(tr("Harbex compares copy 1 of every item of the list %1 with the item as it is now, "
                                "file by file, and checks that the store holds nothing that does not belong. "
                                "Nothing is changed.")
                                 .arg(leftToRightIsolate(listPath)),
                             this);
    intro->setObjectName(QStringLiteral("verifyIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    m_quick = new QCheckBox(tr("&Quick: compare sizes and dates only, without reading the files"), this);
    m_quick->setObjectName(QStringLiteral("quickVerifyBox"));

    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("verifyOutcome"));
    m_outcome->setTextFormat(Qt::PlainText);
    m_outcome->setWordWrap(true);
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_outcome->setVisible(false);
    // One difference a line, wrapped to the dialog's width, to be read,
    // selected and copied.
    m_differences = new QPlainTextEdit(this);
    m_differences->setObjectName(QStringLiteral("differencesView"));
    m_differences->setReadOnly(true);
    m_differences->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_differences->setVisible(false);
    m_differences->setMinimumHeight(textWidth(m_differences, 20));

    m_start = new QPushButton(tr("&Verify"), this);
    m_start->setObjectName(QStringLiteral("startVerifyButton"));
    m_start->setDefault(true);
    // The box is read at the click, so the signal carries the choice as it stands then.
    connect(m_start, &QPushButton::clicked, this, [this] { emit verifyRequested(quick()); });
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_quick);
    layout->addWidget(m_outcome);
    // Among the widgets the list alone has a stretch factor, so it takes the extra height when the
    // dialog grows.
    layout->addWidget(m_differences, 1);
    layout->addLayout(buttons);
    setMinimumWidth(textWidth(this, 90));
}

bool VerifyDialog::quick() const
{
    return m_quick->isChecked();
}

void VerifyDialog::showStarted()
{
    m_outcome->clear();
    m_outcome->setVisible(false);
    m_differences->clear();
    m_differences->setVisible(false);
}

void VerifyDialog::showOutcome(const VerifyResult& result)
{
    QString text;
    // The order of the tests matters: a cancelled run is named as such whatever its status, and a
    // failed run without differences is told apart from one that found some. A run cancelled after
    // two differences gives the "stopped" text with both lines below it.
    if (result.cancelled) {
        text = tr("The verification was stopped before its end.");
    } else if (result.status == RunStatus::Ok) {
        text = tr("No differences: every item matches its stored copy, and the store is in order "
                  "(items compared: %1, files read: %2).")
                   .arg(result.items)
                   .arg(result.filesRead);
    } else if (result.differences.isEmpty()) {
        text = tr("The backups of this list could not be verified: the busy dialog's report says why.");
    } else {
        text = tr("Differences found: %1. The store does not hold what the list names as it is now:")
                   .arg(result.differences.size());
    }
    m_outcome->setText(text);
    m_outcome->setVisible(true);
    // A line that holds no Arabic (a path, the English edition's text) reads
    // left to right also inside the Arabic edition.
    const QString lines = result.differences.join(QLatin1Char('\n'));
    m_differences->setPlainText(m_language == Language::Arabic ? isolateLeftToRightLines(lines) : lines);
    m_differences->setVisible(!result.differences.isEmpty());
    // Comes after the visibility is set, as hidden widgets take no room in the layout.
    adjustSize();
}

QString VerifyDialog::outcomeText() const
{
    return m_outcome->text();
}

QStringList VerifyDialog::differences() const
{
    const QString text = withoutIsolates(m_differences->toPlainText());
    // Splitting an empty text would give a list of one empty string, so the case of no differences
    // is answered on its own.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace harbex
