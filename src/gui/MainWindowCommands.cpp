// The main window's command slots: each calls the core with the open list
// and shows the outcome; long commands run as jobs on a thread of their own
// (the window is locked meanwhile) and show their outcome once they ended.

#include "core/cleaner/CleanerJob.h"
#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListEditing.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/system/Language.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "gui/BackupListModel.h"
#include "gui/BackupListView.h"
#include "gui/DestinationStrip.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowStatus.h"
#include "gui/RestorePane.h"

#include <QAction>
#include <QTreeView>

#include <memory>
#include <optional>

namespace harbex {

ListEditor MainWindow::editor()
{
    return ListEditor(m_ctx, *m_list, *m_autostart, *m_progress, m_jobs.cancel(), m_strip->drives());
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
    const DocumentOutcome outcome = harbex::newList(m_ctx, *m_list);
    showDocument(outcome);
}

void MainWindow::openList()
{
    const DocumentOutcome outcome = harbex::openList(m_ctx, *m_list, QString());
    showDocument(outcome);
}

void MainWindow::saveList()
{
    const Failure failure = ListFile::save(m_ctx, *m_list);
    showFailure(*m_ctx.dialogs, failure);
}

void MainWindow::saveListAs()
{
    const DocumentOutcome outcome = harbex::saveListAs(m_ctx, *m_list);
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
    const DocumentOutcome outcome = harbex::openRecentList(m_ctx, *m_list, index);
    showDocument(outcome);
}

// --- File To Backup -----------------------------------------------------------

void MainWindow::backupNow()
{
    if (m_jobs.isRunning())
        return;
    const std::optional<BackupJob> job = backupNowJob(m_ctx, *m_list);
    if (!job || !m_progress)
        return;
    // The run writes the run log, as a run from the command line does, and
    // its end shows in the status line.
    const std::shared_ptr<LoggedRun> logged = startLoggedRun(tr("back up %1").arg(job->listPath));
    CancelRequest& cancel = m_jobs.cancel();
    // The run is counted in the list's records, as a run from the command
    // line is (a one-item list is made afresh for each file and keeps none).
    const bool recorded = !m_oneItemList;
    const QString destination = m_list->destination;
    const std::function<QDateTime()> now = clock();
    m_jobs.start(
        [logged, &cancel, job = *job, recorded, destination, now] {
            sayUnlogged(*logged);
            ProgressReport& report = logged->report();
            const RunResult result = BackupRun(logged->ctx, report, cancel).run(job);
            if (recorded)
                recordRun(logged->ctx, report, job.listPath, destination, result, now());
            return result;
        },
        this,
        [this, logged, recorded, now](const RunResult& result) {
            endLoggedRun(*logged, result.status);
            showRunOutcome(logged->end, now());
            m_restore->rebuildItems();
            m_model->setLeftOut(result.leftOut);
            if (recorded)
                emit runRecorded();
            if (result.destinationMissing)
                emit endRequested(); // a run cannot go on without its destination
        });
}

void MainWindow::runAdd(PendingAdd add)
{
    // The entries are made on the job's thread (a folder's walk, the slots
    // in the store); the list changes here once they are made.
    auto pending = std::make_shared<PendingAdd>(std::move(add));
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    const CancelRequest& cancel = m_jobs.cancel();
    m_jobs.start([&ctx, &report, &cancel, pending] { return gatherEntries(ctx, *pending, report, cancel); }, this,
                 [this, pending](const GatheredEntries& gathered) {
                     showEdit(editor().finishAdd(std::move(*pending), gathered));
                 });
}

void MainWindow::addFile()
{
    runAdd(editor().startAddFiles());
}

void MainWindow::addFiles()
{
    runAdd(editor().startAddRule());
}

void MainWindow::addFolder()
{
    runAdd(editor().startAddFolder());
}

void MainWindow::dropUrls(const QList<QUrl>& urls)
{
    // A drop leaves the logon start as it is.
    runAdd(editor().startAddDropped(localPathsOf(urls)));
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
    const EditOutcome outcome = editor().deleteEntries(rows);
    showEdit(outcome);
}

void MainWindow::clearList()
{
    // Every entry goes at once: the user says so first (the stored copies
    // stay in the store either way).
    if (m_list->entries.count() > 0) {
        const MessageBoxRequest question = MessageBoxRequest::yesNo(
            tr("Do you want to remove every item from the backup list? The copies in the store are kept."),
            MsgAnswer::No);
        if (m_ctx.dialogs->message(question) != MsgAnswer::Yes)
            return;
    }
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
    openWithDesktop(path);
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
    // The tick follows the entry: it changes only when the switch took place.
    const bool wanted = m_autostartAction->isChecked();
    m_autostartAction->setChecked(!wanted);
    m_autostart->setEnabled(wanted, m_list->path);
}

void MainWindow::deleteTempFiles()
{
    if (!m_progress || m_jobs.isRunning())
        return;
    // The cleaning writes the run log, as one from the command line does.
    const std::shared_ptr<LoggedRun> logged = startLoggedRun(tr("delete the temporary files"));
    m_jobs.start(
        [logged] {
            sayUnlogged(*logged);
            return cleanTemporaryFiles(logged->ctx, logged->report());
        },
        this, [logged](RunStatus status) { endLoggedRun(*logged, status); });
}

void MainWindow::changeLanguage()
{
    storeLanguage(m_ctx, m_language != Language::Arabic);
    saveBeforeClosing();
    emit endRequested(); // the next start uses the other language
}

void MainWindow::showHelp()
{
    // The help document of the edition; a missing one, or one the desktop
    // cannot open, is said in a box.
    const QString name = m_ctx.folders.programName() + QStringLiteral(".htm");
    const QString folder = m_language == Language::Arabic ? QStringLiteral("Help") : QStringLiteral("Help/en");
    const QString document = joinPath(joinPath(m_ctx.folders.shareDir, folder), name);
    if (!m_ctx.fs->info(document).isFile()) {
        m_ctx.dialogs->message(MessageBoxRequest::ok(
            tr("The help document %1 cannot be found.").arg(shownPath(document)), MsgIcon::Warning));
        return;
    }
    openWithDesktop(document);
}

void MainWindow::showAbout()
{
    emit aboutRequested();
}

} // namespace harbex
