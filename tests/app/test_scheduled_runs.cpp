// The real program's scheduled runs and its verify, each in a HOME of its
// own and without a display.

#include "ProgramRun.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/runtime/RunRecords.h"
#include "core/system/ScheduleUnits.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace harbex {
namespace {

// Starts the built program as a child process in a throwaway home folder and judges it by exit
// status, output and the files it leaves. The fixture ties the steps together: writeList makes a
// backup list that points at the store, scheduleDaily puts the unit files in place, harbex
// launches the program, and record reads back what the run noted. The list and the destination
// folder have to exist before a backup, and "/S" does nothing until the unit files are there. The
// fixed noon dates from day let a test make file dates agree or differ on purpose.
QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

class ScheduledRunTest : public ::testing::Test {
protected:
    test::TempHome home;
    test::TestDir src;
    // Built from the same environment the child process gets, so the test looks where the program
    // writes. It has to stay below home, because members are initialised in the order they are
    // declared.
    AppFolders folders =
        AppFolders::fromEnvironment(test::headlessEnvironment(home), QStringLiteral(HARBEX_EXECUTABLE));

    // Not constant, as a test may move the store elsewhere. That has to happen before writeList,
    // which copies the path into the list file.
    QString destination = home.path() + QStringLiteral("/Backup");
    QString store() const { return destination; }
    QString inStore(const QString& name) const { return store() + QLatin1Char('/') + name; }
    test::ProcessRun harbex(const QStringList& arguments, const QStringList& before = {})
    {
        if (before.isEmpty())
            return test::runProgram(QStringLiteral(HARBEX_EXECUTABLE), arguments, test::headlessEnvironment(home));
        return test::runProgram(before.first(),
                                before.mid(1) + QStringList{QStringLiteral(HARBEX_EXECUTABLE)} + arguments,
                                test::headlessEnvironment(home));
    }
    void writeList(const QString& path, const QStringList& items)
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        src.file(path, bytes);
    }
    // The timer's service, as choosing a daily schedule leaves it.
    void scheduleDaily()
    {
        // This writes the two unit files and starts no timer; the tests launch "/S" themselves.
        const QString folder = units::unitFolder(folders);
        src.file(folder + QLatin1Char('/') + units::kService, *units::serviceUnit(QStringLiteral(HARBEX_EXECUTABLE)));
        src.file(folder + QLatin1Char('/') + units::kTimer, units::timerUnit(Frequency::Daily));
    }
    // Reads the record afresh on every call, so it shows the state after the latest run. It is
    // empty as long as no run of the default list has been recorded.
    std::optional<RunRecord> record()
    {
        test::FailingFileSystem fs;
        return RunRecords(fs, folders).read(folders.defaultList()).value;
    }
};

TEST_F(ScheduledRunTest, VerifyReportsEveryDamageAndAQuickOneOnlySizesAndDates)
{
    src.file("Docs/a.txt", "first", day(1));
    src.file("Docs/b.txt", "second", day(1));
    src.file("note.txt", "note", day(1));
    // Set after the files are in, because creating an entry changes the folder's own modification
    // time.
    src.touch("Docs", day(1));
    const QString list = src.path("my list.hxl");
    writeList(list, {src.path("Docs/"), src.path("note.txt")});
    QDir().mkpath(store());
    ASSERT_EQ(harbex({QStringLiteral("/B"), list}).status, 0);

    // The store has to verify without differences first; otherwise the findings below could not be
    // put down to the damage done in between.
    const test::ProcessRun clean = harbex({QStringLiteral("/V"), list});
    EXPECT_EQ(clean.status, 0) << clean.out.constData() << clean.err.constData();
    EXPECT_TRUE(clean.out.endsWith("No differences: every item matches its stored copy, and the store is in order.\n"))
        << clean.out.constData();

    src.file("Docs/a.txt", "first, changed", day(5));                          // a changed source file
    // "second" and "SECOND" are both six bytes and the date is put back to day 1, so just a
    // comparison of the contents can tell them apart.
    src.file(inStore(QStringLiteral("Docs«0001»/b.txt")), "SECOND", day(1));   // the same size and date, other bytes
    ASSERT_TRUE(QFile::remove(inStore(QStringLiteral("note«0001».txt.hxc")))); // a missing comment file
    src.file(inStore(QStringLiteral(".harbex-tmp-77-1")), "torn");             // a leftover

    const test::ProcessRun full = harbex({QStringLiteral("/verify"), list});
    EXPECT_EQ(full.status, 1);
    const QByteArray at = pathToBytes(src.path());
    // Each finding is looked for on its own, so their order in the output does not matter.
    for (const QByteArray& line :
         {at + "/Docs/a.txt: the size differs (14 bytes, 5 bytes in the store)\n",
          at + "/Docs/b.txt: the contents differ from the stored copy (same size and date)\n",
          pathToBytes(inStore(QStringLiteral("note«0001».txt"))) + ": the stored copy has no comment file\n",
          pathToBytes(inStore(QStringLiteral(".harbex-tmp-77-1")))
              + ": left over from a job that ended; the next backup run removes it\n"})
        EXPECT_TRUE(full.out.contains(line)) << line.constData() << "\n--- in ---\n" << full.out.constData();

    const test::ProcessRun quick = harbex({QStringLiteral("/V"), QStringLiteral("--quick"), list});
    EXPECT_EQ(quick.status, 1);
    EXPECT_TRUE(quick.out.contains("a.txt: the size differs"));
    EXPECT_FALSE(quick.out.contains("b.txt")) << quick.out.constData();
    EXPECT_TRUE(QFile::exists(inStore(QStringLiteral(".harbex-tmp-77-1")))); // nothing is changed
}

