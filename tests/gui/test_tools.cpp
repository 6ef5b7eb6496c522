// The main window's Tools menu (the schedules of the default list, "Verify
// backups"), the alert of an old backup when it opens, its runs in the run
// records, and "Exclusions…".

#include "MainWindowHarness.h"
#include "TableCases.h"

#include "core/runtime/RunRecords.h"
#include "core/settings/SettingsStore.h"
#include "core/system/ScheduleUnits.h"
#include "core/util/TreeScan.h"
#include "gui/BackupListModel.h"
#include "gui/CrontabDialog.h"
#include "gui/ExclusionsDialog.h"
#include "gui/ProgressDialog.h"
#include "gui/VerifyDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace harbex {
namespace {

using test::MainWindowHarness;

// Takes the folder from the harness's own context, so the checks look where the window under test
// was told to keep its units.
QString unitPath(const MainWindowHarness& h, const QString& name)
{
    return units::unitFolder(h.t.ctx.folders) + QLatin1Char('/') + name;
}

// Asks the disk and not the window: a unit left behind, or never written, shows here even when the
// menu's ticks look right.
bool unitThere(const MainWindowHarness& h, const QString& name)
{
    return QFile::exists(unitPath(h, name));
}

// Returns the first ticked action in the order of the names below, or null when none is ticked.
// The arrival action is left out on purpose of the comparison: it can be ticked beside a schedule,
// so it is checked separately.
QAction* checkedSchedule(MainWindowHarness& h)
{
    for (const char* name : {"scheduleOffAction", "scheduleAtLogonAction", "scheduleHourlyAction",
                             "scheduleDailyAction", "scheduleWeeklyAction"}) {
        if (h.action(name)->isChecked())
            return h.action(name);
    }
    return nullptr;
}

// The Tools menu as the user opens it: its ticks follow the schedule.
void openToolsMenu(MainWindowHarness& h)
{
    // The menu is never popped up here. Emitting the signal by hand runs whatever is connected to
    // it, which is what brings the actions up to date.
    emit h.main().findChild<QMenu*>(QStringLiteral("toolsMenu"))->aboutToShow();
}

// --- Tools > Back up ---------------------------------------------------------

struct ScheduleCase {
    const char* name;
    // The object name of the menu's action, as h.action() looks it up, not its visible text.
    const char* action;
    // Used twice: units::calendarOf() of it decides whether timer files are expected at all, and
    // the timer file must read back as this same value.
    Frequency frequency;
    // Whether the choice must leave the autostart entry on; in the table below that holds for
    // AtLogon alone.
    bool logonEntry;
};

class ScheduleChoice : public ::testing::TestWithParam<ScheduleCase> {};

// Takes each choice through a full cycle: start from off, choose, compare the menu with the files
// and the manager's calls, switch off, and look that nothing stays behind.
TEST_P(ScheduleChoice, WritesWhatTheChoiceNeedsTicksItAndOffRemovesIt)
{
    const ScheduleCase& c = GetParam();
    MainWindowHarness h;
    h.open();
    // The checks below measure changes from "off", so the test stops here if the window opens with
    // a schedule already ticked.
    ASSERT_EQ(checkedSchedule(h), h.action("scheduleOffAction"));
    EXPECT_FALSE(h.action("autostartAction")->isChecked());

    h.trigger(c.action);
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty()) << h.t.dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checkedSchedule(h), h.action(c.action));
    EXPECT_TRUE(h.action("autostartAction")->isChecked());
    EXPECT_EQ(h.autostartOn(), c.logonEntry);
    // The expectation is derived and not listed in the table: a frequency with a calendar needs
    // both the timer and its service, one without must leave neither. Daily, for example, expects
    // both files and no logon entry.
    const bool timer = units::calendarOf(c.frequency).has_value();
    EXPECT_EQ(unitThere(h, units::kTimer), timer);
    EXPECT_EQ(unitThere(h, units::kService), timer);
    if (timer) {
        QFile file(unitPath(h, units::kTimer));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file goes back through the parser, so writer and reader are held to the same format:
        // a weekly timer that read back as daily would fail here.
        EXPECT_EQ(units::timerFrequency(file.readAll()), c.frequency);
        // The whole list is compared, which fixes the order too. systemd knows a newly written
        // unit only after the reload, so enabling has to come second.
        EXPECT_EQ(h.manager.calls(),
                  QStringList({QStringLiteral("daemon-reload"), QStringLiteral("enable --now harbex-backup.timer")}));
    } else {
        EXPECT_TRUE(h.manager.calls().isEmpty()); // the logon entry needs no manager
    }

    // From here on the recorded calls belong to switching off alone.
    h.manager.clearCalls();
    h.trigger("scheduleOffAction");
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleOffAction"));
    EXPECT_FALSE(h.action("autostartAction")->isChecked());
    EXPECT_FALSE(h.autostartOn());
    EXPECT_FALSE(unitThere(h, units::kTimer) || unitThere(h, units::kService));
    if (timer) {
        // Looks for this one call and leaves others free, unlike the exact list above: only the
        // disabling matters here.
        EXPECT_TRUE(h.manager.calls().contains(QStringLiteral("disable --now harbex-backup.timer")));
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, ScheduleChoice,
                         ::testing::Values(ScheduleCase{"AtLogon", "scheduleAtLogonAction", Frequency::AtLogon, true},
                                           ScheduleCase{"Hourly", "scheduleHourlyAction", Frequency::Hourly, false},
                                           ScheduleCase{"Daily", "scheduleDailyAction", Frequency::Daily, false},
                                           ScheduleCase{"Weekly", "scheduleWeeklyAction", Frequency::Weekly, false}),
                         test::CaseName());

