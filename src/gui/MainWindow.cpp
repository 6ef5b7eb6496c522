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
    : m_ctx(ctx), m_windows(windows), m_language(language)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(language == Language::Arabic ? QStringLiteral("هاربكس") : QStringLiteral("Harbex"));
    applyEdition(this, language, editionFont(QStringLiteral("Times New Roman"), 14.25));
    resize(twips(language == Language::Arabic ? 6690 : 8835), twips(3990));
    m_lsvBackupList = new QTreeView(this);
    m_lsvBackupList->setObjectName(QStringLiteral("lsvBackupList"));
    m_lsvBackupList->setRootIsDecorated(false);
    m_lsvBackupList->setUniformRowHeights(true);
    m_lsvBackupList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setCentralWidget(m_lsvBackupList);
}

MainWindow::~MainWindow() = default;

void MainWindow::setList(BackupListModel* list)
{
    m_lsvBackupList->setModel(list);
    for (int c = 0; c < BackupListModel::ColumnCount; ++c) {
        if (kColumnWidths[c] == 0)
            m_lsvBackupList->setColumnHidden(c, true);
        else
            m_lsvBackupList->setColumnWidth(c, twips(kColumnWidths[c]));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the program decides: it saves the list and ends
    emit closeRequested();
}

} // namespace harbex
