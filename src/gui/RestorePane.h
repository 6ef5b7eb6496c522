#pragma once

#include "gui/Editions.h"

#include <QWidget>

class QTreeView;

namespace harbex {

struct Context;
class WindowSet;

// The right half of the main window: the restore lists of the destination's
// store. The upper list shows the stored items, the lower one the copies
// (generations) of the current item; the commands restore, open and delete
// copies. The main window owns the QActions of these commands and connects
// them to the slots here.
class RestorePane : public QWidget {
    Q_OBJECT
public:
    RestorePane(Context& ctx, WindowSet& windows, Language language, QWidget* parent = nullptr);
    ~RestorePane() override;

    QTreeView* storedItemsView() const { return m_items; }
    QTreeView* storedCopiesView() const { return m_copies; }

    // The destination whose store the lists show; the lists are rebuilt.
    void setStoreFolder(const QString& destination);
    // Rebuilds both lists from the store (after a backup run, a deletion).
    void rebuildItems();
    // Selects the stored item of a backup-list path and lists its copies.
    void selectItemFor(const QString& itemPath);

public slots:
    void restoreToOriginalLocation();
    void restoreToSelectedLocation();
    void openSelectedCopy();
    void deleteSelectedCopy();
    void deleteAllCopies();

private:
    Context& m_ctx;
    WindowSet& m_windows;
    Language m_language;
    QString m_storeFolder;
    QTreeView* m_items = nullptr;
    QTreeView* m_copies = nullptr;
};

} // namespace harbex