// The arrival watch and the timed schedule are independent: each is switched on and off here while
// the other's state is checked, and "Activate Auto Backup" goes off only when both are gone.
TEST(ScheduleMenu, TheDestinationsArrivalAddsThePathUnitOnTopOfTheScheduleAndGoesAgain)
{
    MainWindowHarness h;
    h.open();
    h.trigger("scheduleDailyAction");
    h.trigger("backupOnArrivalAction");
    EXPECT_TRUE(h.action("backupOnArrivalAction")->isChecked());
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleDailyAction"));
    QFile path(unitPath(h, units::kPath));
    ASSERT_TRUE(path.open(QIODevice::ReadOnly));
    // The line break at the end is part of the check: without it a longer path that merely begins
    // with the destination would pass. The path is compared as bytes, the form it has in the file.
    EXPECT_TRUE(path.readAll().contains("PathExists=" + pathToBytes(h.t.list.destination) + "\n"));
    EXPECT_TRUE(h.manager.calls().contains(QStringLiteral("enable --now harbex-backup.path")));

    // The arrival alone is a schedule too: "Activate Auto Backup" stays on.
    h.trigger("scheduleOffAction");
    EXPECT_TRUE(unitThere(h, units::kPath));
    EXPECT_TRUE(h.action("autostartAction")->isChecked());
    // The action is a toggle, so this second trigger takes the watch away again.
    h.trigger("backupOnArrivalAction");
    EXPECT_FALSE(h.action("backupOnArrivalAction")->isChecked());
    // The service that belongs to the path unit must go together with it; either file left behind
    // fails the check.
    EXPECT_FALSE(unitThere(h, units::kPath) || unitThere(h, units::kAppearedService));
    EXPECT_FALSE(h.action("autostartAction")->isChecked());
}

TEST(ScheduleMenu, TheArrivalWatchMovesWithTheDestinationChosenInTheDriveBox)
{
    MainWindowHarness h;
    h.open();
    h.trigger("backupOnArrivalAction");
    QComboBox* box = h.strip().driveBox();
    // Index 1 below is the stick only while the box holds exactly these two entries.
    ASSERT_EQ(box->count(), 2); // home and the stick
    // Setting the index in code does not make Qt emit activated(), which is kept for the user's
    // own choice. Hence the signal is sent by hand on the next line.
    box->setCurrentIndex(1);
    emit box->activated(1); // as the user's choice arrives
    // The checks below read the files the change leaves behind, so they have to wait for any job
    // it started.
    h.waitForJob();
    const QString stick = h.stick.path() + QStringLiteral("/Backup");
    QFile path(unitPath(h, units::kPath));
    ASSERT_TRUE(path.open(QIODevice::ReadOnly));
    EXPECT_TRUE(path.readAll().contains("PathExists=" + pathToBytes(stick) + "\n"));
    // The run the watch starts reads the list file: it names the new
    // destination already.
    EXPECT_FALSE(h.t.list.changed);
    // The destination is the first line of the file and ends with CR LF; checking through the line
    // end rules out a path that is only a prefix.
    EXPECT_TRUE(h.files.read(h.t.list.path).startsWith("BackupTo: " + pathToBytes(stick) + "\r\n"));
}

TEST(ScheduleMenu, AFailedSystemctlIsShownWithWhatFailedAndLeavesTheScheduleAsItWas)
{
    MainWindowHarness h;
    h.open();
    // Starting from a working schedule and not from "off" shows what a failed change does to the
    // one it was to replace.
    h.trigger("scheduleAtLogonAction");
    // Only the command given here is refused. It is the step after the files are written, so the
    // failure comes when there is already something to take back.
    h.manager.failing = QStringLiteral("enable --now harbex-backup.timer");
    h.trigger("scheduleWeeklyAction");
    // Exactly one message: the failure is told once, and the next line may read the first entry.
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.first().text.contains(
        QStringLiteral("systemctl --user enable --now harbex-backup.timer: refused")))
        << h.t.dialogs.messages.first().text.toStdString();
    EXPECT_FALSE(unitThere(h, units::kTimer)); // nothing half set up stays
    // The logon entry went with the choice; the menu tells the truth.
    EXPECT_EQ(checkedSchedule(h), h.action(h.autostartOn() ? "scheduleAtLogonAction" : "scheduleOffAction"));
    // A failure must not leave the window locked.
    EXPECT_TRUE(h.main().isEnabled());
}

