#pragma once

#include "core/restore/StoredItems.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <algorithm>
#include <numeric>

namespace harbex {

// The models of the two restore lists. Each keeps its rows in display order:
// sorting reorders the rows themselves (keeping the current and selected
// rows), and new rows are sorted as the list is sorted. Cells that hold
// paths, sizes, dates and file names are set apart as units of their own
// direction, so that they read left to right in the right-to-left edition
// too.
class RestoreListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // A text as a left-to-right unit (paths, sizes, dates).
    static QString leftToRight(const QString& text);
    // A text as a unit whose direction its first strong letter decides (names).
    static QString ownDirection(const QString& text);

protected:
    // Sorts the rows by a "less" of rows, stably, keeping persistent indexes.
    template <class Row, class Less>
    void sortRows(QList<Row>& rows, int column, Qt::SortOrder order, Less less, bool announce)
    {
        m_sortColumn = column;
        m_sortOrder = order;
        if (announce)
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<int> newOrder(rows.size());
        std::iota(newOrder.begin(), newOrder.end(), 0);
        std::stable_sort(newOrder.begin(), newOrder.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? less(rows.at(a), rows.at(b)) : less(rows.at(b), rows.at(a));
        });
        QList<Row> sorted;
        sorted.reserve(rows.size());
        QList<int> newRowOf(rows.size());
        for (qsizetype n = 0; n < newOrder.size(); ++n) {
            sorted.append(rows.at(newOrder.at(n)));
            newRowOf[newOrder.at(n)] = int(n);
        }
        rows = std::move(sorted);
        if (!announce)
            return;
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to.append(i.isValid() ? index(newRowOf.at(i.row()), i.column()) : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The upper list: one row per stored item.
class StoredItemsModel : public RestoreListModel {
    Q_OBJECT
public:
    enum Column { Name, Type, Location, Slot, ColumnCount };

    explicit StoredItemsModel(QObject* parent = nullptr);

    // The column of a key ("Name", "Type", "Orginal Location", "SP"), or -1.
    static int columnOf(QStringView key);

    void setItems(QList<restore::StoredItem> items);
    const QList<restore::StoredItem>& items() const { return m_items; }
    const restore::StoredItem& item(int row) const { return m_items.at(row); }
    // The pictures of file and folder items.
    void setIcons(const QIcon& file, const QIcon& folder);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortItems(int column, Qt::SortOrder order, bool announce);

    QList<restore::StoredItem> m_items;
    QIcon m_fileIcon;
    QIcon m_folderIcon;
};

// The lower list: one row per copy of the current item.
class StoredCopiesModel : public RestoreListModel {
    Q_OBJECT
public:
    enum Column { No, Size, Date, BackupName, ColumnCount };

    explicit StoredCopiesModel(QObject* parent = nullptr);

    // The column of a key ("No", "Size", "Date", "BackupName"), or -1.
    static int columnOf(QStringView key);

    void setCopies(QList<restore::StoredCopy> copies);
    const QList<restore::StoredCopy>& copies() const { return m_copies; }
    const restore::StoredCopy& copy(int row) const { return m_copies.at(row); }
    // The row of a key ("N01"), or -1.
    int rowOfKey(const QString& key) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortCopies(int column, Qt::SortOrder order, bool announce);

    QList<restore::StoredCopy> m_copies;
};

} // namespace harbex