// No list, a missing list and a file that is no list all end with 2, which keeps them apart from
// status 1, the answer when differences were found.
TEST_F(ScheduledRunTest, VerifyOfAListThatCannotBeUsedEndsWithStatusTwo)
{
    EXPECT_EQ(harbex({QStringLiteral("/V")}).status, 2); // no default list yet
    EXPECT_EQ(harbex({QStringLiteral("/V"), src.path("missing.hxl")}).status, 2);
    const QString file = src.file("not-a-list.txt", "x");
    const test::ProcessRun r = harbex({QStringLiteral("/V"), file});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("is no backup list")) << r.err.constData();
}

// The stages build on one record: no schedule, a complete backup, a missing destination, and the
// same nine days later.
TEST_F(ScheduledRunTest, ATimerRunBacksUpAndIsRecordedAMissingDiskIsLeftOutAndToldOnceOld)
{
    destination = src.path("usb/Backup"); // a disk that can be unplugged
    const QString file = src.file("notes.txt", "n", day(1));
    writeList(folders.defaultList(), {file});
    QDir().mkpath(store());
    EXPECT_EQ(harbex({QStringLiteral("/S")}).status, 0); // no schedule: nothing
    EXPECT_FALSE(record());

    scheduleDaily();
    const test::ProcessRun first = harbex({QStringLiteral("/S")});
    EXPECT_EQ(first.status, 0) << first.out.constData() << first.err.constData();
    EXPECT_EQ(src.read(inStore(QStringLiteral("notes«0001».txt"))), "n");
    ASSERT_TRUE(record());
    EXPECT_TRUE(record()->lastComplete.isValid());

    // The disk is unplugged: the run is left out without a message box, and
    // recorded; nine days on, the alert says why the backup is old.
    ASSERT_TRUE(QDir(store()).removeRecursively());
    const test::ProcessRun missing = harbex({QStringLiteral("/S")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.out.contains("is not there: this backup is left out")) << missing.out.constData();
    EXPECT_TRUE(missing.err.isEmpty()) << missing.err.constData();
    // The time of the last complete backup has to survive this run, as the next one counts its
    // nine days from it.
    EXPECT_TRUE(record()->destinationMissing);

    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    ASSERT_FALSE(faketime.isEmpty()) << "faketime is missing: install the Debian package faketime";
    QProcessEnvironment env = test::headlessEnvironment(home);
    // Leaves the times of files as they are on disk, so that just the program's clock moves.
    env.insert(QStringLiteral("NO_FAKE_STAT"), QStringLiteral("1"));
    // faketime preloads its library ahead of everything; in a build with the
    // address checks their runtime would refuse to start behind it.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    const test::ProcessRun later = test::runProgram(
        faketime,
        {QStringLiteral("-f"), QStringLiteral("+9d"), QStringLiteral(HARBEX_EXECUTABLE), QStringLiteral("/S")}, env);
    EXPECT_EQ(later.status, 2);
    EXPECT_TRUE(later.out.contains("Your files were last backed up 9 days ago: the disk holding " + pathToBytes(store())
                                   + " was not there."))
        << later.out.constData();
}

TEST_F(ScheduledRunTest, ARunWhenTheDestinationAppearsGoesAheadOnlyWhenDue)
{
    const QString file = src.file("notes.txt", "n", day(1));
    writeList(folders.defaultList(), {file});
    QDir().mkpath(store());
    scheduleDaily();
    const QStringList ifDue{QStringLiteral("/S"), units::kIfDue};
    ASSERT_EQ(harbex(ifDue).status, 0);
    EXPECT_EQ(src.read(inStore(QStringLiteral("notes«0001».txt"))), "n"); // nothing complete yet: due

    // The file is changed so that a run that wrongly went ahead would show: it would store a new
    // copy and push the first one to «0002».
    src.file("notes.txt", "n2", day(2));
    const test::ProcessRun soon = harbex(ifDue);
    EXPECT_EQ(soon.status, 0);
    EXPECT_TRUE(soon.out.contains("the next one is due at")) << soon.out.constData();
    EXPECT_FALSE(QFile::exists(inStore(QStringLiteral("notes«0002».txt"))));
}

} // namespace
} // namespace harbex
