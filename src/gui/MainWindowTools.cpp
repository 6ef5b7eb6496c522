// The main window's schedules of the default list and "Verify backups" (the
// Tools menu), "Exclusions…" (the File To Backup menu), the run records of
// the window's own runs and the alert, when the window opens, that the last
// good copy has grown old.

#include "gui/MainWindowTools.h"

#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListEditing.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/runtime/BackupAge.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/RunRecords.h"
#include "core/settings/SettingsStore.h"
#include "core/system/Autostart.h"
#include "core/system/GentleRun.h"
#include "core/util/FileSystem.h"
#include "core/verify/VerifyRun.h"
#include "gui/BackupListView.h"
#include "gui/CrontabDialog.h"
#include "gui/DesktopNotifications.h"
#include "gui/ExclusionsDialog.h"
#include "gui/VerifyDialog.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace harbex {

namespace {

// The desktop's notification service over the session bus; where it shows
// nothing, the window shows its message box instead.
class SessionNotices : public DesktopNotifier {
public:
    bool notify(const RunNotice& notice) override { return m_notifications.notify(notice); }

private:
    DesktopNotifications m_notifications{DesktopNotifications::sessionBus()};
};

// The lines a core function says where nothing else shows them.
class KeptLines : public ProgressReport {
public:
    QStringList lines;
    void show(const ProgressStep&) override {}
    void appendLine(const QString& line) override { lines.append(line); }
    void finish(bool) override {}
};

} // namespace

MainWindow::Tools::Tools() = default;
MainWindow::Tools::~Tools() = default;

DesktopNotifier* MainWindow::Tools::desktop()
{
    if (given.desktop)
        return given.desktop;
    if (!systemDesktop)
        systemDesktop = std::make_unique<SessionNotices>();
    return systemDesktop.get();
}

std::function<QDateTime()> MainWindow::clock() const
{
    if (m_tools->given.now)
        return m_tools->given.now;
    return [] { return QDateTime::currentDateTimeUtc(); };
}

void MainWindow::setDesktopServices(const DesktopServices& services)
{
    m_tools->given = services;
    showSchedule();
}

// --- The menus -----------------------------------------------------------------

void MainWindow::addBackupListTools(QMenu* menu)
{
    m_tools->exclusionsAction = new QAction(tr("E&xclusions…"), this);
    m_tools->exclusionsAction->setObjectName(QStringLiteral("exclusionsAction"));
    connect(m_tools->exclusionsAction, &QAction::triggered, this, &MainWindow::editExclusions);
    menu->addSeparator();
    menu->addAction(m_tools->exclusionsAction);
}

void MainWindow::addTools(QMenu* menu)
{
    QMenu* schedule = menu->addMenu(tr("Back &up"));
    schedule->setObjectName(QStringLiteral("scheduleMenu"));
    m_tools->scheduleGroup = new QActionGroup(this);
    m_tools->scheduleGroup->setExclusive(true);
    const std::array<std::pair<const char*, QString>, 5> choices{{
        {"scheduleOffAction", tr("&Off")},
        {"scheduleAtLogonAction", tr("At &logon")},
        {"scheduleHourlyAction", tr("Every &hour")},
        {"scheduleDailyAction", tr("Every &day")},
        {"scheduleWeeklyAction", tr("Every &week")},
    }};
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* action = new QAction(choices[i].second, m_tools->scheduleGroup);
        action->setObjectName(QString::fromLatin1(choices[i].first));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, i] { chooseSchedule(Frequency(i)); });
        m_tools->scheduleActions[i] = action;
        schedule->addAction(action);
    }
    schedule->addSeparator();
    m_tools->arrivalAction = new QAction(tr("Back up when the destination &appears"), this);
    m_tools->arrivalAction->setObjectName(QStringLiteral("backupOnArrivalAction"));
    m_tools->arrivalAction->setCheckable(true);
    connect(m_tools->arrivalAction, &QAction::triggered, this, &MainWindow::toggleBackupOnArrival);
    schedule->addAction(m_tools->arrivalAction);

    m_tools->verifyAction = new QAction(tr("&Verify backups…"), this);
    m_tools->verifyAction->setObjectName(QStringLiteral("verifyBackupsAction"));
    connect(m_tools->verifyAction, &QAction::triggered, this, &MainWindow::verifyBackups);
    menu->addAction(m_tools->verifyAction);
    menu->addSeparator();
    // The schedule as it stands now, also when another run of the program
    // or the user's own systemctl changed it.
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::showSchedule);
}

// --- Schedules -------------------------------------------------------------------

