#pragma once

#include "core/restore/StoredItems.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

namespace harbex {

// The models of the two restore lists, in the order the store gives them;
// each view sorts them through a sort model (ListSortModel). Cells are shown
// as text (Qt::DisplayRole) and sort by their values (SortRole): copy
// numbers, sizes and dates as numbers and dates, texts ignoring letter case.
// Cells that hold paths, sizes, dates and file names are set apart as units
// of their own direction, so that they read left to right in the
// right-to-left edition too.
class RestoreListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // A text as a left-to-right unit (paths, sizes, dates).
    static QString leftToRight(const QString& text);
    // A text as a unit whose direction its first strong letter decides (names).
    static QString ownDirection(const QString& text);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    virtual QString caption(int section) const = 0;
};

// The upper list: one row per stored item.
class StoredItemsModel : public RestoreListModel {
    Q_OBJECT
public:
    enum Column { Name, Type, Location, Slot, ColumnCount };

    explicit StoredItemsModel(QObject* parent = nullptr);

    void setItems(QList<restore::StoredItem> items);
    const QList<restore::StoredItem>& items() const { return m_items; }
    const restore::StoredItem& item(int row) const { return m_items.at(row); }
    // The pictures of file and folder items.
    void setIcons(const QIcon& file, const QIcon& folder);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QString caption(int section) const override;

private:
    QList<restore::StoredItem> m_items;
    QIcon m_fileIcon;
    QIcon m_folderIcon;
};

// The lower list: one row per copy of the current item.
class StoredCopiesModel : public RestoreListModel {
    Q_OBJECT
public:
    // Date is the item's date the copy holds, Copied the moment the copy was
    // committed to the store.
    enum Column { No, Size, Date, Copied, BackupName, ColumnCount };

    explicit StoredCopiesModel(QObject* parent = nullptr);

    void setCopies(QList<restore::StoredCopy> copies);
    const QList<restore::StoredCopy>& copies() const { return m_copies; }
    const restore::StoredCopy& copy(int row) const { return m_copies.at(row); }
    // The row of a key ("N01"), or -1.
    int rowOfKey(const QString& key) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QString caption(int section) const override;

private:
    QList<restore::StoredCopy> m_copies;
};

} // namespace harbex
