#pragma once

#include "core/document/ListEntries.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>

namespace harbex {

// The entries of the open backup list as the main window's views show them:
// one row per entry, in the list's own order, with the columns Name, Type,
// Size, Date, Location and the hidden Path and SP. The model follows every
// change of the entries. Cells are shown as text (Qt::DisplayRole) and sort
// by their values (SortRole): sizes as numbers of bytes, dates as dates,
// slots as numbers. A view sorts through a sort model over this one.
class BackupListModel : public QAbstractTableModel, private ListEntries::Observer {
    Q_OBJECT
public:
    enum Column { Name, Type, Size, Date, Location, Path, Slot, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit BackupListModel(ListEntries& entries, QObject* parent = nullptr);
    ~BackupListModel() override;

    const ListEntries& entries() const { return *m_entries; }
    // Puts the entries in the order of the rows given (row n shows the entry
    // that was row order[n]): the order a view shows is the order the next
    // save writes.
    void adoptOrder(const QList<int>& order);
    // What the last backup run left out of each folder item, by stored
    // path; the Size cell's tool tip tells it (the size counts only what
    // is backed up). Another list's entries forget it.
    void setLeftOut(const QHash<QString, LeftOutCounts>& leftOut);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows.
    static QString displayText(const BackupEntry& entry, int column);

private:
    QVariant sortValue(const BackupEntry& entry, int column) const;
    QVariant toolTip(const BackupEntry& entry, int column) const;
    QIcon iconOf(const BackupEntry& entry) const;

    void aboutToInsert(int row) override;
    void inserted() override;
    void aboutToRemove(int row) override;
    void removed() override;
    void aboutToReorder() override;
    void reordered(const QList<int>& newRowOf) override;
    void aboutToReset() override;
    void wasReset() override;
    void entriesGone() override;

    ListEntries* m_entries;
    QList<QIcon> m_icons; // by kind
    QList<QIcon> m_missingIcons;
    QHash<QString, LeftOutCounts> m_leftOut;
};

} // namespace harbex
