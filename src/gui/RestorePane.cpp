/*
 * Shows the items of a store folder in an upper list and the copies of the current item in a lower
 * one, and restores, opens or deletes what is selected there. setStoreFolder reads the items and
 * makes one current; the selection signals then lead through currentItemChanged to listCopies,
 * which fills the lower list. Methods pass model rows to each other and map them to view rows only
 * where a view is touched. Restoring and deleting run as jobs on copies of the rows, and their end
 * callbacks refresh the lists; they do nothing while m_progress is unset.
 */
#include "gui/RestorePane.h"

#include "core/restore/DeleteCopies.h"
#include "core/restore/RestoreCopy.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "gui/BackgroundWork.h"
#include "gui/DesktopLauncher.h"
#include "gui/Icons.h"
#include "gui/ListSortModel.h"
#include "gui/RestoreModels.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace harbex {

namespace {

// Column widths in average characters of the list's font (0 hides a
// column that only carries data), and the widest text a column must show
// whole.
struct ColumnWidth {
    double characters;
    QString widest;
};
// One entry per column, in the order of StoredItemsModel::Column. The last one, Slot, is hidden by
// its 0.
QList<ColumnWidth> itemWidths()
{
    return {{20, {}}, {9, QStringLiteral("Folder")}, {60, {}}, {0, {}}};
}
// The entries follow StoredCopiesModel::Column, and BackupName is hidden. The sample size is 1023
// shifted by 20 bits, 1,072,693,248 bytes, just under 1 GiB; the sample date has two digits in the
// month, day, hour, minute and second.
QList<ColumnWidth> copyWidths()
{
    return {{6, QStringLiteral("U00")},
            {14, path::sizeText(qint64(1023) << 20)},
            {24, formatGeneralDate(makeDate(2000, 12, 28, 23, 59, 58))},
            {24, formatGeneralDate(makeDate(2000, 12, 28, 23, 59, 58))},
            {0, {}}};
}

QTreeView* makeList(QWidget* parent, const QString& name, QAbstractItemModel* model, const QList<ColumnWidth>& widths)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model goes in before the header is set up and the widths are measured, because the
    // columns come from it. This call also gives the view the selection model that the constructor
    // connects to, so setting another model later would lose those connections.
    view->setModel(model);
    // The captions stand at the start of their columns, the right side in
    // the right-to-left edition.
    const bool rightToLeft = view->layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute keeps Qt from mirroring AlignRight back to the left side in a right-to-left
    // layout.
    view->header()->setDefaultAlignment(Qt::AlignVCenter
                                        | (rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft));
    // Both lists start sorted ascending by their first column; a click on
    // another header sorts ascending by it, a second click descending.
    view->header()->setSortIndicator(0, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the indicator the header has at that moment, so the
    // indicator must be set first.
    view->setSortingEnabled(true);
    for (int c = 0; c < int(widths.size()); ++c) {
        if (widths[c].characters == 0) {
            view->setColumnHidden(c, true);
            continue;
        }
        // The largest of three widths wins: the wanted number of characters, the caption's own
        // need, and the widest sample text. A long translated caption can therefore widen a column
        // but never narrow it.
        view->setColumnWidth(c,
                             std::max({textWidth(view, widths[c].characters), view->header()->sectionSizeHint(c),
                                       cellWidth(view, widths[c].widest)}));
    }
    return view;
}

} // namespace

