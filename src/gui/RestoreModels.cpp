#include "gui/RestoreModels.h"

#include "core/util/DateValues.h"

namespace harbex {

namespace {

constexpr QChar kLeftToRightIsolate = QChar(0x2066);
constexpr QChar kFirstStrongIsolate = QChar(0x2068);
constexpr QChar kPopIsolate = QChar(0x2069);

bool lessText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString RestoreListModel::leftToRight(const QString& text)
{
    return text.isEmpty() ? text : kLeftToRightIsolate + text + kPopIsolate;
}

QString RestoreListModel::ownDirection(const QString& text)
{
    return text.isEmpty() ? text : kFirstStrongIsolate + text + kPopIsolate;
}

// The stored items.

StoredItemsModel::StoredItemsModel(QObject* parent) : RestoreListModel(parent)
{
}

int StoredItemsModel::columnOf(QStringView key)
{
    static const char* const kKeys[] = {"Name", "Type", "Orginal Location", "SP"};
    for (int c = 0; c < ColumnCount; ++c) {
        if (key == QLatin1String(kKeys[c]))
            return c;
    }
    return -1;
}

void StoredItemsModel::setItems(QList<restore::StoredItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    sortItems(m_sortColumn, m_sortOrder, false);
    endResetModel();
}

void StoredItemsModel::setIcons(const QIcon& file, const QIcon& folder)
{
    m_fileIcon = file;
    m_folderIcon = folder;
}

int StoredItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int StoredItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StoredItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const restore::StoredItem& item = m_items.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return ownDirection(item.name);
        case Type:
            return item.isFolder() ? item.type : leftToRight(item.type);
        case Location:
            return leftToRight(item.location);
        case Slot:
            return QString::number(qMax(item.slot, 0));
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == Name)
        return item.isFolder() ? m_folderIcon : m_fileIcon;
    if (role == Qt::ToolTipRole && index.column() == Location)
        return leftToRight(item.location);
    return {};
}

QVariant StoredItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Type:
        return tr("Type");
    case Location:
        return tr("Orginal Location");
    case Slot:
        return tr("SP");
    default:
        return {};
    }
}

void StoredItemsModel::sort(int column, Qt::SortOrder order)
{
    sortItems(column, order, true);
}

void StoredItemsModel::sortItems(int column, Qt::SortOrder order, bool announce)
{
    using restore::StoredItem;
    switch (column) {
    case Type:
        sortRows(
            m_items, column, order, [](const StoredItem& a, const StoredItem& b) { return lessText(a.type, b.type); },
            announce);
        break;
    case Location:
        sortRows(
            m_items, column, order,
            [](const StoredItem& a, const StoredItem& b) { return lessText(a.location, b.location); }, announce);
        break;
    case Slot:
        sortRows(
            m_items, column, order, [](const StoredItem& a, const StoredItem& b) { return a.slot < b.slot; }, announce);
        break;
    default:
        sortRows(
            m_items, Name, order, [](const StoredItem& a, const StoredItem& b) { return lessText(a.name, b.name); },
            announce);
        break;
    }
}

// The copies of the current item.

StoredCopiesModel::StoredCopiesModel(QObject* parent) : RestoreListModel(parent)
{
}

int StoredCopiesModel::columnOf(QStringView key)
{
    static const char* const kKeys[] = {"No", "Size", "Date", "BackupName"};
    for (int c = 0; c < ColumnCount; ++c) {
        if (key == QLatin1String(kKeys[c]))
            return c;
    }
    return -1;
}

void StoredCopiesModel::setCopies(QList<restore::StoredCopy> copies)
{
    beginResetModel();
    m_copies = std::move(copies);
    sortCopies(m_sortColumn, m_sortOrder, false);
    endResetModel();
}

int StoredCopiesModel::rowOfKey(const QString& key) const
{
    for (qsizetype r = 0; r < m_copies.size(); ++r) {
        if (m_copies.at(r).key == key)
            return int(r);
    }
    return -1;
}

int StoredCopiesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_copies.size());
}

int StoredCopiesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StoredCopiesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_copies.size() || role != Qt::DisplayRole)
        return {};
    const restore::StoredCopy& copy = m_copies.at(index.row());
    switch (index.column()) {
    case No:
        return leftToRight(copy.key);
    case Size:
        return leftToRight(copy.sizeText);
    case Date:
        return leftToRight(formatGeneralDate(copy.date));
    case BackupName:
        return leftToRight(copy.path);
    default:
        return {};
    }
}

QVariant StoredCopiesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case No:
        return tr("No");
    case Size:
        return tr("Size");
    case Date:
        return tr("Date");
    case BackupName:
        return tr("BackupName");
    default:
        return {};
    }
}

void StoredCopiesModel::sort(int column, Qt::SortOrder order)
{
    sortCopies(column, order, true);
}

void StoredCopiesModel::sortCopies(int column, Qt::SortOrder order, bool announce)
{
    using restore::StoredCopy;
    switch (column) {
    case Size:
        sortRows(
            m_copies, column, order, [](const StoredCopy& a, const StoredCopy& b) { return a.bytes < b.bytes; },
            announce);
        break;
    case Date:
        sortRows(
            m_copies, column, order, [](const StoredCopy& a, const StoredCopy& b) { return a.date < b.date; },
            announce);
        break;
    case BackupName:
        sortRows(
            m_copies, column, order, [](const StoredCopy& a, const StoredCopy& b) { return lessText(a.path, b.path); },
            announce);
        break;
    default:
        sortRows(
            m_copies, No, order, [](const StoredCopy& a, const StoredCopy& b) { return lessText(a.key, b.key); },
            announce);
        break;
    }
}

} // namespace harbex
