/*
 * Holds the entries of a backup list as a flat Qt table of text cells, addressed by column number
 * or key. Beside the rows it counts how many entries hold each path, so a duplicate is found
 * without a scan; appending, removing, clearing and rewriting a path cell keep rows and counts in
 * step. Row changes are announced to the views one by one, unless a suspension wraps them in a
 * single model reset.
 */
#include "core/document/BackupListModel.h"

#include <algorithm>

namespace harbex {

namespace {

// Indexed by the Column enum, so the order here has to follow the enum's.
const char* const kKeys[BackupListModel::ColumnCount] = {"Name", "Type", "Size", "Date", "Location", "Path", "SP"};

} // namespace

BackupListModel::BackupListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// The match is exact, case included: "Type" gives 1, "type" gives -1.
int BackupListModel::columnOf(QStringView key)
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (key == QLatin1String(kKeys[c]))
            return c;
    }
    return -1;
}

QString BackupListModel::keyOf(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kKeys[column]) : QString();
}

// The default case serves Slot, but also catches numbers out of range, so callers check the column
// first.
QString& BackupListModel::field(BackupEntry& e, int column)
{
    switch (column) {
    case Name:
        return e.name;
    case Type:
        return e.type;
    case Size:
        return e.size;
    case Date:
        return e.date;
    case Location:
        return e.location;
    case Path:
        return e.path;
    default:
        return e.slot;
    }
}

const QString& BackupListModel::field(const BackupEntry& e, int column)
{
    // The cast only reuses the switch above; nothing is written, and the result is const again.
    return field(const_cast<BackupEntry&>(e), column);
}

QString BackupListModel::cell(int row, QStringView key) const
{
    const int column = columnOf(key);
    if (column < 0 || row < 0 || row >= count())
        return {};
    return field(m_entries.at(row), column);
}

void BackupListModel::setCell(int row, QStringView key, const QString& value)
{
    const int column = columnOf(key);
    if (column < 0 || row < 0 || row >= count())
        return;
    BackupEntry& e = m_entries[row];
    // The counts are moved while e.path still holds the old path; the assignment below overwrites
    // it.
    if (column == Path) {
        forgetPath(e.path);
        m_paths[value] += 1;
    }
    field(e, column) = value;
    if (!m_suspended)
        emit dataChanged(index(row, column), index(row, column));
}

int BackupListModel::append(const BackupEntry& entry)
{
    const int row = count();
    if (!m_suspended)
        beginInsertRows(QModelIndex(), row, row);
    m_entries.append(entry);
    // Counted even when the path is listed already; addEntry is the one that refuses duplicates.
    m_paths[entry.path] += 1;
    if (!m_suspended)
        endInsertRows();
    return row;
}

bool BackupListModel::addEntry(const BackupEntry& entry)
{
    if (containsPath(entry.path))
        return false;
    append(entry);
    return true;
}

// Drops one holder of the path. With two holders the count goes from 2 to 1 and the path stays
// known; at 0 the key must go, because containsPath tests only for its presence.
void BackupListModel::forgetPath(const QString& path)
{
    auto it = m_paths.find(path);
    if (it != m_paths.end() && --it.value() <= 0)
        m_paths.erase(it);
}

void BackupListModel::removeEntry(int row)
{
    if (row < 0 || row >= count())
        return;
    if (!m_suspended)
        beginRemoveRows(QModelIndex(), row, row);
    forgetPath(m_entries.at(row).path);
    m_entries.removeAt(row);
    if (!m_suspended)
        endRemoveRows();
}

void BackupListModel::clear()
{
    if (!m_suspended)
        beginResetModel();
    m_entries.clear();
    m_paths.clear();
    if (!m_suspended)
        endResetModel();
}

QStringList BackupListModel::paths() const
{
    QStringList out;
    out.reserve(count());
    for (const BackupEntry& e : m_entries)
        out.append(e.path);
    return out;
}

void BackupListModel::suspendDisplay()
{
    // Suspensions nest: only the step from 0 to 1 opens the reset, and only the step back to 0
    // closes it.
    if (m_suspended++ == 0)
        beginResetModel();
}

void BackupListModel::resumeDisplay()
{
    if (m_suspended > 0 && --m_suspended == 0)
        endResetModel();
}

void BackupListModel::setIcons(const QHash<QString, QIcon>& icons)
{
    m_icons = icons;
    // An empty list has no valid index to announce, hence the check.
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

int BackupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int BackupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const BackupEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return field(e, index.column());
    case Qt::DecorationRole:
        if (index.column() == Name && !e.icon.isEmpty())
            return m_icons.value(e.icon);
        return {};
    case IconKeyRole:
        return e.icon;
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return keyOf(section); // the captions equal the keys in both editions
    return QAbstractTableModel::headerData(section, orientation, role);
}

void BackupListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    // Stable, so rows that compare equal keep their order: sorting by Name and then by Type leaves
    // each type sorted by name. Descending flips the test instead of reversing the result, which
    // preserves this too.
    std::stable_sort(m_entries.begin(), m_entries.end(), [&](const BackupEntry& a, const BackupEntry& b) {
        const int c = QString::compare(field(a, column), field(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
}

} // namespace harbex
