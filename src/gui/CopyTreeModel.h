#pragma once

#include "core/restore/CopyTree.h"
#include "core/util/Failure.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

namespace harbex {

class FileSystem;

// The tree of one stored folder copy, read-only: name, size and date of
// every entry. A folder's entries are listed only when a view expands it
// (canFetchMore / fetchMore over one listing of that folder), so a copy of
// any size shows its first rows at once. Cells are texts for
// Qt::DisplayRole and values for SortRole (folders before files by name).
class CopyTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Date, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;
    // The entry's path inside the copy ("sub/report.ods").
    static constexpr int RelPathRole = Qt::UserRole + 2;

    explicit CopyTreeModel(const FileSystem& fs, QObject* parent = nullptr);
    ~CopyTreeModel() override;

    // The copy whose tree is shown; its top level is listed on the first
    // fetch.
    void setCopy(const QString& copyPath);
    QString copyPath() const { return m_copy; }
    void setIcons(const QIcon& file, const QIcon& folder);

    QString relPath(const QModelIndex& index) const;
    const restore::CopyEntry* entry(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A folder of the copy could not be listed (what could be read is shown).
    void listingFailed(const Failure& failure);

private:
    struct Node {
        restore::CopyEntry entry;
        Node* parent = nullptr;
        int row = 0;
        bool fetched = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    Node* nodeOf(const QModelIndex& index) const;
    bool isFolderNode(const Node* node) const;

    const FileSystem& m_fs;
    QString m_copy;
    std::unique_ptr<Node> m_root;
    QIcon m_fileIcon;
    QIcon m_folderIcon;
};

} // namespace harbex
