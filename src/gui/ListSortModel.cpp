/*
 * Sorts a source model through Qt's proxy and translates row numbers between the two by way of
 * column 0.
 */
#include "gui/ListSortModel.h"

namespace harbex {

ListSortModel::ListSortModel(QAbstractItemModel* source, int sortRole, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(sortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Source changes re-sort the view, so a row number held across one may be stale.
    setDynamicSortFilter(true);
    setSourceModel(source);
}

int ListSortModel::sourceRow(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

int ListSortModel::viewRow(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    const QModelIndex shown = mapFromSource(sourceModel()->index(sourceRow, 0));
    return shown.isValid() ? shown.row() : -1;
}

QList<int> ListSortModel::sourceOrder() const
{
    QList<int> order;
    order.reserve(rowCount());
    // Source values 30, 10, 20 sorted ascending give 1, 2, 0.
    for (int r = 0; r < rowCount(); ++r)
        order.append(sourceRow(r));
    return order;
}

} // namespace harbex
