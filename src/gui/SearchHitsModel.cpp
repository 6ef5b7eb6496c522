/*
 * Keeps the hits of a store search as a flat table, from which the view reads one row per hit.
 * Batches are added at the end in the order they come, and clear() empties the table before
 * another search. Each cell has two forms, a text to show and a raw value to sort by, so both
 * switches in data() have to follow the columns together.
 */
#include "gui/SearchHitsModel.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"

namespace harbex {

void SearchHitsModel::clear()
{
    beginResetModel();
    m_hits.clear();
    endResetModel();
}

void SearchHitsModel::append(const QList<restore::SearchHit>& hits)
{
    // An empty batch would announce a range that ends before it starts, which the model rules of
    // Qt do not allow.
    if (hits.isEmpty())
        return;
    const int first = int(m_hits.size());
    // Both ends of the range are included: with 5 rows present and 3 new ones, rows 5 to 7 are
    // announced.
    beginInsertRows(QModelIndex(), first, first + int(hits.size()) - 1);
    m_hits.append(hits);
    endInsertRows();
}

int SearchHitsModel::rowCount(const QModelIndex& parent) const
{
    // Hits have no children, so below a valid parent there are no rows.
    return parent.isValid() ? 0 : int(m_hits.size());
}

int SearchHitsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchHitsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const restore::SearchHit& h = m_hits.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Item:
            return ownDirection(h.item.itemName);
        case Copy:
            return leftToRight(h.copyKey);
        case Path:
            return leftToRight(h.relPath);
        case Size:
            return h.info.isFolder() ? QString() : leftToRight(path::sizeText(h.size()));
        case Date:
            return leftToRight(formatGeneralDate(h.modified()));
        default:
            return {};
        }
    }
    // Unformatted values make numbers sort as numbers: copy 10 comes after copy 2, which as text
    // it would not.
    if (role == SortRole) {
        switch (index.column()) {
        case Item:
            return h.item.itemName;
        case Copy:
            return h.copyNumber;
        case Path:
            return h.relPath;
        case Size:
            return h.size();
        case Date:
            return h.info.mtimeSec;
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == Item)
        return leftToRight(h.item.location);
    return {};
}

QString SearchHitsModel::caption(int section) const
{
    switch (section) {
    case Item:
        return tr("Item");
    case Copy:
        return tr("Copy");
    case Path:
        return tr("Path in the copy");
    case Size:
        return tr("Size");
    case Date:
        return tr("Date");
    default:
        return {};
    }
}

} // namespace harbex
