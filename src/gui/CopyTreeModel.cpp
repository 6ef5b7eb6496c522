/*
 * Serves one stored copy to Qt views as a tree that fills itself in folder by folder. setCopy
 * swaps in a new root; canFetchMore then answers true for a folder until its first fetchMore,
 * which lists that folder and adds one node per entry. A valid index carries a raw pointer to its
 * node, and the node is owned by its parent's children vector, so it lives until the next setCopy
 * or the model's end. The root stands for the invalid index and is not handed out as an index
 * itself.
 */
#include "gui/CopyTreeModel.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "gui/RestoreModels.h"

namespace harbex {

CopyTreeModel::CopyTreeModel(const FileSystem& fs, QObject* parent)
    : QAbstractItemModel(parent),
      m_fs(fs),
      m_root(std::make_unique<Node>())
{
}

CopyTreeModel::~CopyTreeModel() = default;

void CopyTreeModel::setCopy(const QString& copyPath)
{
    // Replacing the root frees every node that existing indexes point to, so the swap has to
    // happen inside the reset, which tells views to drop those indexes.
    beginResetModel();
    m_copy = copyPath;
    m_root = std::make_unique<Node>();
    // With no copy the root counts as already fetched: hasChildren and canFetchMore both answer
    // false and no listing is attempted for an empty path.
    m_root->fetched = copyPath.isEmpty();
    endResetModel();
}

void CopyTreeModel::setIcons(const QIcon& file, const QIcon& folder)
{
    m_fileIcon = file;
    m_folderIcon = folder;
}

CopyTreeModel::Node* CopyTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

bool CopyTreeModel::isFolderNode(const Node* node) const
{
    // The root's entry is never filled in, so the root is recognised by its address instead of by
    // its entry.
    return node == m_root.get() || node->entry.isFolder();
}

QString CopyTreeModel::relPath(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->entry.relPath : QString();
}

const restore::CopyEntry* CopyTreeModel::entry(const QModelIndex& index) const
{
    return index.isValid() ? &nodeOf(index)->entry : nullptr;
}

QModelIndex CopyTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 carries children, a rule that rowCount, hasChildren and canFetchMore repeat.
    if (column < 0 || column >= ColumnCount || (parent.isValid() && parent.column() != 0))
        return {};
    const Node* node = nodeOf(parent);
    if (row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex CopyTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    Node* up = nodeOf(child)->parent;
    // A top-level entry has the root as its parent node, which views must see as the invalid
    // index.
    if (!up || up == m_root.get())
        return {};
    return createIndex(up->row, 0, up);
}

int CopyTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int CopyTreeModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

bool CopyTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const Node* node = nodeOf(parent);
    if (!isFolderNode(node))
        return false;
    // A folder not listed yet may hold something: the view offers to expand it.
    return !node->fetched || !node->children.empty();
}

bool CopyTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const Node* node = nodeOf(parent);
    return isFolderNode(node) && !node->fetched;
}

void CopyTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    Node* node = nodeOf(parent);
    // Set before the listing and kept even if it fails, so a folder is listed once per setCopy and
    // a view that asks again during the insertion starts no second listing.
    node->fetched = true;
    const Outcome<QList<restore::CopyEntry>> listed =
        restore::listCopyFolder(m_fs, m_copy, node == m_root.get() ? QString() : node->entry.relPath);
    if (!listed.value.isEmpty()) {
        // The range is inclusive: three entries announce rows 0 to 2. An empty listing would give
        // 0 to -1, hence the check above.
        beginInsertRows(parent, 0, int(listed.value.size()) - 1);
        node->children.reserve(size_t(listed.value.size()));
        for (const restore::CopyEntry& e : listed.value) {
            auto child = std::make_unique<Node>();
            child->entry = e;
            child->parent = node;
            // Taken before the push, so the first child gets 0 and the next 1. Rows are never
            // moved or removed singly, so parent() can rely on the stored number.
            child->row = int(node->children.size());
            child->fetched = !e.isFolder();
            node->children.push_back(std::move(child));
        }
        endInsertRows();
    } else if (parent.isValid()) {
        // An empty folder loses its expand mark.
        emit dataChanged(parent, parent);
    }
    // Reported after the insertion, because a failed listing may still have brought entries, which
    // are then already in the tree.
    if (listed.failure)
        emit listingFailed(listed.failure);
}

QVariant CopyTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const restore::CopyEntry& e = nodeOf(index)->entry;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return RestoreListModel::ownDirection(e.name);
        case Size:
            return e.isFolder() ? QString() : RestoreListModel::leftToRight(path::sizeText(e.size()));
        case Date:
            return RestoreListModel::leftToRight(formatGeneralDate(e.modified()));
        default:
            return {};
        }
    case SortRole:
        switch (index.column()) {
        case Name:
            // The leading digit groups folders ahead of files in ascending order: folder "zeta"
            // gives "0zeta", which sorts before "1alpha" of file "alpha".
            return QString((e.isFolder() ? QLatin1Char('0') : QLatin1Char('1')) + e.name);
        case Size:
            return e.size();
        case Date:
            return e.info.mtimeSec;
        default:
            return {};
        }
    case RelPathRole:
        return e.relPath;
    case Qt::DecorationRole:
        if (index.column() == Name)
            return e.isFolder() ? m_folderIcon : m_fileIcon;
        return {};
    default:
        return {};
    }
}

QVariant CopyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Size:
        return tr("Size");
    case Date:
        return tr("Date");
    default:
        return {};
    }
}

} // namespace harbex
