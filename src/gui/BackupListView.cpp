/*
 * Shows one backup list either in an icon view (large icons, small icons, list) or in a tree view
 * with column headers, stacked so that one is visible at a time. Both read the same sort model and
 * share one selection model, so a change of mode keeps sorting and selection. A header click sorts
 * the tree view, and then the entries themselves are put in the order shown. Rows from the views
 * are view rows and are translated through the sort model before they leave the class. Until
 * setModel has run there is no sort model and no selection. The delegate that isolates text in
 * right-to-left layouts is defined here too.
 */
#include "gui/BackupListView.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "gui/BackupListModel.h"
#include "gui/Editions.h"
#include "gui/ListSortModel.h"
#include "gui/TextDirection.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QTreeView>

#include <algorithm>

namespace harbex {

namespace {

// Column widths of the backup list, in average characters of the list's
// font; 0 hides a column that only carries data.
constexpr double kColumnWidths[BackupListModel::ColumnCount] = {24, 9, 11, 20, 60, 0, 0};

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// A drag that began in another application has a null source, so it differs from the widget given
// and counts as external as long as it carries URLs.
bool isExternalDrop(const QDropEvent* event, const QObject* inside)
{
    return event->mimeData()->hasUrls() && event->source() != inside;
}

} // namespace

// Left-to-right views get the text unchanged, and an empty text stays empty rather than turning
// into bare direction marks.
QString IsolatingDelegate::shownText(const QString& text, int column, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || text.isEmpty())
        return text;
    return column == 0 ? firstStrongIsolate(text) : leftToRightIsolate(text);
}

void IsolatingDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills in the text and the HasDisplay flag from the model, so it has to run
    // first. Only the painted text is changed; the model's data, which sorting reads, stays
    // without the marks.
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasDisplay)
        option->text = shownText(option->text, index.column(), option->direction);
}

void isolateCells(QAbstractItemView* view)
{
    QAbstractItemDelegate* current = view->itemDelegate();
    // The comparison is for exactly the stock delegate class. A subclass does not match, and that
    // includes IsolatingDelegate itself, so a second call for the same view changes nothing.
    if (current && current->metaObject() != &QStyledItemDelegate::staticMetaObject)
        return; // the view draws its cells its own way
    // A view does not take ownership of its delegate; the parent passed here is what deletes it.
    view->setItemDelegate(new IsolatingDelegate(view));
}

void applyViewMode(QTreeView* view, ViewMode mode)
{
    view->header()->setVisible(mode == ViewMode::Details);
    const int size = mode == ViewMode::LargeIcons ? kLargeIcon : kSmallIcon;
    view->setIconSize(QSize(size, size));
    view->setProperty("viewMode", int(mode));
}

BackupListView::BackupListView(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("backupListView"));

    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("backupIconView"));
    m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_icons->setUniformItemSizes(false);
    m_icons->setWordWrap(true);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setItemDelegate(new IsolatingDelegate(m_icons));

    m_details = new QTreeView(this);
    m_details->setObjectName(QStringLiteral("backupDetailsView"));
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setItemsExpandable(false);
    m_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_details->setItemDelegate(new IsolatingDelegate(m_details));
    m_details->setIconSize(QSize(kSmallIcon, kSmallIcon));
    m_details->header()->setStretchLastSection(false);
    // The list starts in its file's order; a click on a header sorts. The
    // view sorts first (it connects itself as sorting is switched on), then
    // the entries take the order shown.
    m_details->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_details->setSortingEnabled(true);
    connect(m_details->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column) { adoptShownOrder(column); });

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_details)}) {
        view->setDragEnabled(false);
        view->viewport()->setAcceptDrops(true);
        // Drag and drop events of an item view are delivered to its viewport, so both the drop
        // flag and the filter belong there and not on the view.
        view->viewport()->installEventFilter(this);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // No sort model exists yet at this point. The handler reads m_sorted at the time of the
        // click, so it also follows a later setModel.
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid())
                emit entryClicked(m_sorted->sourceRow(index.row()));
        });
    }
    addWidget(m_icons);
    addWidget(m_details);
    applyMode();
}

BackupListView::~BackupListView() = default;

