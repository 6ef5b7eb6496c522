/*
 * Turns a list of differences into table rows and decides which of them a view shows.
 * setDifferences replaces the whole list; data() then gives each cell once as text for display and
 * once as a raw value for sorting. ComparisonFilter sorts by those raw values but filters on the
 * Difference records themselves, by kind of change and by name. A row with an empty relPath stands
 * for the roots and goes by m_rootName in both classes.
 */
#include "gui/ComparisonModel.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "core/util/PathNames.h"
#include "core/util/Wildcard.h"

namespace harbex {

void ComparisonModel::setDifferences(QList<restore::Difference> differences)
{
    beginResetModel();
    m_rows = std::move(differences);
    endResetModel();
}

QString ComparisonModel::changeText(restore::Change change)
{
    switch (change) {
    case restore::Change::Added:
        return tr("Added");
    case restore::Change::Removed:
        return tr("Removed");
    case restore::Change::Changed:
        return tr("Changed");
    }
    return {};
}

// Tests each bit by itself, so several reasons can show at once: kSize | kDate gives "size, date",
// and 0 gives an empty text.
QString ComparisonModel::reasonText(unsigned reasons)
{
    QStringList parts;
    if (reasons & restore::reason::kKind)
        parts.append(tr("kind"));
    if (reasons & restore::reason::kSize)
        parts.append(tr("size"));
    if (reasons & restore::reason::kDate)
        parts.append(tr("date"));
    if (reasons & restore::reason::kContent)
        parts.append(tr("content"));
    return parts.join(QStringLiteral(", "));
}

int ComparisonModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ComparisonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ComparisonModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const restore::Difference& d = m_rows.at(index.row());
    const EntryInfo& e = d.entry();
    // Folders count as 0 here, which keeps them together when sorting by size; their displayed
    // size is left empty.
    const qint64 size = e.isFolder() ? 0 : e.size;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // Inside this class a bare Change is the column; the kind of change has to be written
        // restore::Change.
        case Change:
            return changeText(d.change);
        case Path:
            return d.relPath.isEmpty() ? ownDirection(m_rootName) : leftToRight(d.relPath);
        case Size:
            return e.isFolder() ? QString() : leftToRight(path::sizeText(size));
        case Date:
            return leftToRight(formatGeneralDate(wallClockFromEpoch(e.mtimeSec)));
        case Reason:
            return reasonText(d.reasons);
        default:
            return {};
        }
    }
    // Raw values, because text sorts wrongly: "10" would come before "9".
    if (role == SortRole) {
        switch (index.column()) {
        case Change:
            return int(d.change);
        case Path:
            return d.relPath.isEmpty() ? m_rootName : d.relPath;
        case Size:
            return size;
        case Date:
            return e.mtimeSec;
        case Reason:
            return d.reasons;
        default:
            return {};
        }
    }
    if (role == ChangeRole)
        return int(d.change);
    return {};
}

QString ComparisonModel::caption(int section) const
{
    switch (section) {
    case Change:
        return tr("Change");
    case Path:
        return tr("Path");
    case Size:
        return tr("Size");
    case Date:
        return tr("Date");
    case Reason:
        return tr("Why");
    default:
        return {};
    }
}

ComparisonFilter::ComparisonFilter(ComparisonModel* source, QObject* parent)
    : ListSortModel(source, RestoreListModel::SortRole, parent),
      m_model(source)
{
}

void ComparisonFilter::setChange(std::optional<restore::Change> change)
{
    m_change = change;
    // Has the proxy run filterAcceptsRow again; without it the view would keep the rows of the old
    // filter.
    invalidateFilter();
}

void ComparisonFilter::setNamePattern(const QString& pattern)
{
    m_pattern = namePatternOf(pattern);
    invalidateFilter();
}

// A row has to pass both tests. The pattern is held against the result of path::fileName, not
// against the whole relPath.
bool ComparisonFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid() || sourceRow >= m_model->differences().size())
        return false;
    const restore::Difference& d = m_model->differences().at(sourceRow);
    if (m_change && d.change != *m_change)
        return false;
    const QString name = d.relPath.isEmpty() ? m_model->rootName() : path::fileName(d.relPath);
    return m_pattern.isEmpty() || wildcardMatch(name, m_pattern);
}

// "report" with spaces around it becomes "*report*", while "*.txt" stays as typed. Blank input
// gives an empty pattern, which the filter takes as no restriction.
QString namePatternOf(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')))
        return text;
    return QLatin1Char('*') + text + QLatin1Char('*');
}

} // namespace harbex