TEST(ScheduleMenu, WithoutAServiceManagerTheChoiceOffersTheCrontabLineToCopy)
{
    MainWindowHarness h;
    h.open();
    // Must be set before the choice is triggered, as it decides between writing units and offering
    // a line.
    h.manager.there = false;
    h.trigger("scheduleDailyAction");
    auto* dialog = h.main().findChild<CrontabDialog*>(QStringLiteral("crontabDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // "@daily" is cron's own short form for once a day. The program's path stands in single quotes
    // because cron hands the command to a shell, which would split a path with blanks.
    const QString line = QStringLiteral("@daily '/usr/bin/harbex' /S");
    auto* shown = dialog->findChild<QLineEdit*>(QStringLiteral("crontabLine"));
    EXPECT_EQ(shown->text(), line);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("crontabMessage"))
                    ->text()
                    .contains(QStringLiteral("To back up every day, add this line to your crontab")));
    dialog->findChild<QPushButton*>(QStringLiteral("copyCrontabLineButton"))->click();
    // The clipboard must hold the very line on display, so what the user pastes is what the dialog
    // showed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    // No command is tried and no unit is written: the timer would lie there without anything to
    // run it.
    EXPECT_TRUE(h.manager.calls().isEmpty());
    EXPECT_FALSE(unitThere(h, units::kTimer));
    // The line's "/S" finds the schedule on, and the menu shows it.
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleDailyAction"));
    dialog->close();

    // The destination's arrival has no crontab line: the dialog only says so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed dialog goes
    h.trigger("backupOnArrivalAction");
    // The deferred deletes sent above matter for this search. Without them the closed dialog could
    // still be a child of the window and be found in place of the new one.
    dialog = h.main().findChild<CrontabDialog*>(QStringLiteral("crontabDialog"));
    ASSERT_NE(dialog, nullptr);
    // isVisibleTo() tells whether the line itself was hidden, whatever the state of the dialog
    // around it.
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("crontabLine"))->isVisibleTo(dialog));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("crontabMessage"))->text(),
              Schedule::arrivalNeedsManagerText());
    // Nothing was set up, so the tick the trigger made must not stay.
    EXPECT_FALSE(h.action("backupOnArrivalAction")->isChecked());
}

TEST(ScheduleMenu, OnlyTheDefaultListIsScheduled)
{
    MainWindowHarness h;
    h.open();
    openToolsMenu(h);
    EXPECT_TRUE(h.action("scheduleDailyAction")->isEnabled());
    // A second list beside the default one, with the same destination and no items: only the
    // list's path sets it apart.
    h.files.file("Other.hxl", h.listOf(h.t.list.destination, {}));
    // The answer of the file dialog has to be queued before the trigger, since the action asks for
    // it while it runs.
    h.t.dialogs.fileAnswers.push_back({true, {h.files.path("Other.hxl")}, {}, {}});
    h.trigger("openAction");
    // The actions are brought up to date as the menu opens, so it is "opened" again after the list
    // has changed.
    openToolsMenu(h);
    for (const char* name : {"scheduleOffAction", "scheduleDailyAction", "backupOnArrivalAction"})
        EXPECT_FALSE(h.action(name)->isEnabled()) << name;
}

TEST(ScheduleMenu, AutoBackupOffAndEmptyingTheListSwitchTheWholeScheduleOffAddingLeavesIt)
{
    MainWindowHarness h;
    const QString a = h.files.file("a.odt", "a");
    h.open(h.listOf(h.t.list.destination, {a}));
    h.trigger("scheduleHourlyAction");
    // Without a timer in place the checks on adding below would prove nothing.
    ASSERT_TRUE(unitThere(h, units::kTimer));

    // Adding to the default list keeps the hourly timer: no logon entry.
    h.chooseFiles({h.files.file("b.odt", "b")});
    h.trigger("addFileAction");
    EXPECT_TRUE(unitThere(h, units::kTimer));
    // Adding must not bring a logon entry beside the timer, or two schedules would be on at once.
    EXPECT_FALSE(h.autostartOn());
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleHourlyAction"));

    // Unticking "Activate Auto Backup" stops every schedule.
    h.trigger("autostartAction");
    EXPECT_FALSE(unitThere(h, units::kTimer));
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleOffAction"));
    EXPECT_FALSE(h.action("autostartAction")->isChecked());

    // So does emptying the list.
    h.trigger("scheduleWeeklyAction");
    ASSERT_TRUE(unitThere(h, units::kTimer));
    // Emptying the list asks first; the queued Yes lets it go ahead. As with the file dialog, the
    // answer must be there before the trigger.
    h.t.dialogs.answers.push_back(MsgAnswer::Yes);
    h.trigger("clearListAction");
    EXPECT_FALSE(unitThere(h, units::kTimer));
    EXPECT_EQ(checkedSchedule(h), h.action("scheduleOffAction"));
}

