// The main window's command slots: each calls the core with the open list
// and shows the outcome; long commands lock the window around the work.

#include "core/cleaner/CleanerJob.h"
#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListEditing.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/system/Language.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "gui/BackupListView.h"
#include "gui/DestinationStrip.h"
#include "gui/MainWindow.h"
#include "gui/RestorePane.h"

#include <QAction>
#include <QTreeView>

namespace harbex {

namespace {

// The window locked (disabled, hourglass) while a command works.
class Locked {
public:
    explicit Locked(Context& ctx) : m_lock(ctx.lock)
    {
        if (m_lock)
            m_lock->setBusy(true);
    }
    ~Locked() { release(); }
    void release()
    {
        if (m_lock)
            m_lock->setBusy(false);
        m_lock = nullptr;
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    WindowLock* m_lock;
};

} // namespace

ListEditor MainWindow::editor()
{
    return ListEditor(m_ctx, *m_list, *m_autostart, *m_progress, m_cancel, m_strip->drives());
}

void MainWindow::showEdit(const EditOutcome& outcome)
{
    for (const Failure& f : outcome.failures)
        showFailure(*m_ctx.dialogs, f);
    if (!outcome.message.isEmpty())
        showMessage(*m_ctx.dialogs, outcome.message);
    if (outcome.selectRow >= 0)
        m_backupList->selectRow(outcome.selectRow);
}

void MainWindow::showDocument(const DocumentOutcome& outcome)
{
    for (const Failure& f : outcome.failures)
        showFailure(*m_ctx.dialogs, f);
    if (outcome.opened) {
        // The one-item list is no longer the open list.
        setOneItemList(false);
        showListSettings();
        const int last = m_list->entries.count() - 1;
        m_backupList->selectRow(last);
        followEntry(last);
    }
    showRecentFiles();
    updateCaption();
}

// --- File ---------------------------------------------------------------------

void MainWindow::newList()
{
    Locked locked(m_ctx);
    const DocumentOutcome outcome = harbex::newList(m_ctx, *m_list);
    locked.release();
    showDocument(outcome);
}

void MainWindow::openList()
{
    Locked locked(m_ctx);
    const DocumentOutcome outcome = harbex::openList(m_ctx, *m_list, QString());
    locked.release();
    showDocument(outcome);
}

void MainWindow::saveList()
{
    Locked locked(m_ctx);
    const Failure failure = ListFile::save(m_ctx, *m_list);
    locked.release();
    showFailure(*m_ctx.dialogs, failure);
}

void MainWindow::saveListAs()
{
    Locked locked(m_ctx);
    const DocumentOutcome outcome = harbex::saveListAs(m_ctx, *m_list);
    locked.release();
    showDocument(outcome);
}

void MainWindow::closeProgram()
{
    saveBeforeClosing();
    emit endRequested();
}

void MainWindow::openDefaultList()
{
    openRecentList(0);
}

void MainWindow::openRecentList(int index)
{
    Locked locked(m_ctx);
    const DocumentOutcome outcome = harbex::openRecentList(m_ctx, *m_list, index);
    locked.release();
    showDocument(outcome);
}

// --- File To Backup -----------------------------------------------------------

void MainWindow::backupNow()
{
    // The run locks the window itself; the restore lists are rebuilt before
    // it is unlocked.
    const RunResult result =
        harbex::backupNow(m_ctx, *m_list, *m_progress, m_cancel, [this] { m_restore->rebuildItems(); });
    if (result.destinationMissing)
        emit endRequested(); // a run cannot go on without its destination
}

void MainWindow::addFile()
{
    Locked locked(m_ctx);
    const EditOutcome outcome = editor().addFiles();
    locked.release();
    showEdit(outcome);
}

void MainWindow::addFiles()
{
    Locked locked(m_ctx);
    const EditOutcome outcome = editor().addRule();
    locked.release();
    showEdit(outcome);
}

void MainWindow::addFolder()
{
    Locked locked(m_ctx);
    const EditOutcome outcome = editor().addFolder();
    locked.release();
    showEdit(outcome);
}

void MainWindow::dropUrls(const QList<QUrl>& urls)
{
    // A drop neither locks the window nor touches the logon start.
    showEdit(editor().addDropped(localPathsOf(urls)));
}

void MainWindow::deleteFromList()
{
    if (!m_deleteAction->isEnabled())
        return;
    const QList<int> rows = m_backupList->selectedRows();
    if (rows.isEmpty()) {
        showMessage(*m_ctx.dialogs, ListEditor::nothingSelectedText());
        return;
    }
    Locked locked(m_ctx);
    const EditOutcome outcome = editor().deleteEntries(rows);
    locked.release();
    showEdit(outcome);
}

void MainWindow::clearList()
{
    showEdit(editor().clearAll());
}

void MainWindow::openSelectedFile()
{
    const int row = m_backupList->currentRow();
    QString path = row >= 0 ? m_list->entries.at(row).path : QString();
    if (path.endsWith(QLatin1Char('*')))
        path.chop(1); // a rule opens its folder
    if (path.isEmpty()) {
        showMessage(*m_ctx.dialogs, ListEditor::nothingSelectedText());
        return;
    }
    m_ctx.launcher->openPath(path);
}

// --- View ---------------------------------------------------------------------

QAbstractItemView* MainWindow::focusedRestoreView() const
{
    const QWidget* focus = focusWidget();
    for (QTreeView* view : {m_restore->storedItemsView(), m_restore->storedCopiesView()}) {
        if (focus && (focus == view || view->isAncestorOf(focus)))
            return view;
    }
    return nullptr;
}

void MainWindow::setViewMode(int mode)
{
    // The list view that has the focus, else the backup list.
    if (auto* restoreView = qobject_cast<QTreeView*>(focusedRestoreView()))
        applyViewMode(restoreView, ViewMode(mode));
    else
        m_backupList->setViewMode(ViewMode(mode));
}

void MainWindow::setArrangement(int arrangement)
{
    // The restore lists show their details only; their icons need no
    // arranging.
    if (!focusedRestoreView())
        m_backupList->setArrangement(IconArrangement(arrangement));
}

void MainWindow::showLargeIcons()
{
    setViewMode(int(ViewMode::LargeIcons));
}

void MainWindow::showSmallIcons()
{
    setViewMode(int(ViewMode::SmallIcons));
}

void MainWindow::showList()
{
    setViewMode(int(ViewMode::List));
}

void MainWindow::showDetails()
{
    setViewMode(int(ViewMode::Details));
}

void MainWindow::alignNone()
{
    setArrangement(int(IconArrangement::None));
}

void MainWindow::alignLeft()
{
    setArrangement(int(IconArrangement::Left));
}

void MainWindow::alignTop()
{
    setArrangement(int(IconArrangement::Top));
}

// --- Tools, Help, language ----------------------------------------------------

void MainWindow::toggleAutostart()
{
    Locked locked(m_ctx);
    // The tick follows the entry: it changes only when the switch took place.
    const bool wanted = m_autostartAction->isChecked();
    m_autostartAction->setChecked(!wanted);
    m_autostart->setEnabled(wanted, m_list->path);
}

void MainWindow::deleteTempFiles()
{
    Locked locked(m_ctx);
    cleanTemporaryFiles(m_ctx, *m_progress);
}

void MainWindow::changeLanguage()
{
    Locked locked(m_ctx);
    storeLanguage(m_ctx, m_language != Language::Arabic);
    saveBeforeClosing();
    emit endRequested(); // the next start uses the other language
}

void MainWindow::showHelp()
{
    // The help document of the edition; a missing one shows nothing.
    const QString name = m_ctx.folders.programName() + QStringLiteral(".htm");
    const QString folder = m_language == Language::Arabic ? QStringLiteral("Help") : QStringLiteral("Help/en");
    const QString document = joinPath(joinPath(m_ctx.folders.shareDir, folder), name);
    if (m_ctx.fs->info(document).isFile())
        m_ctx.launcher->openPath(document);
}

void MainWindow::showAbout()
{
    emit aboutRequested();
}

} // namespace harbex
