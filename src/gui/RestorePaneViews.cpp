// The restore pane's views beside its two lists: a folder copy's tree with
// the restore of parts of it, the comparisons, and the search of the store.

#include "gui/RestorePane.h"

#include "core/restore/CopyComparison.h"
#include "core/restore/RestoreCopy.h"
#include "core/restore/RestoreParts.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "gui/BackgroundWork.h"
#include "gui/ComparisonDialog.h"
#include "gui/ComparisonModel.h"
#include "gui/CopyTreeDialog.h"
#include "gui/DesktopLauncher.h"
#include "gui/ListSortModel.h"
#include "gui/RestoreModels.h"
#include "gui/SearchHitsModel.h"
#include "gui/TextDirection.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace harbex {

// The hits a search found and the window has not taken yet. The search's
// thread adds to it and asks the window's thread to take them when it finds
// the first of a batch, so the window gets them in order and a few at a time
// whatever the rate of hits.
struct SearchHitQueue {
    // Guards hits, which the search's thread fills and the window's thread empties.
    QMutex mutex;
    // Whether this is empty also carries a meaning: a hit added to an empty list must ask the
    // window to take the batch, while a hit added to a filled one relies on the request already
    // made.
    QList<restore::SearchHit> hits;
};

namespace {

// The copy of a hit as the store lists it now, with what tells it from a
// copy that a backup run renumbered since.
QList<restore::StoredCopy>::const_iterator findListedCopy(const QList<restore::StoredCopy>& copies,
                                                          const restore::SearchHit& hit)
{
    // The iterator points into the caller's list, so that list must live as long as the iterator
    // is used. It equals cend() when the store no longer lists a copy at that path, which callers
    // have to test before they dereference it.
    return std::find_if(copies.cbegin(), copies.cend(),
                        [&hit](const restore::StoredCopy& c) { return c.path == hit.copyPath; });
}

} // namespace

// Builds the search field and the page of hits, with the signals that lead to the search methods.
// Only the page is returned: the field is a child of the pane and is left out of the page's
// layout, so the caller has to place both.
QWidget* RestorePane::makeSearchPage()
{
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("restoreSearchField"));
    m_searchField->setPlaceholderText(tr("Search every copy by name (* and ? match any text and one character)"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::returnPressed, this, &RestorePane::search);

    auto* page = new QWidget(this);
    m_searchStatus = new QLabel(page);
    m_searchStatus->setObjectName(QStringLiteral("searchStatus"));
    // The status repeats the pattern the user typed. As plain text, a pattern such as <b>x</b> is
    // shown as typed and not read as markup.
    m_searchStatus->setTextFormat(Qt::PlainText);
    auto* close = new QPushButton(tr("Back to the &lists"), page);
    close->setObjectName(QStringLiteral("closeSearchButton"));
    connect(close, &QPushButton::clicked, this, &RestorePane::closeSearch);

    m_hitsModel = new SearchHitsModel(this);
    // The view shows this sorted model, not the hits model itself, so a row number from the view
    // has to go through sourceRow() before it can index a hit.
    m_hitsSorted = new ListSortModel(m_hitsModel, RestoreListModel::SortRole, this);
    m_results = new QTreeView(page);
    m_results->setObjectName(QStringLiteral("searchResultsView"));
    m_results->setRootIsDecorated(false);
    // Spares the view from measuring each row, which counts when a search lists very many hits.
    m_results->setUniformRowHeights(true);
    m_results->setAllColumnsShowFocus(true);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    m_results->setModel(m_hitsSorted);
    // Has to come before sorting is enabled, because enabling it sorts at once by the column the
    // header indicates. With -1 no column is chosen until the user clicks one.
    m_results->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_results->setSortingEnabled(true);
    m_results->setColumnWidth(SearchHitsModel::Item, textWidth(m_results, 20));
    m_results->setColumnWidth(SearchHitsModel::Copy, textWidth(m_results, 6));
    m_results->setColumnWidth(SearchHitsModel::Path, textWidth(m_results, 40));
    connect(m_results, &QAbstractItemView::activated, this, &RestorePane::openSearchHitCopy);

    auto action = [this](const char* name, const QString& text, void (RestorePane::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_searchMenu = new QMenu(this);
    m_searchMenu->setObjectName(QStringLiteral("searchMenu"));
    m_searchMenu->addActions(
        {action("restoreHitAction", tr("&Restore to where it came from"), &RestorePane::restoreSearchHit),
         action("restoreHitToAction", tr("Restore to a &chosen folder..."), &RestorePane::restoreSearchHitTo),
         action("openHitCopyAction", tr("&Open its copy"), &RestorePane::openSearchHitCopy),
         action("showHitCopyAction", tr("&Show its copy in the lists"), &RestorePane::showSearchHitInLists)});
    // The position arrives in the coordinates of the viewport, which starts below the header.
    // Mapping it from the view itself would open the menu too high by the header's height.
    connect(m_results, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_searchMenu->popup(m_results->viewport()->mapToGlobal(at)); });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_searchStatus, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_results, 1);
    return page;
}

