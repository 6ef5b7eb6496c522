#pragma once

#include <QSortFilterProxyModel>

namespace harbex {

// The sorted view of a list's model: rows sort by the values the model gives
// for its sort role (sizes as numbers, dates as dates, texts ignoring letter
// case), and rows of equal value keep the model's order. Every list view of
// the windows shows its model through one of these.
class ListSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ListSortModel(QAbstractItemModel* source, int sortRole, QObject* parent = nullptr);

    // The model's row of a row of this view, and back; -1 for none.
    int sourceRow(int row) const;
    int viewRow(int sourceRow) const;
    // The model's rows in the order this view shows them.
    QList<int> sourceOrder() const;
};

} // namespace harbex
