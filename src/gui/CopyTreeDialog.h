#pragma once

#include "core/restore/StoredItems.h"
#include "core/util/Failure.h"
#include "gui/Editions.h"

#include <QDialog>

class QPushButton;
class QTreeView;

namespace harbex {

class CopyTreeModel;
class FileSystem;
class ListSortModel;

// "Open copy" of a folder copy: the copy's tree as stored, read-only, its
// folders listed as they are expanded. The user selects files and
// sub-folders and asks to restore them where they came from or to a chosen
// folder; the restore itself is the restore pane's job (restoreRequested).
class CopyTreeDialog : public QDialog {
    Q_OBJECT
public:
    CopyTreeDialog(const FileSystem& fs, const restore::StoredItem& item, const restore::StoredCopy& copy,
                   Language language, QWidget* parent = nullptr);

    const restore::StoredItem& item() const { return m_item; }
    const restore::StoredCopy& copy() const { return m_copy; }
    QTreeView* treeView() const { return m_view; }
    CopyTreeModel* treeModel() const { return m_model; }
    // Expands the folders on the way to an entry of the copy and selects it;
    // false when the copy holds no such entry.
    bool reveal(const QString& relPath);
    // The paths inside the copy of the selected rows.
    QStringList selectedParts() const;

signals:
    void restoreRequested(const QStringList& parts, bool chooseFolder);
    void listingFailed(const Failure& failure);

private:
    void selectionChanged();

    restore::StoredItem m_item;
    restore::StoredCopy m_copy;
    CopyTreeModel* m_model = nullptr;
    ListSortModel* m_sorted = nullptr;
    QTreeView* m_view = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_restoreTo = nullptr;
};

} // namespace harbex