// Opening a copy.

void RestorePane::openCopy()
{
    const restore::StoredItem* item = currentItem();
    const restore::StoredCopy* copy = currentCopy();
    if (!item || !copy) {
        showMessage(*m_ctx.dialogs, restore::RestoreJob::noCopySelectedText());
        return;
    }
    openCopyOf(*item, *copy);
}

void RestorePane::openCopyOf(const restore::StoredItem& item, const restore::StoredCopy& copy, const QString& relPath)
{
    // A file item's copy opens with its program, as "Open selected file" does.
    if (!m_ctx.fs->linkInfo(copy.path).isFolder()) {
        // Whatever is not a folder takes this way, and relPath is then ignored since there is no
        // tree to select in.
        openOrSayWhy(m_ctx.launcher, *m_ctx.dialogs, copy.path);
        return;
    }
    // The dialog is shown without waiting for it, so several copies can be open side by side. It
    // deletes itself when closed, or goes with the pane, its parent.
    auto* dialog = new CopyTreeDialog(*m_ctx.fs, item, copy, m_language, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CopyTreeDialog::listingFailed, this,
            [this](const Failure& failure) { showFailure(*m_ctx.dialogs, failure); });
    // The item and copy are asked of the dialog when the signal comes. The parameters of this
    // method are references that may be gone by then: openSearchHitCopy() passes a copy out of a
    // list that ends with its own call.
    connect(dialog, &CopyTreeDialog::restoreRequested, this, [this, dialog](const QStringList& parts, bool choose) {
        restoreParts(dialog->item(), dialog->copy(), parts, choose);
    });
    dialog->show();
    if (!relPath.isEmpty())
        dialog->reveal(relPath);
}

void RestorePane::restoreParts(const restore::StoredItem& item, const restore::StoredCopy& copy,
                               const QStringList& parts, bool chooseFolder)
{
    // Without a progress report no job can be started, and without parts there is nothing to
    // restore. Both cases end before the user is asked for a folder.
    if (!m_progress || parts.isEmpty())
        return;
    restore::PartsRequest request;
    if (chooseFolder) {
        FileDialogRequest ask;
        ask.mode = FileDialogRequest::Mode::ChooseFolder;
        ask.title = tr("Restore to a folder");
        // The chooser opens at the item's location when its original path is known, otherwise in
        // the documents folder.
        ask.startFolder = item.originalPath().isEmpty() ? m_ctx.folders.documentsDir : item.location;
        const FileDialogResult chosen = m_ctx.dialogs->fileDialog(ask);
        if (!chosen.accepted || chosen.paths.isEmpty())
            return;
        // toFolder is set only on this path. Left as it was constructed, it stands for a restore
        // to where the parts came from.
        request.toFolder = chosen.paths.front();
    }
    request.storeFolder = m_storeFolder;
    request.item = item;
    request.copy = copy;
    // The copies as the store holds them now: a safety copy made since the
    // dialog opened holds the present state too.
    request.listedCopies = restore::listCopies(*m_ctx.fs, m_storeFolder, item).value;
    request.parts = parts;
    // The job runs on another thread, after this method has returned. It therefore holds its own
    // copy of the request and refers otherwise only to the context, the report and the cancel
    // request, which have to outlive it.
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    auto restoreJob = [&ctx, &report, &cancel, request] {
        return restore::PartsRestoreJob(ctx, report, cancel).run(request);
    };
    // A restore that made safety copies has added to the store, so the lower list is read again to
    // show them. Without any, the list and its current row are left alone.
    m_jobs.start(restoreJob, this, [this](const restore::PartsResult& result) {
        if (!result.safetyCopies.isEmpty())
            listCopies();
    });
}