void MainWindow::showSchedule()
{
    if (!m_tools->scheduleGroup)
        return;
    Schedule schedule(m_ctx, m_tools->manager());
    const Frequency frequency = schedule.frequency();
    const bool arrival = schedule.backsUpWhenDestinationAppears();
    m_tools->scheduleActions[size_t(frequency)]->setChecked(true);
    m_tools->arrivalAction->setChecked(arrival);
    // "Activate Auto Backup" is on while anything backs the list up by
    // itself.
    m_autostartAction->setChecked(frequency != Frequency::Off || arrival);
    // Only the default list is backed up by itself.
    const bool defaultList = m_list && isDefaultList(m_ctx.folders, m_list->path);
    m_tools->scheduleGroup->setEnabled(defaultList);
    m_tools->arrivalAction->setEnabled(defaultList);
}

void MainWindow::chooseSchedule(Frequency frequency)
{
    if (!m_list || !isDefaultList(m_ctx.folders, m_list->path)) {
        showSchedule();
        return;
    }
    Schedule schedule(m_ctx, m_tools->manager());
    applySchedule({frequency, schedule.backsUpWhenDestinationAppears(), m_list->destination});
}

void MainWindow::toggleBackupOnArrival()
{
    if (!m_list || !isDefaultList(m_ctx.folders, m_list->path)) {
        showSchedule();
        return;
    }
    Schedule schedule(m_ctx, m_tools->manager());
    applySchedule({schedule.frequency(), !schedule.backsUpWhenDestinationAppears(), m_list->destination});
}

// A new destination of the default list is the one whose arrival starts a
// backup from now on: the watch moves with it (and the list is saved with
// it, since the backup the watch starts reads the list file), so that no
// watch waits for a disk the list no longer uses.
void MainWindow::followWithArrivalWatch()
{
    if (!m_list || !isDefaultList(m_ctx.folders, m_list->path))
        return;
    Schedule schedule(m_ctx, m_tools->manager());
    if (schedule.backsUpWhenDestinationAppears())
        applySchedule({schedule.frequency(), true, m_list->destination});
}

// The logon start as the list's edits and "Activate Auto Backup" switch it:
// on, it starts the list at logon unless a schedule backs it up already;
// off, every schedule goes.
void MainWindow::switchAutoBackup(bool on, const QString& openList)
{
    if (openList != m_ctx.folders.defaultList())
        return;
    Schedule schedule(m_ctx, m_tools->manager());
    const bool scheduled = units::calendarOf(schedule.frequency()) || schedule.backsUpWhenDestinationAppears();
    if (!scheduled) {
        Autostart(m_ctx).setEnabled(on, openList);
        showSchedule();
    } else if (on) {
        showSchedule();
    } else {
        applySchedule({Frequency::Off, false, m_list->destination});
    }
}

void MainWindow::applySchedule(const ScheduleChoice& choice)
{
    // The units watch the destination the list file names.
    showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, *m_list));
    Context& ctx = m_ctx;
    ServiceManager& manager = m_tools->manager();
    Schedule now(ctx, manager);
    // The logon entry alone needs no service manager: it is switched at once.
    // Whatever asks the manager (which may take its time, or never answer)
    // runs as a job.
    const bool asksManager = units::calendarOf(choice.frequency) || choice.whenDestinationAppears
        || units::calendarOf(now.frequency()) || now.backsUpWhenDestinationAppears();
    if (!asksManager) {
        showScheduleOutcome(choice, now.choose(choice));
        return;
    }
    const bool started =
        m_jobs.start([&ctx, &manager, choice] { return Schedule(ctx, manager).choose(choice); }, this,
                     [this, choice](const ScheduleOutcome& outcome) { showScheduleOutcome(choice, outcome); });
    if (!started)
        showSchedule();
}

void MainWindow::showScheduleOutcome(const ScheduleChoice& choice, const ScheduleOutcome& outcome)
{
    showFailure(*m_ctx.dialogs, outcome.failure);
    if (outcome.noServiceManager) {
        // The destination's arrival asked for on top of a crontab line: no
        // line of cron stands in for it, and the line there is already.
        const bool arrivalAsked =
            choice.whenDestinationAppears && !Schedule(m_ctx, m_tools->manager()).backsUpWhenDestinationAppears();
        auto* dialog = arrivalAsked
            ? new CrontabDialog(Schedule::arrivalNeedsManagerText(), QString(), m_language, this)
            : new CrontabDialog(outcome.message, outcome.crontabLine, m_language, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    showSchedule();
}

// --- Verify ----------------------------------------------------------------------

void MainWindow::verifyBackups()
{
    if (!m_list || !m_progress)
        return;
    auto* dialog = new VerifyDialog(m_list->path, m_language, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &VerifyDialog::verifyRequested, this, [this, dialog](bool quick) { runVerify(dialog, quick); });
    dialog->open();
}

void MainWindow::runVerify(VerifyDialog* dialog, bool quick)
{
    // The verify reads the list file: it is to say what the window shows.
    showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, *m_list));
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    const VerifyJob job{m_list->path, m_list->destination, quick};
    dialog->showStarted();
    QPointer<VerifyDialog> shown(dialog);
    m_jobs.start(
        [&ctx, &report, &cancel, job] {
            // Its reading stays out of the way of everything else on the
            // disks; the job's thread goes with the job.
            priority::useIdleIo();
            return VerifyRun(ctx, report, cancel).run(job);
        },
        this,
        [shown](const VerifyResult& result) {
            if (shown)
                shown->showOutcome(result);
        });
}

