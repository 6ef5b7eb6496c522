/*
 * Shows a message and, below it, one read-only command line with a button that copies it. The
 * constructor builds every widget, and the line field is the only place the text is kept, so both
 * line() and copyLine() read it back from there. An empty line hides the field and its button,
 * which leaves a plain message with Close.
 */
#include "gui/CrontabDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harbex {

CrontabDialog::CrontabDialog(const QString& message, const QString& line, Language language, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("crontabDialog"));
    setWindowTitle(tr("Backups without a service manager"));
    applyEdition(this, language);

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("crontabMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(textWidth(text, 75));

    // The line is a command: it reads left to right in both editions, and
    // it is there to be selected and copied, not edited.
    m_line = new QLineEdit(line, this);
    m_line->setObjectName(QStringLiteral("crontabLine"));
    m_line->setReadOnly(true);
    m_line->setLayoutDirection(Qt::LeftToRight);
    m_line->setVisible(!line.isEmpty());
    // Measured from the text itself, so that a long line shows whole; the four extra characters
    // leave room for the field's frame and margins.
    m_line->setMinimumWidth(m_line->fontMetrics().horizontalAdvance(line) + textWidth(m_line, 4));

    m_copy = new QPushButton(tr("&Copy"), this);
    m_copy->setObjectName(QStringLiteral("copyCrontabLineButton"));
    m_copy->setVisible(!line.isEmpty());
    connect(m_copy, &QPushButton::clicked, this, &CrontabDialog::copyLine);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter pressed in the line field closes the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(m_line, 1);
    lineRow->addWidget(m_copy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(lineRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

QString CrontabDialog::line() const
{
    return m_line->text();
}

void CrontabDialog::copyLine()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_line->text());
    // Selecting the whole line shows the user what was copied.
    m_line->selectAll();
}

} // namespace harbex
