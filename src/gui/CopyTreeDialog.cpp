/*
 * Shows the tree of one stored copy and lets the user pick parts of it to restore. CopyTreeModel
 * supplies the entries, ListSortModel sorts them, and the view works on the sorted model, so
 * indexes used here belong to that one. Entries are identified by their path inside the copy, read
 * through RelPathRole. The dialog restores nothing itself: its buttons emit restoreRequested with
 * the selected paths.
 */
#include "gui/CopyTreeDialog.h"

#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "gui/CopyTreeModel.h"
#include "gui/ListSortModel.h"
#include "gui/TextDirection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace harbex {

CopyTreeDialog::CopyTreeDialog(const FileSystem& fs, const restore::StoredItem& item, const restore::StoredCopy& copy,
                               Language language, QWidget* parent)
    : QDialog(parent),
      m_item(item),
      m_copy(copy)
{
    setObjectName(QStringLiteral("copyTreeDialog"));
    // Both values go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%2" inside the key would be replaced as well.
    setWindowTitle(tr("Copy %1 of %2").arg(copy.key, item.itemName));
    applyEdition(this, language);

    auto* intro = new QLabel(tr("What copy %1 of %2 holds, as it was stored. Select files and folders to "
                                "restore them; the store itself is never changed.")
                                 .arg(leftToRightIsolate(copy.key), firstStrongIsolate(item.itemName)),
                             this);
    intro->setObjectName(QStringLiteral("copyTreeIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    m_model = new CopyTreeModel(fs, this);
    m_model->setIcons(style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_DirIcon));
    m_model->setCopy(copy.path);
    // Signal to signal: the dialog passes a failed listing on and shows no message of its own.
    connect(m_model, &CopyTreeModel::listingFailed, this, &CopyTreeDialog::listingFailed);
    m_sorted = new ListSortModel(m_model, CopyTreeModel::SortRole, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("copyTreeView"));
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_sorted);
    // The order of the listing (folders first, by name) until a header is
    // clicked.
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorts at once by the header's section, so the -1 above has to be set first.
    m_view->setSortingEnabled(true);
    m_view->setColumnWidth(CopyTreeModel::Name, textWidth(m_view, 40));
    // Wide enough for the text of 1023 << 20 = 1,072,693,248 bytes, should that need more room
    // than the usual width.
    m_view->setColumnWidth(CopyTreeModel::Size,
                           std::max(textWidth(m_view, 12), cellWidth(m_view, path::sizeText(qint64(1023) << 20))));
    m_view->setMinimumSize(textWidth(m_view, 90), textWidth(m_view, 30));
    // Has to follow setModel, which gives the view a new selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CopyTreeDialog::selectionChanged);

    m_restore = new QPushButton(tr("&Restore to where they came from"), this);
    m_restore->setObjectName(QStringLiteral("restorePartsButton"));
    // The selection is read at the click; the flag tells the receiver whether to ask for a folder.
    connect(m_restore, &QPushButton::clicked, this, [this] { emit restoreRequested(selectedParts(), false); });
    m_restoreTo = new QPushButton(tr("Restore to a &chosen folder..."), this);
    m_restoreTo->setObjectName(QStringLiteral("restorePartsToButton"));
    connect(m_restoreTo, &QPushButton::clicked, this, [this] { emit restoreRequested(selectedParts(), true); });
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is selected yet, so this disables both restore buttons from the start.
    selectionChanged();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_restoreTo);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(textWidth(this, 110), textWidth(this, 60));
}

// Goes down one level per name: for "docs/old/a.txt", way is "docs", then "docs/old", then the
// full path. When a level has no match it returns false, with the selection as it was but the
// folders opened so far still expanded.
bool CopyTreeDialog::reveal(const QString& relPath)
{
    QModelIndex parent;
    QString way;
    for (const QString& name : relPath.split(QLatin1Char('/'))) {
        way = way.isEmpty() ? name : way + QLatin1Char('/') + name;
        // Folders are listed on demand, so an unopened one may have no rows yet. The loop below
        // counts rows right away and relies on fetchMore having added them.
        if (m_sorted->canFetchMore(parent))
            m_sorted->fetchMore(parent);
        QModelIndex found;
        for (int r = 0; r < m_sorted->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex at = m_sorted->index(r, 0, parent);
            if (at.data(CopyTreeModel::RelPathRole).toString() == way)
                found = at;
        }
        if (!found.isValid())
            return false;
        // The entry itself is only selected, not expanded, even when it is a folder.
        if (way != relPath)
            m_view->expand(found);
        parent = found;
    }
    // Rows selects all columns, which selectedRows() requires before it reports a row to
    // selectedParts.
    m_view->selectionModel()->setCurrentIndex(parent, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(parent);
    return true;
}

// A folder and an entry inside it appear as two paths when both are selected; nothing is merged
// here.
QStringList CopyTreeDialog::selectedParts() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows(CopyTreeModel::Name);
    QStringList parts;
    for (const QModelIndex& row : std::as_const(rows))
        parts.append(row.data(CopyTreeModel::RelPathRole).toString());
    return parts;
}

void CopyTreeDialog::selectionChanged()
{
    const bool any = m_view->selectionModel()->hasSelection();
    m_restore->setEnabled(any);
    m_restoreTo->setEnabled(any);
}

} // namespace harbex