// --- Tools > Verify backups --------------------------------------------------

// Verifies the open list from the window: the dialog, its quick mode, the
// verify to its end.
VerifyDialog* verifyFromWindow(MainWindowHarness& h, bool quick)
{
    // Returns null when no dialog opened, and the caller asserts on that. A fatal ASSERT cannot be
    // used in this function, because it returns a value. On return the job is over and the dialog
    // still exists.
    h.trigger("verifyBackupsAction");
    auto* dialog = h.main().findChild<VerifyDialog*>(QStringLiteral("verifyDialog"));
    if (!dialog)
        return nullptr;
    EXPECT_TRUE(dialog->isVisible());
    // The mode has to be set before the start button is clicked, as that click starts the verify.
    dialog->findChild<QCheckBox*>(QStringLiteral("quickVerifyBox"))->setChecked(quick);
    dialog->findChild<QPushButton*>(QStringLiteral("startVerifyButton"))->click();
    h.waitForJob();
    return dialog;
}

struct VerifyCase {
    const char* name;
    bool damaged; // a stored file with other bytes, of the same size and date
    // Whether the verify runs in quick mode, set through the dialog's box.
    bool quick;
    // What the verify must report, which is not the same as damaged: quick mode misses a change
    // that keeps size and date.
    bool differs;
};