void BackupListView::setModel(BackupListModel* model)
{
    m_model = model;
    delete m_sorted;
    m_sorted = new ListSortModel(model, BackupListModel::SortRole, this);
    m_details->setModel(m_sorted);
    // Giving a view a model creates a new selection model and leaves the old one undeleted. The
    // icon view's present one is therefore noted before the switch; on a repeated call it is the
    // selection both views shared, which the details view has already left.
    QItemSelectionModel* own = m_icons->selectionModel();
    m_icons->setModel(m_sorted);
    QItemSelectionModel* replaced = m_icons->selectionModel();
    // Both views share the details view's selection.
    m_icons->setSelectionModel(m_details->selectionModel());
    // The selection model made a moment ago for the icon view has no user once the shared one is
    // in place, so it is deleted here instead of lingering until the view goes.
    if (replaced != m_details->selectionModel())
        delete replaced;
    if (own && own != replaced)
        delete own;
    m_icons->setModelColumn(BackupListModel::Name);
    // Wide enough for the longest size and date shown, whatever the font.
    const QString widest[BackupListModel::ColumnCount] = {QString(),
                                                          BackupListModel::tr("Missing"),
                                                          path::sizeText(qint64(1023) << 20),
                                                          formatGeneralDate(makeDate(2000, 12, 28, 23, 59, 58)),
                                                          QString(),
                                                          QString(),
                                                          QString()};
    for (int c = 0; c < BackupListModel::ColumnCount; ++c) {
        m_details->setColumnHidden(c, kColumnWidths[c] == 0);
        if (kColumnWidths[c] > 0) {
            // The largest of three widths wins: the nominal one, that of the widest expected text
            // and that of the header, so neither a large font nor a long translated header cuts
            // the column short.
            const int wide = std::max({textWidth(m_details, kColumnWidths[c]), cellWidth(m_details, widest[c]),
                                       m_details->header()->sectionSizeHint(c)});
            m_details->setColumnWidth(c, wide);
        }
    }
    // A new list starts in its file's order.
    stopSorting();
    // New entries, and a list read afresh, end the sorting; the rows stay
    // where they are.
    connect(model, &QAbstractItemModel::rowsInserted, this, &BackupListView::stopSorting);
    // Only insertions and resets are connected. Removing rows leaves the others in their sorted
    // order, so the sorting can stay on.
    connect(model, &QAbstractItemModel::modelReset, this, &BackupListView::stopSorting);
}

// Runs after each change of the sort indicator. If the view shows the entries 2, 0, 1, the entry
// in row 2 becomes row 0, and so on. A column of -1 means that sorting was switched off and must
// not reorder anything.
void BackupListView::adoptShownOrder(int column)
{
    if (m_model && column >= 0)
        m_model->adoptOrder(m_sorted->sourceOrder());
}

// Clearing the indicator signals column -1, which adoptShownOrder ignores. The entries already
// took the sorted order when the sort was made, so the rows do not jump back.
void BackupListView::stopSorting()
{
    if (isSorted())
        m_details->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

QAbstractItemView* BackupListView::currentView() const
{
    return m_mode == ViewMode::Details ? static_cast<QAbstractItemView*>(m_details)
                                       : static_cast<QAbstractItemView*>(m_icons);
}

QItemSelectionModel* BackupListView::selectionModel() const
{
    return m_details->selectionModel();
}

void BackupListView::setViewMode(ViewMode mode)
{
    // Asked before the switch, because changing the page hides the view that has the focus and the
    // answer would be lost.
    const bool hadFocus = holdsFocus();
    m_mode = mode;
    applyMode();
    if (hadFocus)
        currentView()->setFocus();
}

// In details mode nothing visible changes, but the value is kept and takes effect at the next
// switch to large or small icons.
void BackupListView::setArrangement(IconArrangement arrangement)
{
    m_arrangement = arrangement;
    applyMode();
}

// Three modes share the one icon view, so each branch sets grid, flow, wrapping and movement
// afresh; a setting left out would carry over from the mode shown before.
void BackupListView::applyMode()
{
    switch (m_mode) {
    case ViewMode::Details:
        setCurrentWidget(m_details);
        break;
    case ViewMode::LargeIcons:
    case ViewMode::SmallIcons: {
        const bool large = m_mode == ViewMode::LargeIcons;
        m_icons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
        const int size = large ? kLargeIcon : kSmallIcon;
        m_icons->setIconSize(QSize(size, size));
        // A large icon's cell: its picture and two lines of its name.
        m_icons->setGridSize(large ? QSize(textWidth(m_icons, 16), kLargeIcon + 3 * m_icons->fontMetrics().height())
                                   : QSize());
        m_icons->setWrapping(true);
        // Left fills columns from top to bottom; Top and None both fill rows. List mode below uses
        // columns whatever the arrangement.
        m_icons->setFlow(m_arrangement == IconArrangement::Left ? QListView::TopToBottom : QListView::LeftToRight);
        // Unarranged large icons stay where the user puts them.
        m_icons->setMovement(large && m_arrangement == IconArrangement::None ? QListView::Free : QListView::Static);
        setCurrentWidget(m_icons);
        break;
    }
    case ViewMode::List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(kSmallIcon, kSmallIcon));
        // An empty size turns the grid off, so items are spaced by their own sizes.
        m_icons->setGridSize(QSize());
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setMovement(QListView::Static);
        setCurrentWidget(m_icons);
        break;
    }
    // Setting the movement decides whether the icon view takes drops; files
    // from a file manager are always welcome.
    m_icons->viewport()->setAcceptDrops(true);
    setProperty("viewMode", int(m_mode));
}