// --- Exclusions ------------------------------------------------------------------

void MainWindow::editExclusions()
{
    if (!m_list)
        return;
    const int row = m_backupList->currentRow();
    const QString selected = row >= 0 && row < m_list->entries.count() ? m_list->entries.at(row).path : QString();
    auto* dialog = new ExclusionsDialog(m_ctx, *m_list, selected, m_language, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto changed = std::make_shared<bool>(false);
    connect(dialog, &ExclusionsDialog::exclusionsChanged, this, [changed] { *changed = true; });
    // Once the patterns are settled, the folders' sizes and dates follow
    // them.
    connect(dialog, &QDialog::finished, this, [this, changed] {
        if (*changed)
            describeFoldersAgain();
    });
    dialog->open();
}

void MainWindow::describeFoldersAgain()
{
    Context& ctx = m_ctx;
    const CancelRequest& cancel = m_jobs.cancel();
    const QList<BackupEntry> entries = m_list->entries.all();
    const QString destination = m_list->destination;
    const QStringList exclusions = m_list->exclusions;
    const int row = m_backupList->currentRow();
    // The list cannot change meanwhile: the window is locked while the job
    // runs.
    m_jobs.start([&ctx, &cancel, entries, destination,
                  exclusions] { return harbex::describeFoldersAgain(ctx, entries, destination, exclusions, cancel); },
                 this,
                 [this, row](const GatheredEntries& described) {
                     for (const Failure& f : described.failures)
                         showFailure(*m_ctx.dialogs, f);
                     if (described.entries.size() != m_list->entries.count())
                         return;
                     m_list->entries.assign(described.entries);
                     m_backupList->selectRow(row);
                 });
}

// --- Run records and the alert of an old backup ------------------------------

void MainWindow::recordRun(Context& ctx, ProgressReport& report, const QString& listPath, const QString& destination,
                           const RunResult& result, const QDateTime& at)
{
    RunRecords records(*ctx.fs, ctx.folders);
    const RunEnd end{result.status, result.destinationMissing || !ctx.fs->info(destination).isFolder(), destination,
                     at};
    if (const Failure f = records.record(listPath, end))
        report.appendLine(tr("How this run ended cannot be recorded in %1: %2").arg(records.path(), f.error.text));
}

QString MainWindow::lastBackupText() const
{
    if (!m_list)
        return {};
    const RunRecords records(*m_ctx.fs, m_ctx.folders);
    return BackupAge::statusText(records.read(m_list->path).value, m_tools->now());
}

// The desktop is asked on a thread of its own (its notification service
// may take its time to answer); where it shows nothing, a message box says
// it.
void MainWindow::alertIfBackupIsOld()
{
    // A one-item list is made afresh for each file: its records tell of
    // another file.
    if (!m_list || m_oneItemList || m_ctx.unattended) {
        emit backupAgeChecked();
        return;
    }
    FileSystem& fs = *m_ctx.fs;
    const AppFolders folders = m_ctx.folders;
    const QString listPath = m_list->path;
    const QDateTime now = m_tools->now();
    const int limit = settingNumber(m_ctx, setting::kStaleAfterDays);
    DesktopNotifier* desktop = m_tools->desktop();
    m_tools->background.start(
        [&fs, folders, listPath, now, limit, desktop](const CancelRequest&) {
            RunRecords records(fs, folders);
            KeptLines unshown;
            BackupAge::alertIfStale(records, listPath, now, limit, desktop, unshown);
            return unshown.lines;
        },
        [this](const QStringList& unshown) {
            for (const QString& line : unshown)
                m_ctx.dialogs->message(MessageBoxRequest::ok(line, MsgIcon::Warning));
            emit backupAgeChecked();
        });
}

} // namespace harbex
