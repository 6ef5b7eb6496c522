/*
 * Exercises the stale-backup alert and the stored run records behind it, on a clock moved by hand.
 * A test records run outcomes, steps the time forward, then checks whether an alert comes, how it
 * is worded and where it goes. Outcomes live in a file that the fixture's records object reads
 * back, and raising an alert affects later calls, so the order of recording, stepping and alerting
 * decides the result.
 */
#include "FakeDesktop.h"
#include "TableCases.h"
#include "TestContext.h"
#include "core/runtime/BackupAge.h"
#include "core/runtime/RunRecords.h"
#include "core/util/PathBytes.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace harbex {
namespace {

class BackupAgeTest : public ::testing::Test {
protected:
    test::TestContext t;
    RunRecords records{t.fs, t.ctx.folders};
    test::SteppedClock clock;
    test::RecordingNotifier desktop;
    const QString list = t.ctx.folders.defaultList();
    const QString usb = QStringLiteral("/media/usb/Backup");

    // Records one run of the default list at the clock's present time, so step the clock first. A
    // result that tests false means success; a failed assertion here leaves only this helper, and
    // the test goes on.
    void ran(RunStatus status, bool missing = false)
    {
        ASSERT_FALSE(records.record(list, {status, missing, usb, clock.now}));
    }
    // The limit is 7 days. True means the user was told during this call.
    bool alert() { return BackupAge::alertIfStale(records, list, clock.now, 7, &desktop, t.progress); }
    QString lastText() const { return desktop.lastText(); }
};

TEST_F(BackupAgeTest, AFreshBackupGivesNoAlertAStaleOneDoesOnceADay)
{
    ran(RunStatus::Ok);
    clock.days(6.9);
    EXPECT_FALSE(alert());
    clock.days(2.2); // 9 days after the run
    // A run with failed items does not renew the age: 6.9 + 2.2 = 9.1 days since the Ok run, told
    // as 9.
    ran(RunStatus::ItemFailed);
    EXPECT_TRUE(alert());
    EXPECT_EQ(lastText(),
              QStringLiteral("Your files were last backed up 9 days ago: the backups since did not go "
                             "through."));
    clock.days(0.5);
    EXPECT_FALSE(alert()); // told already today
    // Now 0.5 + 0.6 = 1.1 days after the first alert, so a second one is due.
    clock.days(0.6);
    EXPECT_TRUE(alert());
    EXPECT_EQ(desktop.notices().size(), 2);
    EXPECT_TRUE(t.progress.lines.isEmpty());
    ran(RunStatus::Ok);
    EXPECT_FALSE(alert());
}

TEST_F(BackupAgeTest, AMissingDestinationIsNamed)
{
    ran(RunStatus::Ok);
    for (int d = 0; d < 9; ++d) {
        clock.days(1);
        ran(RunStatus::Unusable, true);
    }
    EXPECT_TRUE(alert());
    EXPECT_EQ(lastText(),
              QStringLiteral("Your files were last backed up 9 days ago: the disk holding "
                             "/media/usb/Backup was not there."));
    const RunRecord r = *records.read(list).value;
    // The disk was first missing on day 1 and it is now day 9, so the date lies 8 days back; later
    // missing runs must not move it.
    EXPECT_EQ(r.missingSince, clock.now.addDays(-8));
}

TEST_F(BackupAgeTest, ListsThatNeverWentThroughAndRunsThatStoppedHappeningAreTold)
{
    ran(RunStatus::Unusable, true);
    // With no complete run to count from, the 7 days run from the first failed one. Exactly 7 is
    // already stale.
    clock.days(7);
    ran(RunStatus::Unusable, true);
    EXPECT_TRUE(alert());
    EXPECT_EQ(lastText(),
              QStringLiteral("Your files have not been backed up yet: the disk holding /media/usb/Backup "
                             "has not been there for 7 days."));

    const QString other = QStringLiteral("/home/me/other.hxl");
    ASSERT_FALSE(records.record(other, {RunStatus::Ok, false, usb, clock.now}));
    clock.days(8);
    EXPECT_TRUE(BackupAge::alertIfStale(records, other, clock.now, 7, &desktop, t.progress));
    EXPECT_EQ(lastText(), QStringLiteral("Your files were last backed up 8 days ago: no backup has run since."));
}

TEST_F(BackupAgeTest, WhereTheDesktopShowsNothingTheAlertGoesToTheReport)
{
    ran(RunStatus::Ok);
    clock.days(10);
    // The alert still counts as given when the desktop refuses it, because the text reaches the
    // report instead.
    desktop.shows = false;
    EXPECT_TRUE(alert());
    ASSERT_EQ(t.progress.lines.size(), 1);
    EXPECT_TRUE(t.progress.lines[0].startsWith(QStringLiteral("Your files were last backed up 10 days ago")));
}

TEST_F(BackupAgeTest, TheStatusLineSaysWhenTheLastBackupWas)
{
    EXPECT_EQ(BackupAge::statusText(std::nullopt, clock.now), QStringLiteral("Last backup: none yet."));
    // Built in local time and stored as UTC, so the expected 12:00 holds only if the status text
    // converts back to local time.
    const QDateTime localNoon(QDate(2024, 3, 1), QTime(12, 0));
    clock.now = localNoon.toUTC();
    ran(RunStatus::Ok);
    auto text = [&] { return BackupAge::statusText(records.read(list).value, clock.now); };
    EXPECT_EQ(text(), QStringLiteral("Last backup: today at 12:00."));
    clock.days(1);
    EXPECT_EQ(text(), QStringLiteral("Last backup: yesterday at 12:00."));
    clock.days(4);
    ran(RunStatus::Unusable, true);
    EXPECT_EQ(text(),
              QStringLiteral("Last backup: 2024-03-01 12:00 (5 days ago). The last run found the disk "
                             "holding /media/usb/Backup missing."));
}

TEST_F(BackupAgeTest, RecordsKeepEveryByteOfAListPathAndSurviveATornFile)
{
    // The byte 0xff is not valid UTF-8, so a plain text conversion would lose it and the list
    // would not be found again.
    const QString odd = pathFromBytes(QByteArray("/home/me/\xff 50%.hxl"));
    ASSERT_FALSE(records.record(odd, {RunStatus::Ok, false, usb, clock.now}));
    ASSERT_FALSE(records.record(list, {RunStatus::ItemFailed, false, usb, clock.now}));
    EXPECT_EQ(records.read(odd).value->lastComplete, clock.now);
    // The failed run leaves a record, but without a completion time; a list never recorded has no
    // record at all.
    EXPECT_FALSE(records.read(list).value->lastComplete.isValid());
    EXPECT_FALSE(records.read(QStringLiteral("/home/me/never.hxl")).value);

    QFile torn(records.path());
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON cut off in the middle of a string. Reading it yields no record, and the next write must
    // still succeed.
    torn.write("{\"lists\": [{\"list\": \"/x");
    torn.close();
    EXPECT_FALSE(records.read(odd).value);
    EXPECT_FALSE(records.record(odd, {RunStatus::Ok, false, usb, clock.now}));
    EXPECT_TRUE(records.read(odd).value);
}

TEST_F(BackupAgeTest, RunsThatEndAtOnceAllCount)
{
    std::vector<std::thread> runs;
    for (int i = 0; i < 8; ++i) {
        runs.emplace_back([this, i] {
            // Each thread has its own file system and records object, so the runs meet only in the
            // stored file, where one update must not overwrite another.
            test::FailingFileSystem fs;
            RunRecords own(fs, t.ctx.folders);
            own.record(QStringLiteral("/lists/%1.hxl").arg(i), {RunStatus::Ok, false, usb, clock.now});
        });
    }
    for (std::thread& r : runs)
        r.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(records.read(QStringLiteral("/lists/%1.hxl").arg(i)).value) << i;
}

} // namespace
} // namespace harbex