// Comparing.

QList<restore::StoredCopy> RestorePane::selectedCopies() const
{
    // The copies come in the order the selection model gives, which need not be that of age or of
    // the rows shown. A caller that cares about the order, as compareCopies() does, has to sort
    // them out itself.
    QList<restore::StoredCopy> out;
    for (const QModelIndex& row : m_copies->selectionModel()->selectedRows())
        out.append(m_copiesModel->copy(m_copiesSorted->sourceRow(row.row())));
    return out;
}

void RestorePane::compareWithPresent()
{
    const restore::StoredItem* current = currentItem();
    const restore::StoredCopy* selected = currentCopy();
    if (!current || !selected) {
        showMessage(*m_ctx.dialogs, restore::RestoreJob::noCopySelectedText());
        return;
    }
    // With no original path there is no present item to hold against the copy.
    if (current->originalPath().isEmpty()) {
        showMessage(*m_ctx.dialogs,
                    tr("The folder this item came from is not known, so the copy cannot be "
                       "compared with the item as it is now."));
        return;
    }
    const FileSystem& fs = *m_ctx.fs;
    // The item and the copy are captured by value because the comparison runs from the dialog,
    // after this method has returned, when the lists may have been rebuilt and the two pointers no
    // longer hold.
    auto compare = [&fs, item = *current, copy = *selected](const restore::CompareOptions& options,
                                                            const CancelRequest& stop) {
        return restore::compareWithPresent(fs, item, copy, options, &stop);
    };
    const QString place = current->originalPath();
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a path that itself contains %1 or %2 could be taken for a place to fill.
    showComparison(new ComparisonDialog(
        tr("Compare with present"),
        tr("What differs between copy %1 and %2 as it is now: added is what is there now and not in the copy, "
           "removed what the copy holds and is gone.")
            .arg(leftToRightIsolate(selected->key), leftToRightIsolate(place)),
        current->itemName, compare, m_language, this));
}

void RestorePane::compareCopies()
{
    const QList<restore::StoredCopy> chosen = selectedCopies();
    if (chosen.size() != 2) {
        showMessage(*m_ctx.dialogs, tr("Select two copies of the item to compare them."));
        return;
    }
    // The older copy is the earlier tree.
    const bool firstIsOlder = !restore::isOlderCopy(chosen.at(1), chosen.at(0));
    // The test asks whether the second copy is older than the first, so when neither is older the
    // one selected first takes the older place. If the second is older, firstIsOlder is false and
    // older refers to chosen.at(1).
    const restore::StoredCopy& older = firstIsOlder ? chosen.at(0) : chosen.at(1);
    const restore::StoredCopy& newer = firstIsOlder ? chosen.at(1) : chosen.at(0);
    const FileSystem& fs = *m_ctx.fs;
    // Although older and newer are references into the local list, capturing them by value copies
    // the copies themselves, so the comparison still has them after the list is gone.
    auto compare = [&fs, older, newer](const restore::CompareOptions& options, const CancelRequest& stop) {
        return restore::compareCopies(fs, older, newer, options, &stop);
    };
    // The window's title item may be missing: without a current item the dialog gets an empty
    // name.
    showComparison(new ComparisonDialog(
        tr("Compare copies"),
        tr("What differs between the older copy %1 and the newer copy %2: added is what only the newer one holds, "
           "removed what only the older one holds.")
            .arg(leftToRightIsolate(older.key), leftToRightIsolate(newer.key)),
        currentItem() ? currentItem()->itemName : QString(), compare, m_language, this));
}

