#pragma once

#include "core/restore/RestoreCopy.h"
#include "core/restore/StoreSearch.h"
#include "core/restore/StoredItems.h"
#include "gui/Editions.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTreeView;

namespace harbex {

class CancelRequest;
struct Context;
class BackgroundWork;
class ComparisonDialog;
class CopyTreeDialog;
class JobRunner;
class SearchHitsModel;
struct SearchHitQueue;
class ListSortModel;
class ProgressReport;
class StoredCopiesModel;
class StoredItemsModel;

// The right half of the main window: the restore lists of the destination's
// store. The upper list shows the stored items, the lower one the copies
// (generations) of the current item, each sorted by the values of the column
// its header chose. The commands restore, open, compare and delete copies;
// the pane owns their QActions, which the lists' context menu offers and the
// main window adds to its menu and toolbar as they are. The Delete key
// deletes in either list. "Open copy" (also a double click or Enter on a
// copy) shows a folder copy's tree, from which parts of it are restored. The
// search field over the lists searches every copy of every item of the store
// on a thread of its own; its hits replace the lists until the search is
// closed.
class RestorePane : public QWidget {
    Q_OBJECT
public:
    // The commands run as jobs of the runner (on a thread of their own).
    RestorePane(Context& ctx, JobRunner& jobs, Language language, QWidget* parent = nullptr);
    ~RestorePane() override;

    // The report of the commands' jobs; they do nothing without one.
    void setProgressReport(ProgressReport* report) { m_progress = report; }

    QTreeView* storedItemsView() const { return m_items; }
    QTreeView* storedCopiesView() const { return m_copies; }
    StoredItemsModel* storedItems() const { return m_itemsModel; }
    StoredCopiesModel* storedCopies() const { return m_copiesModel; }
    QMenu* contextMenu() const { return m_menu; }

    // The commands: restore to where the copy came from, restore to a chosen
    // folder, open the copy, delete the copy, delete every copy of the item.
    QAction* restoreAction() const { return m_restoreAction; }
    QAction* restoreToAction() const { return m_restoreToAction; }
    QAction* openCopyAction() const { return m_openCopyAction; }
    QAction* deleteCopyAction() const { return m_deleteCopyAction; }
    QAction* deleteCopiesAction() const { return m_deleteCopiesAction; }
    // Open copy (a folder copy's tree, a file copy with its program); compare
    // the current copy with the item as it is now; compare two selected copies.
    QAction* openCopyTreeAction() const { return m_openTreeAction; }
    QAction* compareWithPresentAction() const { return m_compareNowAction; }
    QAction* compareCopiesAction() const { return m_compareCopiesAction; }

    // The search over the store and its hits.
    QLineEdit* searchField() const { return m_searchField; }
    QTreeView* searchResultsView() const { return m_results; }
    SearchHitsModel* searchHits() const { return m_hitsModel; }
    QString searchStatus() const;
    bool isSearching() const;
    bool isShowingSearch() const;

    // The destination whose store the lists show; the lists are rebuilt.
    void setStoreFolder(const QString& destination);
    QString storeFolder() const { return m_storeFolder; }
    // Rebuilds both lists from the store (after a backup run, a deletion):
    // the first item becomes current and its copies are listed, with copy 1
    // current when there is one. Nothing is listed before a store folder is
    // set.
    void rebuildItems();
    // Selects the stored item of a backup-list path and lists its copies;
    // nothing changes when no item matches.
    void selectItemFor(const QString& itemPath);
    // Selects the item of a stored copy's path and that copy.
    void selectCopy(const QString& copyPath);
    // Lists the copies of the current item again.
    void listCopies();
    // Makes the last copy row shown current, when there are two rows or more.
    void selectLastCopy();

    // The current item and copy, or nullptr.
    const restore::StoredItem* currentItem() const;
    const restore::StoredCopy* currentCopy() const;

signals:
    // A restore of a copy has ended, however it went.
    void restoreEnded(const harbex::restore::RestoreResult& result);

public slots:
    void restoreToOriginalLocation();
    void restoreToSelectedLocation();
    void openSelectedCopy();
    void deleteSelectedCopy();
    void deleteAllCopies();
    void openCopy();
    void compareWithPresent();
    void compareCopies();
    // Searches the store for the pattern in the search field; a search still
    // running is stopped first.
    void search();
    // Stops a running search; its hits so far stay listed.
    void cancelSearch();
    // Back to the lists from the search's hits.
    void closeSearch();
    void restoreSearchHit();
    void restoreSearchHitTo();
    void openSearchHitCopy();
    void showSearchHitInLists();

signals:
    // A search has ended (not when it was stopped).
    void searchEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void restoreCurrentCopy(bool chooseLocation);
    void currentItemChanged();
    // Makes the row of the items model current (-1: the first row shown).
    void makeItemCurrent(int row);
    void makeCopyCurrent(int row);
    void showListingFailure(const Failure& failure);
    QWidget* makeSearchPage();
    QList<restore::StoredCopy> selectedCopies() const;
    // Opens a copy: the tree of a folder copy (with the entry at relPath
    // selected, if any), a file copy with its program.
    void openCopyOf(const restore::StoredItem& item, const restore::StoredCopy& copy,
                    const QString& relPath = QString());
    void showComparison(ComparisonDialog* dialog);
    // Restores parts of a folder copy, where they came from or to a folder
    // the user chooses first.
    void restoreParts(const restore::StoredItem& item, const restore::StoredCopy& copy, const QStringList& parts,
                      bool chooseFolder);
    void restoreHit(bool chooseFolder);
    const restore::SearchHit* currentHit() const;
    void takeHits(const std::shared_ptr<SearchHitQueue>& queue);

    Context& m_ctx;
    JobRunner& m_jobs;
    ProgressReport* m_progress = nullptr;
    Language m_language;
    QString m_storeFolder;
    bool m_storeSet = false;
    QString m_copiesOf; // the item whose copies the lower list shows (its first copy)
    QTreeView* m_items = nullptr;
    QTreeView* m_copies = nullptr;
    StoredItemsModel* m_itemsModel = nullptr;
    StoredCopiesModel* m_copiesModel = nullptr;
    ListSortModel* m_itemsSorted = nullptr;
    ListSortModel* m_copiesSorted = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_restoreAction = nullptr;
    QAction* m_restoreToAction = nullptr;
    QAction* m_openCopyAction = nullptr;
    QAction* m_deleteCopyAction = nullptr;
    QAction* m_deleteCopiesAction = nullptr;
    QAction* m_openTreeAction = nullptr;
    QAction* m_compareNowAction = nullptr;
    QAction* m_compareCopiesAction = nullptr;
    // The search.
    BackgroundWork* m_background = nullptr;
    std::shared_ptr<CancelRequest> m_searchStop;
    std::shared_ptr<SearchHitQueue> m_hitQueue;
    QLineEdit* m_searchField = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_searchStatus = nullptr;
    QTreeView* m_results = nullptr;
    SearchHitsModel* m_hitsModel = nullptr;
    ListSortModel* m_hitsSorted = nullptr;
    QMenu* m_searchMenu = nullptr;
};

} // namespace harbex
