/*
 * Presents the entries of a backup list as a table for Qt's views and passes changes of the list
 * on to them. It holds no copy of the entries: data() reads them on request and derives text, sort
 * value, icon, colour or tool tip from the entry. Changes arrive through the observer calls at the
 * end, which come in pairs around the change and map to Qt's begin and end notifications. The list
 * may be destroyed before the model; m_entries is then null and the model counts zero rows.
 */
#include "gui/BackupListModel.h"

#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "gui/Icons.h"
#include "gui/TextDirection.h"

#include <QGuiApplication>
#include <QPalette>

#include <limits>

namespace harbex {

namespace {

// The column keys, which are the English edition's captions too.
const char* const kCaptions[BackupListModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("harbex::BackupListModel", "Name"),     QT_TRANSLATE_NOOP("harbex::BackupListModel", "Type"),
    QT_TRANSLATE_NOOP("harbex::BackupListModel", "Size"),     QT_TRANSLATE_NOOP("harbex::BackupListModel", "Date"),
    QT_TRANSLATE_NOOP("harbex::BackupListModel", "Location"), QT_TRANSLATE_NOOP("harbex::BackupListModel", "Path"),
    QT_TRANSLATE_NOOP("harbex::BackupListModel", "SP")};

// The order must match the numeric values of BackupEntry::Kind, since the icon lists are filled in
// this order and iconOf() indexes them by the kind's number. A new kind needs its place here too.
constexpr BackupEntry::Kind kKinds[] = {BackupEntry::Kind::File, BackupEntry::Kind::Folder, BackupEntry::Kind::Rule,
                                        BackupEntry::Kind::Other};

// The same picture, drawn as the desktop draws a disabled one.
QIcon greyed(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    QIcon out;
    // The disabled pixmaps are added under the default normal mode, so a view draws the grey
    // picture although the row itself stays enabled and selectable.
    for (const int size : {16, 24, 32, 48})
        out.addPixmap(icon.pixmap(QSize(size, size), QIcon::Disabled));
    return out;
}

} // namespace

BackupListModel::BackupListModel(ListEntries& entries, QObject* parent)
    : QAbstractTableModel(parent),
      m_entries(&entries)
{
    for (const BackupEntry::Kind kind : kKinds) {
        m_icons.append(entryIcon(kind));
        m_missingIcons.append(greyed(m_icons.last()));
    }
    m_entries->setObserver(this);
}

BackupListModel::~BackupListModel()
{
    // The entries may already be gone, or may have been given another observer since; in both
    // cases there is nothing of this model's to unregister.
    if (m_entries && m_entries->observer() == this)
        m_entries->setObserver(nullptr);
}

void BackupListModel::adoptOrder(const QList<int>& order)
{
    // No signal is emitted here; the views learn of the new order through aboutToReorder() and
    // reordered().
    if (m_entries)
        m_entries->reorder(order);
}

int BackupListModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a table have no children, so a valid parent gives 0. The null test also protects
    // data(), which compares the row with this count before it touches m_entries.
    return parent.isValid() || !m_entries ? 0 : m_entries->count();
}

int BackupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BackupListModel::displayText(const BackupEntry& entry, int column)
{
    using Kind = BackupEntry::Kind;
    switch (column) {
    case Name:
        return entry.kind == Kind::Rule ? tr("files in %1").arg(shownName(entry.name)) : entry.name;
    case Type:
        // Tested before the kind, so a missing file or folder shows "Missing" in place of its type
        // and is sorted under that word.
        if (entry.missing)
            return tr("Missing");
        switch (entry.kind) {
        case Kind::File:
            return entry.suffix;
        case Kind::Folder:
            return tr("Folder");
        case Kind::Rule:
            return tr("Rule");
        case Kind::Other:
            return {};
        }
        return {};
    case Size:
        // A negative size means there is none to show and leaves the cell blank; an empty file
        // with size 0 still gets a text.
        return entry.size >= 0 ? path::sizeText(entry.size) : QString();
    case Date:
        return entry.date.isValid() ? formatGeneralDate(entry.date) : QString();
    case Location:
        return entry.location;
    case Path:
        return entry.path;
    case Slot:
        return entry.slot >= 0 ? store::slotText(entry.slot) : QString();
    default:
        return {};
    }
}

