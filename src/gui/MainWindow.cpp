#include "gui/MainWindow.h"

#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListEditing.h"
#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/settings/SettingsStore.h"
#include "core/system/Autostart.h"
#include "core/system/Volumes.h"
#include "gui/BackupListModel.h"
#include "gui/BackupListView.h"
#include "gui/DestinationStrip.h"
#include "gui/Icons.h"
#include "gui/MainWindowTools.h"
#include "gui/RestorePane.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace harbex {

namespace {

// The logon start of the program, switched from the window with the
// schedules in mind (MainWindowTools.cpp); the menu ticks show the state the
// switch leaves.
class ProgramAutostart : public AutostartSwitch {
public:
    explicit ProgramAutostart(std::function<void(bool, const QString&)> set) : m_set(std::move(set)) {}
    void setEnabled(bool on, const QString& openList) override { m_set(on, openList); }

private:
    std::function<void(bool, const QString&)> m_set;
};

} // namespace

MainWindow::MainWindow(Context& ctx, JobRunner& jobs, Language language)
    : m_ctx(ctx),
      m_jobs(jobs),
      m_language(language),
      m_systemVolumes(std::make_unique<QtVolumeSource>()),
      m_volumes(m_systemVolumes.get()),
      m_autostart(std::make_unique<ProgramAutostart>(
          [this](bool on, const QString& openList) { switchAutoBackup(on, openList); })),
      m_tools(std::make_unique<Tools>())
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Harbex"));
    applyEdition(this, language);

    m_strip = new DestinationStrip(language, this);
    m_backupList = new BackupListView(this);
    m_restore = new RestorePane(ctx, jobs, language, this);
    isolateCells(m_restore->storedItemsView());
    isolateCells(m_restore->storedCopiesView());

    // The backup list keeps the left half in both editions; inside the
    // halves the lists run in the window's direction.
    auto* halves = new QWidget(this);
    halves->setObjectName(QStringLiteral("listHalves"));
    halves->setLayoutDirection(Qt::LeftToRight);
    m_backupList->setLayoutDirection(directionOf(language));
    // Column captions stand at the edge the edition reads from, as the cells do.
    m_backupList->detailsView()->header()->setDefaultAlignment(
        Qt::AlignVCenter | Qt::AlignAbsolute | (language == Language::Arabic ? Qt::AlignRight : Qt::AlignLeft));
    m_restore->setLayoutDirection(directionOf(language));
    auto* split = new QHBoxLayout(halves);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(m_backupList, 1);
    split->addWidget(m_restore, 1);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_strip);
    column->addWidget(halves, 1);
    setCentralWidget(central);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    sizeWindow();

    connect(m_strip, &DestinationStrip::destinationChosen, this, &MainWindow::chooseDestination);
    connect(m_strip, &DestinationStrip::copiesChanged, this, &MainWindow::noteCopies);
    connect(m_backupList, &BackupListView::entryClicked, this, &MainWindow::followEntry);
    connect(m_backupList, &BackupListView::urlsDropped, this, &MainWindow::dropUrls);
    connect(m_restore, &RestorePane::restoreEnded, this, &MainWindow::showRestoreOutcome);
}

MainWindow::~MainWindow() = default;

void MainWindow::sizeWindow()
{
    // Never so small that the strip, the toolbar or the lists' columns are
    // cut; until the user sizes it, a good part of the screen. (The window
    // first shows maximized; this is the size it returns to.)
    const QSize least = QSize(textWidth(this, 90), textWidth(this, 60)).expandedTo(minimumSizeHint());
    setMinimumSize(least);
    QSize wanted = least.expandedTo(QSize(textWidth(this, 160), textWidth(this, 100)));
    if (const QScreen* screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10).expandedTo(least);
    resize(wanted);
}

void MainWindow::open(BackupList& list)
{
    m_list = &list;
    BackupListModel* previous = m_model;
    m_model = new BackupListModel(list.entries, this);
    m_backupList->setModel(m_model);
    delete previous;
    restoreViewState();

    // The drives, home first; a drive's "Backup" folder that was left empty
    // goes.
    const QStringList drives = destinationDrives(m_ctx.folders.home, *m_volumes);
    for (qsizetype i = 1; i < drives.size(); ++i)
        removeEmptyBackupFolder(*m_ctx.fs, drives.at(i));
    m_strip->setDrives(drives);

    showListSettings();
    showRecentFiles();
    updateCaption();
    showLastBackup();
}

void MainWindow::loadList(const QString& path)
{
    if (!m_list)
        return;
    LoadedList loaded = ListFile::load(m_ctx, path, m_list->destination, m_list->copies);
    for (const Failure& f : loaded.failures)
        showFailure(*m_ctx.dialogs, f);
    ListFile::adopt(*m_list, std::move(loaded));
    showListSettings();
    showLastBackup();
}