RestorePane::RestorePane(Context& ctx, JobRunner& jobs, Language language, QWidget* parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_jobs(jobs),
      m_language(language)
{
    setObjectName(QStringLiteral("restorePane"));
    // Must come before makeList, which reads the direction the new view takes over from this pane
    // to align its captions.
    setLayoutDirection(directionOf(language));
    m_itemsModel = new StoredItemsModel(this);
    m_itemsModel->setIcons(style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_DirIcon));
    m_copiesModel = new StoredCopiesModel(this);
    m_itemsSorted = new ListSortModel(m_itemsModel, RestoreListModel::SortRole, this);
    m_copiesSorted = new ListSortModel(m_copiesModel, RestoreListModel::SortRole, this);
    m_items = makeList(this, QStringLiteral("storedItemsView"), m_itemsSorted, itemWidths());
    m_copies = makeList(this, QStringLiteral("storedCopiesView"), m_copiesSorted, copyWidths());
    // Two copies can be selected together, to be compared.
    m_copies->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_copies, &QAbstractItemView::activated, this, [this] { openCopy(); });
    m_items->installEventFilter(this);
    m_copies->installEventFilter(this);
    // A click makes the row current before it selects it, the keyboard and
    // the program do both at once: the copies follow whichever comes last.
    connect(m_items->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentItemChanged(); });
    connect(m_items->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { currentItemChanged(); });

    // Needs both views in place, because the two Delete actions are added to them.
    createActions();
    for (QTreeView* view : {m_items, m_copies}) {
        // A scroll area reports this point in the coordinates of its viewport. Mapping it from the
        // view itself would put the menu too high by the height of the header.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { m_menu->popup(view->viewport()->mapToGlobal(at)); });
    }

    // The two lists share the height half and half; the search's hits take
    // their place while a search is shown.
    auto* lists = new QWidget(this);
    auto* listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(0);
    listsLayout->addWidget(m_items, 1);
    listsLayout->addWidget(m_copies, 1);
    m_background = new BackgroundWork(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("restorePages"));
    // The first page added to a stacked widget becomes the current one, so the pane opens with the
    // lists and not with the search.
    m_pages->addWidget(lists);
    m_pages->addWidget(makeSearchPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchField);
    layout->addWidget(m_pages, 1);
}

