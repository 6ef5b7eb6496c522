#pragma once

#include "core/restore/CopyComparison.h"
#include "gui/BackgroundWork.h"
#include "gui/Editions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace harbex {

class ComparisonFilter;
class ComparisonModel;

// "Compare with present" and "Compare copies": what differs between two
// trees, one row per entry added, removed or changed, with the counts,
// sorted by any column and filtered by the kind of change and by a name
// pattern. The comparison runs on a thread of its own (it only reads) and can
// be stopped; "Check content" compares again, reading the files whose size
// and date agree.
class ComparisonDialog : public QDialog {
    Q_OBJECT
public:
    // The comparison itself, run on the dialog's background thread with the
    // options chosen and the stop request of that run.
    using Compare = std::function<restore::Comparison(const restore::CompareOptions&, const CancelRequest&)>;

    // rootName: what the row of the roots themselves is called (the item's
    // name, for a file item).
    ComparisonDialog(const QString& title, const QString& intro, const QString& rootName, Compare compare,
                     Language language, QWidget* parent = nullptr);

    // Compares again (stopping a comparison still running).
    void start();
    void stop();
    bool isRunning() const { return !m_work->isIdle(); }

    QString summaryText() const;
    QTreeView* comparisonView() const { return m_view; }
    ComparisonModel* comparisonModel() const { return m_model; }
    ComparisonFilter* comparisonFilter() const { return m_filter; }
    BackgroundWork* backgroundWork() const { return m_work; }

    // The counts as the summary says them.
    static QString countsText(const restore::Comparison& comparison);

signals:
    // A comparison has ended and its rows are shown.
    void compared();

private:
    void showComparison(restore::Comparison comparison);
    void filterChanged();

    Compare m_compare;
    BackgroundWork* m_work = nullptr;
    BackgroundWork::Ticket m_running;
    ComparisonModel* m_model = nullptr;
    ComparisonFilter* m_filter = nullptr;
    QTreeView* m_view = nullptr;
    QLabel* m_summary = nullptr;
    QCheckBox* m_checkContent = nullptr;
    QComboBox* m_change = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_again = nullptr;
    QPushButton* m_stop = nullptr;
};

} // namespace harbex
