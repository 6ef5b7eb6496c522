#pragma once

#include "core/restore/CopyComparison.h"
#include "gui/ListSortModel.h"
#include "gui/RestoreModels.h"

#include <optional>

namespace harbex {

// The rows of a comparison: one per entry that differs, with what happened
// to it (added, removed, changed), its path inside the trees, its size and
// date (of the later tree, or of the earlier one when it was removed) and
// why a changed entry differs.
class ComparisonModel : public RestoreListModel {
    Q_OBJECT
public:
    enum Column { Change, Path, Size, Date, Reason, ColumnCount };
    // The row's restore::Change as an int, for the filter.
    static constexpr int ChangeRole = Qt::UserRole + 2;

    using RestoreListModel::RestoreListModel;

    void setDifferences(QList<restore::Difference> differences);
    // The name shown for the roots themselves (the row of a file item).
    void setRootName(const QString& name) { m_rootName = name; }
    const QString& rootName() const { return m_rootName; }
    const QList<restore::Difference>& differences() const { return m_rows; }

    static QString changeText(restore::Change change);
    static QString reasonText(unsigned reasons);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QString caption(int section) const override;

private:
    QList<restore::Difference> m_rows;
    QString m_rootName;
};

// The sorted view of a comparison, showing one kind of change or all, and
// only the entries whose name matches a pattern ("*" any run, "?" one
// character, letters ignoring case; a text without either matches names
// that contain it).
class ComparisonFilter : public ListSortModel {
    Q_OBJECT
public:
    explicit ComparisonFilter(ComparisonModel* source, QObject* parent = nullptr);

    void setChange(std::optional<restore::Change> change);
    void setNamePattern(const QString& pattern);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ComparisonModel* m_model;
    std::optional<restore::Change> m_change;
    QString m_pattern;
};

// A name pattern as the filters use it: a text without a wildcard matches
// any name that contains it.
QString namePatternOf(const QString& typed);

} // namespace harbex
