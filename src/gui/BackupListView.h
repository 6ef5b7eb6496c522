#pragma once

#include <QList>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QUrl>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace harbex {

class BackupListModel;
class ListSortModel;

// The four views of a list: large icons, small icons, list, and details
// with column headers.
enum class ViewMode { LargeIcons = 0, SmallIcons = 1, List = 2, Details = 3 };
// How the icons of the icon views are arranged: freely placed, in columns
// along the left edge, in rows along the top.
enum class IconArrangement { None = 0, Left = 1, Top = 2 };

// Draws the cells of a right-to-left list so that paths, file types, sizes
// and dates read left to right as units: the first column (a name) takes the
// direction of its own first letter, every other cell reads left to right.
// The columns and the list itself keep running right to left.
class IsolatingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text a cell shows in a view of that direction.
    static QString shownText(const QString& text, int column, Qt::LayoutDirection direction);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives a list view the isolating delegate, unless it draws its cells with a
// delegate of its own.
void isolateCells(QAbstractItemView* view);

// A view mode for a list that has only its details view (the restore lists):
// the details show the headers; the other modes hide them, with large or
// small pictures.
void applyViewMode(QTreeView* view, ViewMode mode);

// The backup list of the main window: one model shown in the four views
// (an icon view for large icons, small icons and list; a tree view for the
// details) through one sort model, sharing one selection. A click on a
// column header sorts by that column's values, ascending at the first click
// and flipping at every further click on it; the entries then take the order
// shown, which is the order the list file is saved in. Adding entries or
// reading the list switches the sorting off and leaves the rows where they
// are. Files and folders dropped from a file manager (text/uri-list) are
// handed on as URLs. Rows are the model's rows throughout.
class BackupListView : public QStackedWidget {
    Q_OBJECT
public:
    explicit BackupListView(QWidget* parent = nullptr);
    ~BackupListView() override;

    void setModel(BackupListModel* model);
    BackupListModel* model() const { return m_model; }

    QListView* iconView() const { return m_icons; }
    QTreeView* detailsView() const { return m_details; }
    QAbstractItemView* currentView() const;
    QItemSelectionModel* selectionModel() const;

    ViewMode viewMode() const { return m_mode; }
    void setViewMode(ViewMode mode);
    IconArrangement arrangement() const { return m_arrangement; }
    void setArrangement(IconArrangement arrangement);

    // The selected rows, ascending.
    QList<int> selectedRows() const;
    // The current entry: the current row when it is selected, else the last
    // selected row; -1 when nothing is selected.
    int currentRow() const;
    // Selects the row alone, makes it current and brings it into view.
    void selectRow(int row);
    // Whether the keyboard focus is in one of the views.
    bool holdsFocus() const;

    // Sorts the list by the column's values, as a click on its header does.
    void sortByColumn(int column, Qt::SortOrder order);
    Qt::SortOrder sortOrder() const;
    int sortColumn() const; // -1 while the list is not sorted
    bool isSorted() const { return sortColumn() >= 0; }
    ListSortModel* sortModel() const { return m_sorted; }

    // The widths of the shown detail columns, in pixels.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);

signals:
    void urlsDropped(const QList<QUrl>& urls);
    void entryClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMode();
    void adoptShownOrder(int column);
    void stopSorting();

    BackupListModel* m_model = nullptr;
    ListSortModel* m_sorted = nullptr;
    QListView* m_icons = nullptr;
    QTreeView* m_details = nullptr;
    ViewMode m_mode = ViewMode::Details;
    IconArrangement m_arrangement = IconArrangement::Top;
};

} // namespace harbex