void RestorePane::showComparison(ComparisonDialog* dialog)
{
    // From here on the dialog owns itself and is deleted when it closes, so callers pass a new one
    // and do not touch it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Searching.

QString RestorePane::searchStatus() const
{
    return m_searchStatus->text();
}

bool RestorePane::isSearching() const
{
    // The stop request doubles as the mark of a running search: search() sets it, and both the end
    // of a search and cancelSearch() reset it.
    return m_searchStop && !m_searchStop->isRequested();
}

bool RestorePane::isShowingSearch() const
{
    // Page 0 holds the lists and page 1 the hits. search() and closeSearch() use the same numbers,
    // so the pages must be added in that order.
    return m_pages->currentIndex() == 1;
}

void RestorePane::search()
{
    // Stopping first also lets go of the old queue, so late hits of the old search cannot land
    // among the new ones. The status text it writes is replaced below.
    cancelSearch();
    const QString pattern = namePatternOf(m_searchField->text());
    // An empty pattern, or a search before a store folder is set, leads back to the lists.
    if (pattern.isEmpty() || !m_storeSet) {
        closeSearch();
        return;
    }
    m_hitsModel->clear();
    m_searchStatus->setText(tr("Searching every copy for %1...").arg(leftToRightIsolate(pattern)));
    m_pages->setCurrentIndex(1);
    // Each search gets a queue of its own. The thread and the calls it posts share ownership, so
    // the queue outlives a stop, and its address tells takeHits() which search the hits belong to.
    auto queue = std::make_shared<SearchHitQueue>();
    m_hitQueue = queue;
    const FileSystem& fs = *m_ctx.fs;
    // This runs on the search's thread. The store folder is captured by value since the member can
    // change meanwhile, and the pane serves only as the target of posted calls.
    auto searchStore = [this, &fs, store = m_storeFolder, pattern, queue](const CancelRequest& stop) {
        const restore::SearchHitSink sink = [this, queue](const restore::SearchHit& hit) {
            bool first = false;
            {
                // If three hits arrive before the window gets round to them, the first finds the
                // queue empty and posts one call, the other two are just added, and that call
                // takes all three. The fourth finds the queue empty again and posts the next.
                const QMutexLocker hold(&queue->mutex);
                first = queue->hits.isEmpty();
                queue->hits.append(hit);
            }
            // The queued connection runs takeHits() on the pane's thread, the one on which the
            // model and its views may be changed.
            if (first)
                QMetaObject::invokeMethod(
                    this, [this, queue] { takeHits(queue); }, Qt::QueuedConnection);
        };
        return restore::searchStore(fs, store, pattern, sink, &stop);
    };
    m_searchStop = m_background->start(searchStore, [this, queue](const restore::SearchOutcome& outcome) {
        // Hits still waiting are taken before the end is announced, so whoever receives
        // searchEnded() finds the list complete and isSearching() false. A call posted earlier and
        // run later then finds an empty queue and adds nothing.
        takeHits(queue);
        m_searchStop.reset();
        QString text = tr("Found %1 entries in %2 copies.").arg(outcome.hits).arg(outcome.copiesSearched);
        // An unreadable store replaces the counts, while unreadable folders are added to them, as
        // in "Found 12 entries in 3 copies. Folders that could not be read: 2."
        if (outcome.storeUnreadable)
            text = tr("The store could not be read, so nothing was searched.");
        else if (!outcome.failures.isEmpty())
            text += QLatin1Char(' ') + tr("Folders that could not be read: %1.").arg(outcome.failures.size());
        m_searchStatus->setText(text);
        emit searchEnded();
    });
}

void RestorePane::takeHits(const std::shared_ptr<SearchHitQueue>& queue)
{
    // The comparison is by address. After a stop m_hitQueue is null or the queue of a newer
    // search, so calls the old one posted fall out here.
    if (queue != m_hitQueue)
        return; // of a search stopped since
    QList<restore::SearchHit> hits;
    {
        const QMutexLocker hold(&queue->mutex);
        // Swapping empties the queue in one short step, so the search's thread does not wait while
        // the model and the view take in the rows, and its next hit posts a new call.
        hits.swap(queue->hits);
    }
    m_hitsModel->append(hits);
}

void RestorePane::cancelSearch()
{
    // With no search running nothing changes, so the final status of a finished search stays
    // readable.
    if (!isSearching())
        return;
    m_searchStop->request(CancelRequest::Cause::ProgressClosed);
    m_searchStop.reset();
    // The waiting hits have to be taken before m_hitQueue is reset, since takeHits() refuses a
    // queue that is not the current one. Taking them first also makes the count below right: 40
    // listed and 5 waiting are reported as 45.
    if (m_hitQueue)
        takeHits(m_hitQueue);
    m_hitQueue.reset();
    m_searchStatus->setText(
        tr("The search was stopped; %1 entries were found until then.").arg(m_hitsModel->rowCount()));
}

void RestorePane::closeSearch()
{
    // The hits stay in the model until the next search clears it; just the page changes.
    cancelSearch();
    m_pages->setCurrentIndex(0);
}

const restore::SearchHit* RestorePane::currentHit() const
{
    const QModelIndex current = m_results->currentIndex();
    if (!current.isValid())
        return nullptr;
    // The pointer leads into the model's own list and holds until hits are appended or cleared, so
    // it must not be kept.
    return &m_hitsModel->hit(m_hitsSorted->sourceRow(current.row()));
}

void RestorePane::restoreSearchHit()
{
    restoreHit(false);
}

void RestorePane::restoreSearchHitTo()
{
    restoreHit(true);
}

void RestorePane::restoreHit(bool chooseFolder)
{
    const restore::SearchHit* hit = currentHit();
    if (!hit || !m_progress)
        return;
    // The store is read again because the hit dates from the search, and the copies may have been
    // deleted or renumbered since.
    const QList<restore::StoredCopy> copies = restore::listCopies(*m_ctx.fs, m_storeFolder, hit->item).value;
    const auto it = findListedCopy(copies, *hit);
    if (it == copies.cend()) {
        showMessage(*m_ctx.dialogs, restore::RestoreJob::noCopySelectedText());
        return;
    }
    // A hit with a relative path lies inside a folder copy, so that one entry is restored. An
    // empty path means the copy itself is the hit.
    if (!hit->relPath.isEmpty()) {
        restoreParts(hit->item, *it, {hit->relPath}, chooseFolder);
        return;
    }
    // A file item's copy: a whole restore.
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    // Everything is captured by value, as the hit and the local list of copies may be gone when
    // the job runs.
    auto restoreCopy = [&ctx, &report, &cancel, store = m_storeFolder, item = hit->item, copy = *it, copies,
                        chooseFolder] {
        // The request holds pointers to the item and the copy. It is built inside the job so that
        // they point to the job's own captured values, which last as long as the run.
        const restore::RestoreRequest request{store, &item, &copy, copies, chooseFolder};
        return restore::RestoreJob(ctx, report, cancel).run(request);
    };
    m_jobs.start(restoreCopy, this, [this](const restore::RestoreResult& result) {
        if (!result.safetyCopy.isEmpty())
            listCopies();
    });
}

void RestorePane::openSearchHitCopy()
{
    const restore::SearchHit* hit = currentHit();
    if (!hit)
        return;
    // As for a restore, the copy is looked up afresh, so a hit whose copy has gone gives a message
    // and no empty tree.
    const QList<restore::StoredCopy> copies = restore::listCopies(*m_ctx.fs, m_storeFolder, hit->item).value;
    const auto it = findListedCopy(copies, *hit);
    if (it == copies.cend())
        showMessage(*m_ctx.dialogs, restore::RestoreJob::noCopySelectedText());
    else
        openCopyOf(hit->item, *it, hit->relPath);
}

void RestorePane::showSearchHitInLists()
{
    const restore::SearchHit* hit = currentHit();
    if (!hit)
        return;
    // The path is copied first because closing the search may append waiting hits to the model,
    // which can move its list and leave the hit pointer invalid.
    const QString copyPath = hit->copyPath;
    closeSearch();
    selectCopy(copyPath);
}

} // namespace harbex