// Returns numbers where text would sort wrongly: as text "1000" comes before "900". Entries
// without a value come first in ascending order, as a negative size lies below 0 and an invalid
// date becomes the smallest qint64. The other columns sort by the text they show.
QVariant BackupListModel::sortValue(const BackupEntry& entry, int column) const
{
    switch (column) {
    case Size:
        return entry.size;
    case Date:
        return entry.date.isValid() ? entry.date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    case Slot:
        return entry.slot;
    default:
        return displayText(entry, column);
    }
}

QIcon BackupListModel::iconOf(const BackupEntry& entry) const
{
    const qsizetype kind = qsizetype(entry.kind);
    // value() yields a null icon for a kind outside the list instead of failing.
    return entry.missing ? m_missingIcons.value(kind) : m_icons.value(kind);
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BackupEntry& entry = m_entries->at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // In the right-to-left edition a name and a size ("17 Byte" with
        // its Arabic unit) read in their own direction, the other cells
        // (types, dates, folders) left to right as units.
        const QString text = displayText(entry, index.column());
        const int column = index.column();
        return column == Name || column == Size ? shownName(text) : shownPath(text);
    }
    case SortRole:
        return sortValue(entry, index.column());
    case Qt::DecorationRole:
        if (index.column() == Name)
            return iconOf(entry);
        return {};
    case Qt::ForegroundRole:
        if (entry.missing)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole:
        return toolTip(entry, index.column());
    default:
        return {};
    }
}

QVariant BackupListModel::toolTip(const BackupEntry& entry, int column) const
{
    QStringList lines;
    if (entry.missing) {
        lines.append(tr("%1 is not there now. It stays in the list and is backed up again once it is back.")
                         .arg(leftToRightIsolate(entry.path)));
    }
    const auto leftOut = m_leftOut.constFind(entry.path);
    // The counts are found by the entry's path, and a record with both at zero adds no line. A
    // missing entry's Size cell can have both this text and the one above, on separate lines.
    if (column == Size && leftOut != m_leftOut.cend() && (leftOut->entries > 0 || leftOut->cacheFolders > 0)) {
        lines.append(tr("At the last backup, entries left out by the list's exclusions: %1; cache folders left "
                        "out: %2. The size counts only what is backed up.")
                         .arg(leftOut->entries)
                         .arg(leftOut->cacheFolders));
    }
    if (lines.isEmpty())
        return {};
    return lines.join(QLatin1Char('\n'));
}

void BackupListModel::setLeftOut(const QHash<QString, LeftOutCounts>& leftOut)
{
    m_leftOut = leftOut;
    // Only the Size column's tool tips depend on these counts, so the rest is not refreshed.
    // Without rows there is no last row to name, hence the test.
    if (rowCount() > 0)
        emit dataChanged(index(0, Size), index(rowCount() - 1, Size), {Qt::ToolTipRole});
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range test comes before kCaptions is indexed; row headers and foreign sections get Qt's
    // default.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tr(kCaptions[section]);
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}

// --- Following the entries ----------------------------------------------------

void BackupListModel::aboutToInsert(int row)
{
    // Must be called before the entry is added, with the row it will take, and inserted() must
    // follow; Qt relies on this pairing to keep selections and persistent indexes right.
    beginInsertRows(QModelIndex(), row, row);
}

void BackupListModel::inserted()
{
    endInsertRows();
}

void BackupListModel::aboutToRemove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void BackupListModel::removed()
{
    endRemoveRows();
}

void BackupListModel::aboutToReorder()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BackupListModel::reordered(const QList<int>& newRowOf)
{
    // Persistent indexes, which carry the selection, are moved to the entries' new rows before
    // layoutChanged. newRowOf maps old row to new, the inverse of adoptOrder()'s list: for order
    // {2, 0, 1} it is {1, 2, 0}, so a selected row 0 becomes row 1. A row outside the list keeps
    // its number.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(i.isValid() ? index(newRowOf.value(i.row(), i.row()), i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BackupListModel::aboutToReset()
{
    beginResetModel();
}

void BackupListModel::wasReset()
{
    m_leftOut.clear(); // the entries of another list, or read again
    endResetModel();
}

void BackupListModel::entriesGone()
{
    beginResetModel();
    // Cleared inside the reset, so views that ask again at its end find zero rows. entries()
    // dereferences this pointer and must not be called afterwards.
    m_entries = nullptr;
    endResetModel();
}

} // namespace harbex