void RestorePane::createActions()
{
    // Builds an action owned by the pane and connects it to a member without arguments; the
    // checked flag that triggered carries is dropped.
    auto command = [this](const char* name, const QString& text, const QIcon& icon, void (RestorePane::*slot)()) {
        auto* action = new QAction(icon, text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_restoreAction =
        command("restoreAction", tr("&Restore to orginal location"), commandIcon(QString(), QStringLiteral("restore")),
                &RestorePane::restoreToOriginalLocation);
    m_restoreAction->setToolTip(tr("Restore"));
    m_restoreToAction =
        command("restoreToAction", tr("Restore to &selected location"),
                commandIcon(QString(), QStringLiteral("restore-to")), &RestorePane::restoreToSelectedLocation);
    m_restoreToAction->setToolTip(tr("Restore to a chosen place"));
    m_openCopyAction = command("openCopyAction", tr("&Open selected file"),
                               commandIcon(QString(), QStringLiteral("open-item")), &RestorePane::openSelectedCopy);
    m_deleteCopyAction =
        command("deleteCopyAction", tr("&Delete selected backup"),
                commandIcon(QStringLiteral("edit-delete"), QStringLiteral("delete")), &RestorePane::deleteSelectedCopy);
    m_deleteCopiesAction =
        command("deleteCopiesAction", tr("Delete &all backup for selected file"),
                commandIcon(QStringLiteral("edit-clear"), QStringLiteral("delete-all")), &RestorePane::deleteAllCopies);
    // The Delete key deletes in the list that has the focus: a copy in the
    // lower list, every copy of the item in the upper one.
    for (const auto& [action, view] : {std::pair{m_deleteCopyAction, m_copies}, {m_deleteCopiesAction, m_items}}) {
        action->setShortcut(QKeySequence::Delete);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with this context works through the widgets its action is added to, so being
        // in the menu alone would not bind it to the list. The narrow context also lets two
        // actions share one key without being ambiguous.
        view->addAction(action);
    }

    m_openTreeAction = command("openCopyTreeAction", tr("Open &copy"),
                               commandIcon(QString(), QStringLiteral("open-item")), &RestorePane::openCopy);
    m_compareNowAction =
        command("compareWithPresentAction", tr("Compare with &present"), QIcon(), &RestorePane::compareWithPresent);
    m_compareCopiesAction = command("compareCopiesAction", tr("Compare cop&ies"), QIcon(), &RestorePane::compareCopies);

    // One menu serves both lists; the constructor pops it up for either of them.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("restoreMenu"));
    m_menu->addActions({m_restoreAction, m_restoreToAction, m_openCopyAction, m_openTreeAction});
    m_menu->addSeparator();
    m_menu->addActions({m_compareNowAction, m_compareCopiesAction});
    m_menu->addSeparator();
    m_menu->addActions({m_deleteCopyAction, m_deleteCopiesAction});
}

RestorePane::~RestorePane()
{
    // The search's thread ends before anything it hands its hits to goes.
    delete m_background;
    m_background = nullptr;
}

// Setting the same folder again reads the lists anew but leaves an open search alone.
void RestorePane::setStoreFolder(const QString& destination)
{
    // The hits of another store's search go with it.
    if (destination != m_storeFolder)
        closeSearch();
    m_storeFolder = destination;
    // rebuildItems returns at once until this is set, so nothing is listed before a folder has
    // been given.
    m_storeSet = true;
    rebuildItems();
}

void RestorePane::showListingFailure(const Failure& failure)
{
    // A store folder that is not there (yet) simply holds nothing.
    if (failure && m_ctx.fs->info(m_storeFolder).exists())
        showFailure(*m_ctx.dialogs, failure);
}

// Reads the items again and makes the first row of the sorted view current, whatever was current
// before. Rows that come with a failed listing are still shown, and the failure is reported after
// them.
void RestorePane::rebuildItems()
{
    if (!m_storeSet)
        return;
    const Outcome<QList<restore::StoredItem>> listed = restore::listStoredItems(*m_ctx.fs, m_storeFolder);
    {
        // The old rows go with the model's reset: the copies follow the item
        // made current below, not the rows on their way out.
        const QSignalBlocker quiet(m_items->selectionModel());
        m_itemsModel->setItems(listed.value);
    }
    showListingFailure(listed.failure);
    // With no items there is no row to make current, and the blocked signals have told the lower
    // list nothing, so it is cleared by hand.
    if (m_itemsModel->rowCount() > 0)
        makeItemCurrent(-1);
    else
        m_copiesModel->setCopies({});
}

// Takes a model row, or a negative number for the first row as the view is sorted. If model row 3
// sorts to the top, both 3 and -1 lead to view row 0. The model must not be empty.
void RestorePane::makeItemCurrent(int row)
{
    const int shown = row < 0 ? 0 : m_itemsSorted->viewRow(row);
    const QModelIndex index = m_itemsSorted->index(shown, 0);
    // Setting a row that is already current and selected changes nothing and sends no signal, so
    // the copies have to be listed directly here.
    if (m_items->currentIndex().row() == shown && m_items->selectionModel()->isRowSelected(shown, {})) {
        listCopies(); // already current: its copies may have changed
    } else {
        // Current and selected are set in one call, because currentItem accepts a row only when it
        // is both.
        m_items->selectionModel()->setCurrentIndex(index,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_items->scrollTo(index);
}

// Takes a model row, like makeItemCurrent. Any wider selection in the lower list shrinks to this
// one row.
void RestorePane::makeCopyCurrent(int row)
{
    const QModelIndex index = m_copiesSorted->index(m_copiesSorted->viewRow(row), 0);
    m_copies->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_copies->scrollTo(index);
}

// An item is recognised by its firstCopy. On a click from item A to B the first signal finds B
// current but not yet selected, so currentItem gives null and the list is cleared; the second
// signal finds B selected and lists its copies. The row count in the test covers the case where no
// item is current but old copies are still listed.
void RestorePane::currentItemChanged()
{
    // The copies are listed once for each item that becomes current and
    // selected, and cleared when none is.
    const restore::StoredItem* item = currentItem();
    const QString shown = item ? item->firstCopy : QString();
    if (shown == m_copiesOf && (item || m_copiesModel->rowCount() == 0))
        return;
    listCopies();
}

// Reads the copies again without comparing with what is shown, so it is also the way to refresh
// after a job.
void RestorePane::listCopies()
{
    const restore::StoredItem* item = currentItem();
    // Noted before the listing and whatever its outcome, so a second signal for the same item does
    // not repeat a listing that failed.
    m_copiesOf = item ? item->firstCopy : QString();
    if (!item) {
        m_copiesModel->setCopies({});
        return;
    }
    const Outcome<QList<restore::StoredCopy>> listed = restore::listCopies(*m_ctx.fs, m_storeFolder, *item);
    m_copiesModel->setCopies(listed.value);
    showListingFailure(listed.failure);
    // Copy 1 is current when there is one; otherwise no copy is.
    const int first = m_copiesModel->rowOfKey(QStringLiteral("N01"));
    if (first >= 0)
        makeCopyCurrent(first);
    else
        m_copies->selectionModel()->clear();
}

// If no item matches the path, the current row stays as it is.
void RestorePane::selectItemFor(const QString& itemPath)
{
    const int row = restore::indexOfItemFor(m_itemsModel->items(), itemPath);
    if (row >= 0)
        makeItemCurrent(row);
}

// makeItemCurrent fills the lower list before it returns, so the loop already sees the copies of
// the right item. If none of them has this exact path, the choice made by listCopies stands.
void RestorePane::selectCopy(const QString& copyPath)
{
    const QList<restore::StoredItem>& items = m_itemsModel->items();
    const restore::StoredItem* item = restore::itemOfCopy(items, copyPath);
    if (!item)
        return;
    // The pointer leads into the same list, so its distance from the start is the model row: the
    // third item gives 2.
    makeItemCurrent(int(item - items.constData()));
    for (int r = 0; r < m_copiesModel->rowCount(); ++r) {
        if (m_copiesModel->copy(r).path == copyPath) {
            makeCopyCurrent(r);
            break;
        }
    }
}

// Last means the bottom row as the view is sorted now: with N01, N02 and U01 ascending by number
// it is U01, and descending it is N01. With fewer than two rows the selection is left alone.
void RestorePane::selectLastCopy()
{
    const int rows = m_copiesSorted->rowCount();
    if (rows < 2)
        return;
    makeCopyCurrent(m_copiesSorted->sourceRow(rows - 1));
}

// The pointer leads into the model's own list and holds only until the next setItems. Being
// current is not enough: a current row that is not selected gives null.
const restore::StoredItem* RestorePane::currentItem() const
{
    const QModelIndex current = m_items->currentIndex();
    if (!current.isValid() || !m_items->selectionModel()->isRowSelected(current.row(), {}))
        return nullptr;
    return &m_itemsModel->item(m_itemsSorted->sourceRow(current.row()));
}

// The lower list allows several selected rows, but only the current one counts here. Ctrl+click
// that deselects a row leaves it current, so the result is null even if another row is still
// selected.
const restore::StoredCopy* RestorePane::currentCopy() const
{
    const QModelIndex current = m_copies->currentIndex();
    if (!current.isValid() || !m_copies->selectionModel()->isRowSelected(current.row(), {}))
        return nullptr;
    return &m_copiesModel->copy(m_copiesSorted->sourceRow(current.row()));
}

void RestorePane::restoreToOriginalLocation()
{
    restoreCurrentCopy(false);
}

void RestorePane::restoreToSelectedLocation()
{
    restoreCurrentCopy(true);
}

// A missing item or copy does not stop the job from starting; it is passed on as a null pointer
// for RestoreJob to deal with.
void RestorePane::restoreCurrentCopy(bool chooseLocation)
{
    if (!m_progress)
        return;
    // The job works on its own copies of the rows, on its own thread.
    const restore::StoredItem* current = currentItem();
    const restore::StoredCopy* selected = currentCopy();
    // currentItem points into the model, and a reset during the job would leave that pointer
    // dangling, so the row's value is taken here.
    const std::optional<restore::StoredItem> item = current ? std::optional(*current) : std::nullopt;
    const std::optional<restore::StoredCopy> copy = selected ? std::optional(*selected) : std::nullopt;
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    // The context, the report and the cancel request are captured by reference and must outlive
    // the job; the rest is held by value. The request's pointers lead to the values held in this
    // function object, which exist as long as it runs.
    auto restoreCopy = [&ctx, &report, &cancel, store = m_storeFolder, item, copy, copies = m_copiesModel->copies(),
                        chooseLocation] {
        const restore::RestoreRequest request{store, item ? &*item : nullptr, copy ? &*copy : nullptr, copies,
                                              chooseLocation};
        return restore::RestoreJob(ctx, report, cancel).run(request);
    };
    m_jobs.start(restoreCopy, this, [this](const restore::RestoreResult& result) {
        // Sent for every outcome, before the check below sorts out those that leave the lists
        // untouched.
        emit restoreEnded(result);
        using Status = restore::RestoreResult::Status;
        if (result.status != Status::Restored && result.status != Status::Failed && result.status != Status::Cancelled)
            return;
        // A safety copy is listed at once; then the last copy row is current.
        if (!result.safetyCopy.isEmpty())
            listCopies();
        // Has to follow listCopies, which makes N01 current itself and would undo this choice.
        selectLastCopy();
    });
}

// Opens the file in the store itself, not a restored one. It starts no job and so works without
// m_progress.
void RestorePane::openSelectedCopy()
{
    const restore::StoredCopy* copy = currentCopy();
    if (!copy) {
        showMessage(*m_ctx.dialogs, restore::RestoreJob::noCopySelectedText());
        return;
    }
    openOrSayWhy(m_ctx.launcher, *m_ctx.dialogs, copy->path);
}

void RestorePane::deleteSelectedCopy()
{
    if (!m_progress)
        return;
    const restore::StoredItem* current = currentItem();
    const restore::StoredCopy* selected = currentCopy();
    const std::optional<restore::StoredItem> item = current ? std::optional(*current) : std::nullopt;
    const std::optional<restore::StoredCopy> copy = selected ? std::optional(*selected) : std::nullopt;
    // The count from before the deletion decides what is read again: 3 rows leave 2, so listing
    // the copies is enough, while 1 row leaves none and the upper list has to be rebuilt.
    const int rows = m_copiesModel->rowCount();
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    auto deleteCopy = [&ctx, &report, &cancel, item, copy] {
        return restore::CopyDeletion(ctx, report, cancel)
            .deleteCopy(item ? &*item : nullptr, copy ? &*copy : nullptr, true);
    };
    m_jobs.start(deleteCopy, this, [this, rows](const restore::DeleteResult& result) {
        if (result.status != restore::DeleteResult::Status::Done)
            return;
        // The last copy of an item takes the item with it.
        if (rows > 1)
            listCopies();
        else
            rebuildItems();
    });
}

// Works on the copies listed at this moment, taken by value. Unless the job ends as Done, both
// lists stay as they are.
void RestorePane::deleteAllCopies()
{
    if (!m_progress)
        return;
    const restore::StoredItem* current = currentItem();
    const std::optional<restore::StoredItem> item = current ? std::optional(*current) : std::nullopt;
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    auto deleteAll = [&ctx, &report, &cancel, item, copies = m_copiesModel->copies()] {
        return restore::CopyDeletion(ctx, report, cancel).deleteAllCopies(item ? &*item : nullptr, copies);
    };
    m_jobs.start(deleteAll, this, [this](const restore::DeleteResult& result) {
        if (result.status == restore::DeleteResult::Status::Done)
            rebuildItems();
    });
}

// Sees keys before the watched widget does, and returning true keeps them from it. While a search
// runs, the first Esc stops it and a second one closes it.
bool RestorePane::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the search field stops a running search, and otherwise goes
    // back to the lists.
    if (watched == m_searchField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (isSearching())
            cancelSearch();
        else
            closeSearch();
        return true;
    }
    // A Delete key already taken by an action's shortcut does not arrive here as a key press, so
    // one stroke does not delete twice. With a modifier such as Shift the key goes on to the list.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        if (watched == m_items) {
            deleteAllCopies();
            return true;
        }
        if (watched == m_copies) {
            deleteSelectedCopy();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harbex
