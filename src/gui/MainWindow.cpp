#include "gui/MainWindow.h"

#include "core/document/BackupListModel.h"
#include "core/runtime/Context.h"
#include "gui/WindowSet.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeView>

namespace harbex {

namespace {

// Column widths of the backup list, in twips.
constexpr int kColumnWidths[] = {2250, 1000, 1500, 2250, 10000, 0, 0};

} // namespace

MainWindow::MainWindow(Context& ctx, WindowSet& windows, Language language)
    : m_ctx(ctx),
      m_windows(windows),
      m_language(language)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Harbex"));
    applyEdition(this, language, editionFont(QStringLiteral("Times New Roman"), 14.25));
    resize(twips(language == Language::Arabic ? 6690 : 8835), twips(3990));
    m_backupListView = new QTreeView(this);
    m_backupListView->setObjectName(QStringLiteral("backupListView"));
    m_backupListView->setRootIsDecorated(false);
    m_backupListView->setUniformRowHeights(true);
    m_backupListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setCentralWidget(m_backupListView);
}

MainWindow::~MainWindow() = default;

void MainWindow::setList(BackupListModel* list)
{
    m_backupListView->setModel(list);
    for (int c = 0; c < BackupListModel::ColumnCount; ++c) {
        if (kColumnWidths[c] == 0)
            m_backupListView->setColumnHidden(c, true);
        else
            m_backupListView->setColumnWidth(c, twips(kColumnWidths[c]));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the program decides: it saves the list and ends
    emit closeRequested();
}

} // namespace harbex