class VerifyFromTheWindow : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyFromTheWindow, ShowsTheOutcomeAndEveryDifference)
{
    const VerifyCase& c = GetParam();
    MainWindowHarness h;
    const QString item = h.files.file("report.odt", "the report's text");
    h.open(h.listOf(h.t.list.destination, {item}));
    h.trigger("backupNowAction");
    // The number goes between the base name and the extension, so the first copy of report.odt is
    // report«0001».odt.
    const QString stored = h.t.list.destination + QStringLiteral("/report«0001».odt");
    ASSERT_TRUE(QFile::exists(stored));
    if (c.damaged) {
        const QByteArray path = pathToBytes(stored);
        struct stat before {};
        // The times are read before the file is opened for writing, because writing changes the
        // modification time.
        ASSERT_EQ(::stat(path.constData(), &before), 0);
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both texts are 17 bytes long, so the size stays the same and only the letters' case
        // differs. Text of another length would let quick mode find the damage by the size.
        file.write("THE REPORT'S TEXT");
        // Closing comes before the times are set: it writes out what is still buffered, and that
        // write would move the modification time again.
        file.close();
        // utimensat() takes the access time first and the modification time second.
        const struct timespec times[2]{before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    VerifyDialog* dialog = verifyFromWindow(h, c.quick);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(h.lockedAtStart.size(), 2); // the backup and the verify, each a job with the window locked
    EXPECT_TRUE(h.lockedAtStart.last());
    if (c.differs) {
        EXPECT_TRUE(dialog->outcomeText().startsWith(QStringLiteral("Differences found: 1.")))
            << dialog->outcomeText().toStdString();
        // The test stops here on any other count, as the next check reads the first entry.
        ASSERT_EQ(dialog->differences().size(), 1);
        EXPECT_EQ(dialog->differences().first(),
                  item + QStringLiteral(": the contents differ from the stored copy (same size and date)"));
    } else {
        EXPECT_TRUE(dialog->outcomeText().startsWith(QStringLiteral("No differences")))
            << dialog->outcomeText().toStdString();
        EXPECT_TRUE(dialog->differences().isEmpty());
    }
    // The outcome stays in view after the job.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("verifyOutcome"))->isVisibleTo(dialog));
    // A report that ends with differences stays open until the user closes
    // it; then the window is the user's again.
    ProgressDialog* busy = h.windows.progressDialog();
    // Ties the progress window to the outcome: it is held open for differences and not for a clean
    // result.
    EXPECT_EQ(busy->keepsReport(), c.differs);
    if (busy->isVisible())
        busy->close();
    EXPECT_TRUE(h.main().isEnabled());
}

// The last two rows have the same damage and differ only in the mode: comparing contents finds it,
// quick mode reports no differences.
INSTANTIATE_TEST_SUITE_P(Stores, VerifyFromTheWindow,
                         ::testing::Values(VerifyCase{"Clean", false, false, false},
                                           VerifyCase{"DamagedFoundByTheContents", true, false, true},
                                           VerifyCase{"DamagedNotFoundByQuick", true, true, false}),
                         test::CaseName());

// --- The alert of an old backup, and the window's runs in the records -------

void recordRun(MainWindowHarness& h, RunStatus status, bool missing = false)
{
    // Writes through a RunRecords of its own, on the same file system and folders as the window,
    // so the window meets the run as stored data. The run is stamped with the harness's clock, so
    // a test moves the clock first and records afterwards.
    RunRecords records(h.fs, h.t.ctx.folders);
    ASSERT_FALSE(records.record(h.t.list.path, {status, missing, h.t.list.destination, h.clock.now}));
}

// Opens the window as the program does and waits until it has looked at the
// list's records.
void openWindow(MainWindowHarness& h)
{
    // The spy has to exist before the window is shown, or a signal sent during showLoaded() would
    // be lost.
    QSignalSpy checked(&h.main(), &MainWindow::backupAgeChecked);
    h.main().showLoaded();
    // wait() only notices a signal that arrives while it is waiting; the count covers one that
    // came earlier. In a helper this ASSERT leaves only the helper and not the test.
    ASSERT_TRUE(checked.wait(60000) || checked.size() > 0) << "the window did not look at the records";
}

TEST(BackupAgeAlert, TheWindowTellsTheDesktopWhenTheLastGoodCopyIsOldAtMostOnceADay)
{
    MainWindowHarness h;
    h.open();
    recordRun(h, RunStatus::Ok);
    h.clock.days(6.5);
    openWindow(h);
    EXPECT_TRUE(h.desktop.notices().isEmpty()); // fresh enough

    h.clock.days(2.6); // 9 days after the backup
    openWindow(h);
    ASSERT_EQ(h.desktop.notices().size(), 1);
    // 6.5 and 2.6 make 9.1 days, told as 9.
    EXPECT_EQ(h.desktop.lastText(),
              QStringLiteral("Your files were last backed up 9 days ago: no backup has run since."));
    h.clock.days(0.5);
    openWindow(h);
    EXPECT_EQ(h.desktop.notices().size(), 1); // told already today
    // 0.5 and 0.6 make 1.1 days since the first notice, just over the limit of one a day.
    h.clock.days(0.6);
    openWindow(h);
    EXPECT_EQ(h.desktop.notices().size(), 2);
    // Where the desktop shows the notices, no message box may repeat them.
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
}

TEST(BackupAgeAlert, WhereTheDesktopShowsNothingAMessageBoxSaysIt)
{
    MainWindowHarness h;
    h.open();
    recordRun(h, RunStatus::Ok);
    // The good run lies at day 0 and a failed one at each of days 1 to 10. The failures must not
    // count as backups: the age stays 10 days, and the missing disk is given as the reason in
    // place of "no backup has run since".
    for (int day = 0; day < 10; ++day) {
        h.clock.days(1);
        recordRun(h, RunStatus::Unusable, true);
    }
    // The notice is refused by the desktop from here on, so the message has to take the other way.
    h.desktop.shows = false;
    openWindow(h);
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_EQ(h.t.dialogs.messages.first().text,
              QStringLiteral("Your files were last backed up 10 days ago: the disk holding %1 was not there.")
                  .arg(h.t.list.destination));
}

TEST(WindowRuns, AreCountedInTheRecordsLikeRunsFromTheCommandLine)
{
    MainWindowHarness h;
    const QString item = h.files.file("report.odt", "content");
    h.open(h.listOf(h.t.list.destination, {item}));
    // Set up before the run, so that the count below includes a record made while the trigger is
    // still at work.
    QSignalSpy recorded(&h.main(), &MainWindow::runRecorded);
    h.trigger("backupNowAction");
    // Exactly one: a run recorded twice would fail here as well as one not recorded.
    EXPECT_EQ(recorded.size(), 1);
    const RunRecords records(h.fs, h.t.ctx.folders);
    // Read from storage and not asked of the window, the way another process would see it.
    std::optional<RunRecord> record = records.read(h.t.list.path).value;
    ASSERT_TRUE(record.has_value());
    // The test has not moved the clock since the run, so the times can be compared for equality.
    EXPECT_EQ(record->lastComplete, h.clock.now);
    EXPECT_FALSE(record->failedSinceComplete());
    EXPECT_EQ(record->destination, h.t.list.destination);
    EXPECT_TRUE(h.main().lastBackupText().startsWith(QStringLiteral("Last backup: today at ")));

    // A run that finds no destination is a failure with the disk missing
    // (and ends the program, as it always did).
    h.clock.days(1);
    test::TestDir elsewhere(h.t.home.outsideTemp());
    h.strip().showDestination(elsewhere.path(QStringLiteral("gone")));
    // The folder "gone" is never created. The path is set both in the strip and in the list, so
    // the two agree on the missing destination.
    h.t.list.destination = elsewhere.path(QStringLiteral("gone"));
    h.t.list.changed = true;
    h.trigger("backupNowAction");
    EXPECT_EQ(h.closeAllCalls, 1);
    record = records.read(h.t.list.path).value;
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->failedSinceComplete());
    EXPECT_TRUE(record->destinationMissing);
    // The clock went on by a day after the good run, so this time cannot be mistaken for the one
    // of the complete backup.
    EXPECT_EQ(record->lastFailure, h.clock.now);
}

// --- File To Backup > Exclusions… ------------------------------------------

struct ExclusionsHarness : MainWindowHarness {
    // The folder item's path with its slash at the end, in the form in which it is written to the
    // list.
    QString projects;
    // A child of the main window, which deletes it. It stays null if the action opened no dialog.
    ExclusionsDialog* dialog = nullptr;

