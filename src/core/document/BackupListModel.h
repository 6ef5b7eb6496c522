#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

namespace harbex {

// One entry of a backup list: seven text cells addressed by column key, plus
// the key of its picture ("File", "Folder", "Rule" or none).
struct BackupEntry {
    QString name;
    QString type;
    QString size;
    QString date;
    QString location;
    QString path; // the stored path: exactly the entry's line in the list file
    QString slot; // the location slot, at least two digits (column "SP")
    QString icon;
};

// The entries of the open backup list, in display order. The main window's
// views show it; the list file is loaded into it and saved from it.
class BackupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Type, Size, Date, Location, Path, Slot, ColumnCount };
    static constexpr int IconKeyRole = Qt::UserRole + 1;

    explicit BackupListModel(QObject* parent = nullptr);

    // The column of a key ("Name", "Type", "Size", "Date", "Location", "Path",
    // "SP"), or -1.
    static int columnOf(QStringView key);
    static QString keyOf(int column);

    int count() const { return int(m_entries.size()); }
    const BackupEntry& entry(int row) const { return m_entries.at(row); }
    // A cell of row (0-based) by column key; "" for an unknown key or row.
    QString cell(int row, QStringView key) const;
    void setCell(int row, QStringView key, const QString& value);

    bool containsPath(const QString& path) const { return m_paths.contains(path); }
    // Appends an entry and returns its row.
    int append(const BackupEntry& entry);
    // Appends the entry unless its path is listed already; false then.
    bool addEntry(const BackupEntry& entry);
    void removeEntry(int row);
    void clear();
    // The stored paths in display order.
    QStringList paths() const;

    // While the display is suspended, changes are gathered and the views are
    // told once when it resumes, so a long list is not redrawn line by line.
    void suspendDisplay();
    void resumeDisplay();

    // The pictures of the icon keys, supplied by the window that shows them.
    void setIcons(const QHash<QString, QIcon>& icons);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorting reorders the entries themselves: the display order is the order
    // the next save writes.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static QString& field(BackupEntry& e, int column);
    static const QString& field(const BackupEntry& e, int column);
    void forgetPath(const QString& path);

    QList<BackupEntry> m_entries;
    QHash<QString, int> m_paths; // how many entries hold each stored path
    QHash<QString, QIcon> m_icons;
    int m_suspended = 0;
};

} // namespace harbex