QList<int> BackupListView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // The selection holds one index per selected cell, so a row selected in the details view turns
    // up once for each column and is kept only once. The order is that of the selection, hence the
    // sort afterwards.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const int row = m_sorted->sourceRow(index.row());
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int BackupListView::currentRow() const
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return -1;
    const int current = m_sorted->sourceRow(selectionModel()->currentIndex().row());
    // The current index can lie outside the selection, for example after a Ctrl+click that
    // deselects it. With rows 2 and 5 selected and 7 current, the result is 5.
    return rows.contains(current) ? current : rows.last();
}

void BackupListView::selectRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The row given is a model row, checked against the model, and has to be turned into a view
    // row before the sort model can be indexed.
    const QModelIndex index = m_sorted->index(m_sorted->viewRow(row), BackupListModel::Name);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    currentView()->scrollTo(index);
}

bool BackupListView::holdsFocus() const
{
    // The window remembers its focus widget even while it is inactive, so the answer stays the
    // same when another window is in front.
    const QWidget* focus = window() ? window()->focusWidget() : nullptr;
    return focus && (focus == this || isAncestorOf(focus));
}

void BackupListView::sortByColumn(int column, Qt::SortOrder order)
{
    // Moving the indicator sends the same signal as a header click, so the view sorts first and
    // adoptShownOrder follows.
    m_details->header()->setSortIndicator(column, order);
}

Qt::SortOrder BackupListView::sortOrder() const
{
    return m_details->header()->sortIndicatorOrder();
}

int BackupListView::sortColumn() const
{
    return m_details->header()->sortIndicatorSection();
}

QList<int> BackupListView::columnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < BackupListModel::ColumnCount; ++c) {
        if (kColumnWidths[c] > 0)
            widths.append(m_details->columnWidth(c));
    }
    return widths;
}

// Takes the list columnWidths returns, which has no places for hidden columns. With 200, 0, 90 the
// Name column becomes 200, Type keeps its width and Size becomes 90; columns beyond the end of the
// list are left alone.
void BackupListView::setColumnWidths(const QList<int>& widths)
{
    qsizetype i = 0;
    for (int c = 0; c < BackupListModel::ColumnCount && i < widths.size(); ++c) {
        if (kColumnWidths[c] == 0)
            continue;
        // The position advances even when the width is not used, so the following widths still
        // meet their own columns.
        const int width = widths.at(i++);
        if (width > 0)
            m_details->setColumnWidth(c, width);
    }
}

// Returning true keeps the event from the view, whose own drop handling would otherwise pass it to
// the model; returning false lets the view handle it as usual.
bool BackupListView::eventFilter(QObject* watched, QEvent* event)
{
    const bool viewport = watched == m_icons->viewport() || watched == m_details->viewport();
    if (!viewport)
        return QStackedWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // The source of a drag is the view that started it, not its viewport, which is why the
        // comparison is with m_icons.
        if (!isExternalDrop(drag, m_icons))
            return false; // icons moved inside the view
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!isExternalDrop(drop, m_icons))
            return false;
        drop->acceptProposedAction();
        emit urlsDropped(drop->mimeData()->urls());
        return true;
    }
    default:
        return false;
    }
}

} // namespace harbex