void MainWindow::showListSettings()
{
    // What the list says is shown as it is: showing it changes nothing.
    m_strip->showDestination(m_list->destination);
    if (!m_strip->showCopies(m_list->copies))
        showFailure(*m_ctx.dialogs, ListFile::refusedCopies());
    if (m_restore->storeFolder() != m_list->destination)
        m_restore->setStoreFolder(m_list->destination);
}

void MainWindow::showLoaded()
{
    updateCaption();
    if (m_list && m_list->entries.count() > 0)
        m_backupList->selectRow(m_list->entries.count() - 1);
    if (restoreGeometryState())
        show();
    else
        showMaximized();
    emit splashDone();
    alertIfBackupIsOld();
}

void MainWindow::setProgressReport(ProgressReport* report)
{
    m_progress = report;
    m_restore->setProgressReport(report);
}

void MainWindow::setOneItemList(bool oneItem)
{
    m_oneItemList = oneItem;
    for (QAction* a : {m_addFileAction, m_addFilesAction, m_addFolderAction, m_deleteAction})
        a->setEnabled(!oneItem);
}

void MainWindow::setVisible(bool visible)
{
    if (visible && m_ctx.unattended)
        return;
    QMainWindow::setVisible(visible);
}

void MainWindow::chooseDestination(const QString& destination)
{
    if (!m_list)
        return;
    m_list->destination = destination;
    m_restore->setStoreFolder(destination);
    followEntry(m_backupList->currentRow());
    m_list->changed = true;
    followWithArrivalWatch();
}

void MainWindow::noteCopies(int copies, bool byUser)
{
    if (!m_list)
        return;
    m_list->copies = copies;
    // Showing a loaded list's count is no change of the list; the user's
    // change is saved at once, as every edit of the list is.
    if (byUser && !m_ctx.unattended) {
        m_list->changed = true;
        showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, *m_list));
    }
}

void MainWindow::followEntry(int row)
{
    if (m_list && row >= 0 && row < m_list->entries.count())
        m_restore->selectItemFor(m_list->entries.at(row).path);
}

void MainWindow::updateCaption()
{
    if (!m_list)
        return;
    setWindowTitle(listCaption(m_ctx.folders, m_list->path));
    // Only the default list is backed up at logon.
    m_autostartAction->setEnabled(isDefaultList(m_ctx.folders, m_list->path));
    showSchedule();
}

void MainWindow::saveBeforeClosing()
{
    saveWindowState();
    if (m_list && !m_ctx.unattended)
        showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, *m_list));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Any way of closing the window ends the program; while a job runs the
    // user says first whether it is to stop.
    event->ignore();
    if (m_jobs.isRunning() && !askToStopRun())
        return;
    closeProgram();
}

bool MainWindow::askToStopRun()
{
    MessageBoxRequest question = MessageBoxRequest::yesNo(
        tr("Harbex is still at work. Do you want to stop it and close Harbex?"), MsgAnswer::No);
    question.icon = MsgIcon::Warning;
    // The job may have ended while the question was up: then nothing is
    // left to stop, and the answer still says whether to close.
    return m_ctx.dialogs->message(question) == MsgAnswer::Yes;
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The splash goes whenever the main window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit splashDone();
}

// --- The window as the user left it ------------------------------------------

void MainWindow::saveWindowState()
{
    if (!m_list || m_ctx.unattended)
        return;
    saveSetting(m_ctx, setting::kMainWindowGeometry.name(), QString::fromLatin1(saveGeometry().toBase64()));
    saveSetting(m_ctx, setting::kBackupListView.name(), QString::number(int(m_backupList->viewMode())));
    QStringList widths;
    for (const int w : m_backupList->columnWidths())
        widths.append(QString::number(w));
    saveSetting(m_ctx, setting::kBackupListColumns.name(), widths.join(QLatin1Char(',')));
}

void MainWindow::restoreViewState()
{
    const int mode = settingNumber(m_ctx, setting::kBackupListView);
    if (mode >= int(ViewMode::LargeIcons) && mode <= int(ViewMode::Details))
        m_backupList->setViewMode(ViewMode(mode));
    QList<int> widths;
    for (const QString& w : settingText(m_ctx, setting::kBackupListColumns).split(QLatin1Char(','), Qt::SkipEmptyParts))
        widths.append(w.toInt());
    m_backupList->setColumnWidths(widths);
}

bool MainWindow::restoreGeometryState()
{
    const QString stored = settingText(m_ctx, setting::kMainWindowGeometry);
    return !stored.isEmpty() && restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

} // namespace harbex
