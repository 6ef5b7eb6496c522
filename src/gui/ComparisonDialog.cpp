/*
 * Shows what differs between two trees and runs the comparison that finds it. start() hands a copy
 * of the comparison function and the options to BackgroundWork and keeps the ticket in m_running;
 * the result comes back to showComparison, which fills the summary and the model, and
 * ComparisonFilter passes the rows on to the view. stop() asks the run to end and leaves the rows
 * alone. Changing a filter does not compare again, while toggling the content box does. Once the
 * first run has started, one of "Compare again" and "Stop" is enabled and the other disabled.
 */
#include "gui/ComparisonDialog.h"

#include "gui/ComparisonModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace harbex {

ComparisonDialog::ComparisonDialog(const QString& title, const QString& intro, const QString& rootName, Compare compare,
                                   Language language, QWidget* parent)
    : QDialog(parent),
      m_compare(std::move(compare))
{
    setObjectName(QStringLiteral("comparisonDialog"));
    setWindowTitle(title);
    applyEdition(this, language);
    m_work = new BackgroundWork(this);

    auto* introLabel = new QLabel(intro, this);
    introLabel->setObjectName(QStringLiteral("comparisonIntro"));
    // Plain text, because a label left to detect the format itself could take tags in the caller's
    // text for markup.
    introLabel->setTextFormat(Qt::PlainText);
    introLabel->setWordWrap(true);

    m_checkContent = new QCheckBox(tr("Check &content of files whose size and date agree"), this);
    m_checkContent->setObjectName(QStringLiteral("checkContentBox"));
    connect(m_checkContent, &QCheckBox::toggled, this, &ComparisonDialog::start);

    m_change = new QComboBox(this);
    m_change->setObjectName(QStringLiteral("changeFilterBox"));
    // -1 marks the entry without a filter; the others carry their restore::Change as an int, which
    // filterChanged casts back.
    m_change->addItem(tr("All changes"), -1);
    m_change->addItem(tr("Added"), int(restore::Change::Added));
    m_change->addItem(tr("Removed"), int(restore::Change::Removed));
    m_change->addItem(tr("Changed"), int(restore::Change::Changed));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameFilterEdit"));
    m_name->setPlaceholderText(tr("Filter by name (* and ? match any text and one character)"));
    m_name->setClearButtonEnabled(true);
    // Connected only after the entries are in: the first addItem moves the current index from -1
    // to 0 and would call filterChanged while m_filter is still null.
    connect(m_change, &QComboBox::currentIndexChanged, this, &ComparisonDialog::filterChanged);
    connect(m_name, &QLineEdit::textChanged, this, &ComparisonDialog::filterChanged);

    m_model = new ComparisonModel(this);
    m_model->setRootName(rootName);
    m_filter = new ComparisonFilter(m_model, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("comparisonView"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_filter);
    // Set before sorting is enabled, since setSortingEnabled sorts at once by the column and order
    // the header shows.
    m_view->header()->setSortIndicator(ComparisonModel::Path, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->setColumnWidth(ComparisonModel::Change, textWidth(m_view, 12));
    m_view->setColumnWidth(ComparisonModel::Path, textWidth(m_view, 45));
    m_view->setColumnWidth(ComparisonModel::Size, textWidth(m_view, 12));
    m_view->setColumnWidth(ComparisonModel::Date, textWidth(m_view, 22));
    m_view->setMinimumSize(textWidth(m_view, 100), textWidth(m_view, 28));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("comparisonSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);

    m_again = new QPushButton(tr("Compare &again"), this);
    m_again->setObjectName(QStringLiteral("compareAgainButton"));
    connect(m_again, &QPushButton::clicked, this, &ComparisonDialog::start);
    m_stop = new QPushButton(tr("&Stop"), this);
    m_stop->setObjectName(QStringLiteral("stopCompareButton"));
    connect(m_stop, &QPushButton::clicked, this, &ComparisonDialog::stop);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* filters = new QHBoxLayout;
    filters->addWidget(m_change);
    filters->addWidget(m_name, 1);
    filters->addWidget(m_checkContent);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_again);
    buttons->addWidget(m_stop);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(textWidth(this, 120), textWidth(this, 60));
    // Has to come last, because start() reads the content box and writes to the summary and both
    // buttons.
    start();
}

// The rows of the previous comparison stay in the view until showComparison replaces them.
void ComparisonDialog::start()
{
    // A run still going is asked to stop before its ticket is replaced; after that m_running
    // stands for the new run, and stop() no longer reaches the old one.
    if (m_running)
        m_running->request(CancelRequest::Cause::ProgressClosed);
    restore::CompareOptions options;
    options.checkContent = m_checkContent->isChecked();
    m_summary->setText(tr("Comparing..."));
    m_again->setEnabled(false);
    m_stop->setEnabled(true);
    // The job holds its own copies of the function and the options, so it does not read the
    // dialog's members from the other thread.
    m_running =
        m_work->start([compare = m_compare, options](const CancelRequest& stop) { return compare(options, stop); },
                      [this](restore::Comparison comparison) { showComparison(std::move(comparison)); });
}

void ComparisonDialog::stop()
{
    // The ticket stays set after a stop, so isRequested is what makes a second call do nothing.
    if (!m_running || m_running->isRequested())
        return;
    m_running->request(CancelRequest::Cause::ProgressClosed);
    m_summary->setText(tr("The comparison was stopped before its end; compare again to see what differs."));
    m_again->setEnabled(true);
    m_stop->setEnabled(false);
}

void ComparisonDialog::showComparison(restore::Comparison comparison)
{
    m_running.reset();
    m_again->setEnabled(true);
    m_stop->setEnabled(false);
    // Made while the comparison is still whole, as the next line moves its differences out.
    m_summary->setText(countsText(comparison));
    m_model->setDifferences(std::move(comparison.differences));
    // Sent last, so that a listener finds the summary, buttons and rows up to date.
    emit compared();
}

// Joins up to three sentences with spaces. With 2 files added, 0 removed, 1 changed and 40
// unchanged, the first reads "Files added: 2, removed: 0, changed: 1, unchanged: 40."; the one on
// folders follows only when a folder was added or removed.
QString ComparisonDialog::countsText(const restore::Comparison& comparison)
{
    const restore::ComparisonCounts& c = comparison.counts;
    QStringList parts;
    if (comparison.same())
        parts.append(tr("Nothing differs: %1 files are the same.").arg(c.unchanged));
    else
        parts.append(tr("Files added: %1, removed: %2, changed: %3, unchanged: %4.")
                         .arg(c.added)
                         .arg(c.removed)
                         .arg(c.changed)
                         .arg(c.unchanged));
    if (c.foldersAdded > 0 || c.foldersRemoved > 0)
        parts.append(tr("Folders added: %1, removed: %2.").arg(c.foldersAdded).arg(c.foldersRemoved));
    // Tested apart from same(), and only the first failure is quoted. Its text goes in with the
    // last arg(), so a "%1" inside it is not filled in.
    if (!comparison.failures.isEmpty())
        parts.append(tr("Not everything could be read (%1 places), for instance: %2")
                         .arg(comparison.failures.size())
                         .arg(comparison.failures.front().error.text));
    return parts.join(QLatin1Char(' '));
}

QString ComparisonDialog::summaryText() const
{
    return m_summary->text();
}

void ComparisonDialog::filterChanged()
{
    const int change = m_change->currentData().toInt();
    // A negative value becomes nullopt, which lets all kinds of change through.
    m_filter->setChange(change < 0 ? std::nullopt : std::optional(restore::Change(change)));
    m_filter->setNamePattern(m_name->text());
}

} // namespace harbex
