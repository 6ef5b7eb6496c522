/*
 * Feeds the two restore lists: each model holds a list of rows and answers a view's questions from
 * it, cell by cell. setItems or setCopies swaps the whole list in one model reset; after that
 * headerData asks the subclass for its caption, and data gives a text for showing and a plain
 * value for sorting. The two can differ, since shown texts may carry invisible direction marks or
 * stay blank for a missing value. Rows count as in the held list, not as a sorted view shows them.
 */
#include "gui/RestoreModels.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"

#include <limits>

namespace harbex {

namespace {

constexpr QChar kLeftToRightIsolate = QChar(0x2066);
constexpr QChar kFirstStrongIsolate = QChar(0x2068);
constexpr QChar kPopIsolate = QChar(0x2069);

// An invalid date becomes the smallest qint64, so in an ascending sort it comes before the real
// dates instead of landing among them.
qint64 dateValue(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

// The closing mark ends the unit, so text after it keeps its own direction. An empty text stays
// empty; otherwise a blank cell would hold two invisible characters.
QString RestoreListModel::leftToRight(const QString& text)
{
    return text.isEmpty() ? text : kLeftToRightIsolate + text + kPopIsolate;
}

QString RestoreListModel::ownDirection(const QString& text)
{
    return text.isEmpty() ? text : kFirstStrongIsolate + text + kPopIsolate;
}

QVariant RestoreListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return caption(section);
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder); // a first click on a header sorts ascending
    return {};
}

// The stored items.

StoredItemsModel::StoredItemsModel(QObject* parent) : RestoreListModel(parent)
{
}

void StoredItemsModel::setItems(QList<restore::StoredItem> items)
{
    // A reset makes the view drop its current row and selection, and a reference got from item
    // ends with the old rows. Whoever calls this has to choose a current row again.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// Emits no dataChanged, so a view already showing rows is not told to repaint; the pane sets the
// icons before it makes the view.
void StoredItemsModel::setIcons(const QIcon& file, const QIcon& folder)
{
    m_fileIcon = file;
    m_folderIcon = folder;
}

int StoredItemsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no rows under them.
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
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return ownDirection(item.name);
        case Type:
            return item.isFolder() ? item.type : leftToRight(item.type);
        case Location:
            return leftToRight(item.location);
        case Slot:
            // A negative slot is shown as 0 but sorted by its real value: -1 reads "0" and still
            // comes before a true 0.
            return QString::number(qMax(item.slot, 0));
        default:
            return {};
        }
    case SortRole:
        switch (index.column()) {
        case Name:
            return item.name;
        case Type:
            return item.type;
        case Location:
            return item.location;
        case Slot:
            return item.slot;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == Name)
            return item.isFolder() ? m_folderIcon : m_fileIcon;
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Location)
            return leftToRight(item.location);
        return {};
    default:
        return {};
    }
}

QString StoredItemsModel::caption(int section) const
{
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

// The copies of the current item.

StoredCopiesModel::StoredCopiesModel(QObject* parent) : RestoreListModel(parent)
{
}

void StoredCopiesModel::setCopies(QList<restore::StoredCopy> copies)
{
    beginResetModel();
    m_copies = std::move(copies);
    endResetModel();
}

// The first match wins, compared with letter case. The result is a row of this model and has to be
// mapped before it is used in a sorted view.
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
    if (!index.isValid() || index.row() >= m_copies.size())
        return {};
    const restore::StoredCopy& copy = m_copies.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case No:
            return leftToRight(copy.key);
        case Size:
            // A negative size leaves the cell blank. The sort value further down keeps the raw
            // number, so -1 comes before the 0 of an empty file.
            return copy.bytes >= 0 ? leftToRight(path::sizeText(copy.bytes)) : QString();
        case Date:
            return leftToRight(formatGeneralDate(copy.date));
        case Copied:
            return copy.copied.isValid() ? leftToRight(formatGeneralDate(copy.copied)) : QString();
        case BackupName:
            return leftToRight(copy.path);
        default:
            return {};
        }
    }
    if (role == SortRole) {
        switch (index.column()) {
        case No:
            // The regular copies by number, then the safety copies (U01 is
            // copy 21).
            return copy.number;
        case Size:
            return copy.bytes;
        case Date:
            return dateValue(copy.date);
        case Copied:
            return dateValue(copy.copied);
        case BackupName:
            return copy.path;
        default:
            return {};
        }
    }
    return {};
}

QString StoredCopiesModel::caption(int section) const
{
    switch (section) {
    case No:
        return tr("No");
    case Size:
        return tr("Size");
    case Date:
        return tr("Date");
    case Copied:
        return tr("Copied");
    case BackupName:
        return tr("BackupName");
    default:
        return {};
    }
}

} // namespace harbex