    ExclusionsHarness()
    {
        // Four files of one byte each, two of them *.tmp at different depths; the sizes and
        // previews expected by the tests are counted from this tree. It has to exist before the
        // list is opened.
        files.file(QStringLiteral("Projects/a.tmp"), "a");
        files.file(QStringLiteral("Projects/build/x.o"), "x");
        files.file(QStringLiteral("Projects/src/b.tmp"), "b");
        files.file(QStringLiteral("Projects/src/keep.c"), "c");
        projects = files.path(QStringLiteral("Projects")) + QLatin1Char('/');
        open(listOf(t.list.destination, {projects}));
        // The preview looks through the selected folder, so the row is selected before the dialog
        // opens.
        listView().selectRow(0);
        trigger("exclusionsAction");
        dialog = main().findChild<ExclusionsDialog*>(QStringLiteral("exclusionsDialog"));
    }
    // Builds the complete file expected for these exclusions: destination, the "Backages" line,
    // one "Exclude: " line for each pattern in the given order, then the folder. With {"*.tmp"}
    // that is four lines, each ended by CR LF.
    QByteArray listBytes(const QStringList& exclusions) const
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(t.list.destination) + "\r\nBackages: 3\r\n";
        for (const QString& e : exclusions)
            bytes += "Exclude: " + pathToBytes(e) + "\r\n";
        return bytes + pathToBytes(projects) + "\r\n";
    }
    // Gives empty bytes when the file cannot be opened. That never equals listBytes(), which has
    // at least its header, so a missing file fails the comparison.
    QByteArray fileBytes() const
    {
        QFile f(t.list.path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QLineEdit* edit() const { return dialog->findChild<QLineEdit*>(QStringLiteral("patternEdit")); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QListWidget* patterns() const { return dialog->findChild<QListWidget*>(QStringLiteral("patternsList")); }
    void type(const QString& pattern) { edit()->setText(pattern); }
    // What the preview shows once it has looked.
    QStringList preview()
    {
        // The spy comes before the preview starts, and the count is looked at before waiting: a
        // preview that ended inside previewNow() would otherwise cost the full minute.
        QSignalSpy shown(dialog, &ExclusionsDialog::previewShown);
        dialog->previewNow();
        EXPECT_TRUE(shown.size() > 0 || shown.wait(60000)) << "the preview did not end";
        return dialog->previewEntries();
    }
};

TEST(ExclusionsDialog, AddsChangesAndRemovesPatternsSavingTheListAtOnce)
{
    ExclusionsHarness h;
    ASSERT_NE(h.dialog, nullptr);
    EXPECT_TRUE(h.dialog->isVisible());

    h.type(QStringLiteral("*.tmp"));
    h.button("addPatternButton")->click();
    EXPECT_EQ(h.fileBytes(), h.listBytes({QStringLiteral("*.tmp")}));
    EXPECT_EQ(h.t.list.exclusions, QStringList{QStringLiteral("*.tmp")});
    // The pattern is on disk already, so the list must not count as having something to save.
    EXPECT_FALSE(h.t.list.changed);
    // Blanks at either end go, as the list would read them back.
    h.type(QStringLiteral("  build/  "));
    h.button("addPatternButton")->click();
    EXPECT_EQ(h.fileBytes(), h.listBytes({QStringLiteral("*.tmp"), QStringLiteral("build/")}));

    h.patterns()->setCurrentRow(0);
    // Selecting a row puts its pattern in the edit field, where the change below starts from.
    EXPECT_EQ(h.edit()->text(), QStringLiteral("*.tmp"));
    h.type(QStringLiteral("src/*.tmp"));
    h.button("changePatternButton")->click();
    // The changed pattern keeps its place: it is still ahead of "build/", not moved to the end.
    EXPECT_EQ(h.fileBytes(), h.listBytes({QStringLiteral("src/*.tmp"), QStringLiteral("build/")}));

    h.patterns()->setCurrentRow(1);
    h.button("removePatternButton")->click();
    EXPECT_EQ(h.fileBytes(), h.listBytes({QStringLiteral("src/*.tmp")}));
    h.patterns()->setCurrentRow(0);
    h.button("removePatternButton")->click();
    // With the last pattern gone no "Exclude: " line stays, not even an empty one.
    EXPECT_EQ(h.fileBytes(), h.listBytes({}));
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
}

TEST(ExclusionsDialog, OnceClosedTheFoldersSizeLeavesOutWhatThePatternsMatchNow)
{
    ExclusionsHarness h;
    const BackupListModel* model = h.main().findChild<BackupListModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->entries().at(0).size, 4); // a.tmp, x.o, b.tmp, keep.c: one byte each
    h.type(QStringLiteral("*.tmp"));
    h.button("addPatternButton")->click();
    h.dialog->accept();
    // The size is looked up again after the dialog closes, so the model is read only once that
    // work has ended.
    h.waitForJob();
    // a.tmp and b.tmp drop out of the four bytes; x.o and keep.c are left.
    EXPECT_EQ(model->entries().at(0).size, 2);
    // Refreshing the entry must not lose the user's selection.
    EXPECT_EQ(h.listView().currentRow(), 0);
    EXPECT_FALSE(h.t.list.changed); // nothing of the file changes
}

struct RefusedCase {
    const char* name;
    // Written as C++ literals: "name\\" is typed with one backslash at its end, and "a\tb" has a
    // real tab in the middle.
    const char* typed;
};

class RefusedPattern : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPattern, CannotBeAddedAndSaysWhy)
{
    ExclusionsHarness h;
    h.type(QStringLiteral("*.tmp"));
    // Puts "*.tmp" in the list first, so that the last case has something to be a duplicate of.
    h.button("addPatternButton")->click();
    const QByteArray before = h.fileBytes();
    // With no row selected, the text typed next stands for a new pattern and not for a change to
    // an old one.
    h.patterns()->setCurrentRow(-1);
    h.type(QString::fromUtf8(GetParam().typed));
    EXPECT_FALSE(h.button("addPatternButton")->isEnabled());
    EXPECT_TRUE(h.dialog->findChild<QLabel*>(QStringLiteral("patternNote"))->isVisibleTo(h.dialog));
    // Goes past the disabled button: the method must refuse the pattern itself, as a caller other
    // than the button could reach it.
    h.dialog->addPattern();
    EXPECT_EQ(h.fileBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Patterns, RefusedPattern,
                         ::testing::Values(RefusedCase{"LoneBang", "!"}, RefusedCase{"LoneSlash", "/"},
                                           RefusedCase{"TrailingBackslash", "name\\"},
                                           RefusedCase{"ControlCharacter", "a\tb"},
                                           RefusedCase{"AlreadyThere", "*.tmp"}),
                         test::CaseName());

TEST(ExclusionsDialog, PreviewShowsWhatThePatternLeavesOutOfTheSelectedFolder)
{
    ExclusionsHarness h;
    h.type(QStringLiteral("*.tmp"));
    // Entries are named relative to the selected folder, and the pattern matches at the top as
    // well as inside src.
    EXPECT_EQ(h.preview(), QStringList({QStringLiteral("a.tmp"), QStringLiteral("src/b.tmp")}));
    EXPECT_TRUE(h.dialog->previewStatus().contains(QStringLiteral(": 2 (of ")));
    // A folder it leaves out is named once and not entered.
    h.type(QStringLiteral("build/"));
    // build/x.o is not listed beside its folder.
    EXPECT_EQ(h.preview(), QStringList{QStringLiteral("build/")});
    h.type(QStringLiteral("/nowhere/"));
    EXPECT_TRUE(h.preview().isEmpty());
    EXPECT_TRUE(h.dialog->previewStatus().contains(QStringLiteral(": 0 (of ")));
    // A "!" pattern: what it would bring back.
    h.type(QStringLiteral("!keep.c"));
    EXPECT_EQ(h.preview(), QStringList{QStringLiteral("src/keep.c")});
}

// A file system whose listing of one folder waits until the test lets it go.
class HeldListing : public test::FixedDiskFs {
public:
    // The exact path to hold, without a slash at its end. It is read without the lock, so it has
    // to be set before a walk starts.
    QString held;
    FsResult<QList<DirEntry>> list(const QString& folder) const override
    {
        // The flag is exchanged only when the folder matches, so exactly the first listing of it
        // waits. A later walk through the same folder passes, which is what lets a second preview
        // finish while the first one hangs.
        if (folder == held && !m_heldOnce.exchange(true)) {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            // The mutex is free while this waits, so release() can take it. The predicate handles
            // stray wake-ups and a release that came first, and the time limit lets a failing test
            // end.
            m_changed.wait_for(hold, std::chrono::minutes(2), [this] { return m_released; });
        }
        // The lock went with the block above, so the real listing runs without it.
        return FixedDiskFs::list(folder);
    }
    bool waitUntilEntered()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        // Returns false if no walk reached the folder within the minute. The predicate makes it
        // right also when the walk got there before this call.
        return m_changed.wait_for(hold, std::chrono::minutes(1), [this] { return m_entered; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // Mutable, like the members below that list() changes, because list() is const. It is atomic
    // since it is tested outside the mutex, possibly by two walks at once.
    mutable std::atomic<bool> m_heldOnce{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_entered = false;
    // Written under the mutex by release() and read under it by the waiting walk.
    bool m_released = false;
};

TEST(ExclusionsDialog, APreviewStillLookingStopsForTheNextPatternAndTheWindowStaysResponsive)
{
    // The held file system outlives the harness: the dialog goes first, and
    // waits for the walk still under way as it goes.
    HeldListing slow;
    ExclusionsHarness h;
    slow.held = h.files.path(QStringLiteral("Projects/src"));
    // Swapped only after the harness has opened its list, so nothing but the previews runs into
    // the held folder.
    h.t.ctx.fs = &slow;
    h.type(QStringLiteral("*.tmp"));
    h.dialog->previewNow();
    // From here the first walk is known to be inside the held folder; without this wait the checks
    // below might run before it got there.
    ASSERT_TRUE(slow.waitUntilEntered());
    EXPECT_TRUE(h.dialog->isPreviewing());
    EXPECT_TRUE(h.dialog->previewStatus().startsWith(QStringLiteral("Looking through ")));
    // The interface thread is free: the dialog takes a new pattern, whose
    // preview goes ahead while the first walk still waits.
    h.type(QStringLiteral("*.c"));
    const QStringList shown = h.preview();
    // Released only after the second preview is complete, which shows that it did not have to wait
    // for the first.
    slow.release();
    EXPECT_EQ(shown, QStringList{QStringLiteral("src/keep.c")});
    // The first walk's outcome never shows.
    QSignalSpy later(h.dialog, &ExclusionsDialog::previewShown);
    h.dialog->close(); // the first walk, which the release let go, ends without a word
    EXPECT_EQ(later.size(), 0);
    // The context gets the harness's own file system back before the harness is taken down.
    h.t.ctx.fs = &h.fs;
}

TEST(ExclusionsDialog, TheCacheFolderSettingIsOneTick)
{
    ExclusionsHarness h;
    auto* box = h.dialog->findChild<QCheckBox*>(QStringLiteral("cacheFoldersBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    box->click();
    // Read from the settings right after the click, with the dialog still open: the tick needs no
    // confirming.
    EXPECT_FALSE(settingTruth(h.t.ctx, setting::kExcludeCacheFolders));
    box->click();
    EXPECT_TRUE(settingTruth(h.t.ctx, setting::kExcludeCacheFolders));
}

// --- What a run left out, shown with its folder item --------------------------

TEST(LeftOutCount, TheSizeCellOfAFolderItemTellsWhatTheLastRunLeftOut)
{
    MainWindowHarness h;
    h.files.file(QStringLiteral("Projects/keep.c"), "c");
    h.files.file(QStringLiteral("Projects/a.tmp"), "a");
    h.files.file(QStringLiteral("Projects/src/b.tmp"), "b");
    // The tag file with this signature marks thumbs as a cache folder, which is counted apart from
    // what the patterns leave out.
    h.files.file(QStringLiteral("Projects/thumbs/CACHEDIR.TAG"), kCacheTagSignature);
    const QString projects = h.files.path(QStringLiteral("Projects")) + QLatin1Char('/');
    const QString report = h.files.file(QStringLiteral("report.odt"), "r");
    h.open("BackupTo: " + pathToBytes(h.t.list.destination) + "\r\nBackages: 3\r\nExclude: *.tmp\r\n"
           + pathToBytes(projects) + "\r\n" + pathToBytes(report) + "\r\n");
    const BackupListModel* model = h.main().findChild<BackupListModel*>();
    ASSERT_NE(model, nullptr);
    auto tip = [&](int row, int column) { return model->data(model->index(row, column), Qt::ToolTipRole).toString(); };
    EXPECT_TRUE(tip(0, BackupListModel::Size).isEmpty()); // nothing is known before a run
    h.trigger("backupNowAction");
    // The 2 are a.tmp and src/b.tmp, matched by "*.tmp"; the 1 is the thumbs folder.
    EXPECT_EQ(tip(0, BackupListModel::Size),
              QStringLiteral("At the last backup, entries left out by the list's exclusions: 2; cache folders left "
                             "out: 1. The size counts only what is backed up."));
    EXPECT_TRUE(tip(0, BackupListModel::Name).isEmpty());
    EXPECT_TRUE(tip(1, BackupListModel::Size).isEmpty()); // a file item leaves nothing out
    // Another list's entries forget it.
    h.trigger("newAction");
    h.main().loadList(h.t.list.path);
    EXPECT_TRUE(tip(0, BackupListModel::Size).isEmpty());
}

} // namespace
} // namespace harbex
