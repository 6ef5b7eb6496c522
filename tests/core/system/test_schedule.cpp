/*
 * Tests the backup schedule in two layers. The functions in units turn program paths, folders and
 * frequencies into unit files and crontab lines, and the tests hand most of these texts to
 * systemd-analyze, systemd-escape or sh, so that the quoting is judged by real tools. ScheduleTest
 * then lets Schedule apply a choice against a fake service manager, and compares the unit files on
 * disk, the logon entry, the recorded calls and the frequency read back. The first layer needs the
 * systemd tools installed, but no running user manager.
 */
#include "FakeDesktop.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"
#include "core/runtime/ErrorBox.h"
#include "core/system/Autostart.h"
#include "core/system/Schedule.h"
#include "core/system/ScheduleUnits.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace harbex {
namespace {

// A tool of the systemd package; a missing one fails the test, naming it.
QString systemdTool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
    // caller goes on with an empty path and its run then fails too.
    EXPECT_FALSE(path.isEmpty()) << name << " is missing: install the Debian package systemd";
    return path;
}

// A status of -1 covers a program that did not start, did not end in time or crashed. No normal
// exit code is negative, so the two cannot be confused.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Without env, or with an empty one, the program inherits the environment of the test process.
ToolRun runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    ToolRun r;
    // Waits for up to 60 seconds. It also returns false when the program could not be started, and
    // the result then keeps status -1 and empty texts.
    if (!p.waitForFinished(60000))
        return r;
    // The exit code means something only after a normal exit, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// "systemd-analyze verify --user" of unit files, run offline: the manager
// it builds for the check needs a runtime folder of its own (a private
// XDG_RUNTIME_DIR), and no user manager runs. Mount units, which a real
// manager makes from the mount table, are not there offline: a test gives
// the ones its units name as files of their own. The manual page the units
// name is looked for only once installed (--man=no).
ToolRun verifyUnits(const QString& home, const QStringList& files)
{
    const QString runtime = home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // The XDG rules ask for a runtime folder that its owner alone can enter, mode 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Starts from the real environment, so that PATH and the rest stay as they are and one
    // variable changes.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return runTool(systemdTool("systemd-analyze"),
                   QStringList{QStringLiteral("verify"), QStringLiteral("--user"), QStringLiteral("--man=no")} + files,
                   env);
}

// A copy of a real program at a path that needs every kind of quoting, so
// that the check finds out what the unit really runs.
QString awkwardProgram(test::TestDir& dir)
{
    // Blanks, '%', '$' and ';' can all have a meaning of their own in a unit's command. Quotes,
    // backslashes and line breaks are left out because execWord refuses them in a program.
    const QString program = dir.path(QStringLiteral("my programs/50% done $HOME; x/harbex"));
    QDir().mkpath(path::parentPath(program));
    // The check looks for the command on disk, so a path that was quoted wrongly shows up as a
    // program that does not exist.
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// The file is closed, and its bytes flushed, when f goes out of scope, so a tool started after the
// call sees the whole content.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path::parentPath(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// In quoted, nullopt means that the word is refused because the unit could not run it unchanged.
struct WordCase {
    const char* name;
    QString word;
    bool isProgram;
    std::optional<QString> quoted;
};

class ExecWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(ExecWords, AreQuotedSoThatTheManagerRunsThemUnchanged)
{
    const WordCase& c = GetParam();
    EXPECT_EQ(units::execWord(c.word, c.isProgram), c.quoted);
}

// A '%' is doubled in both kinds of word, since "%b" would otherwise be replaced as a specifier. A
// '$' is doubled in an argument but stays single in the program's path. Quotes and backslashes
// follow the same split: "a"b\c" gets escapes as an argument, while a program with either one
// gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Schedule, ExecWords,
    ::testing::Values(
        WordCase{"plain", QStringLiteral("/usr/bin/harbex"), true, QStringLiteral("\"/usr/bin/harbex\"")},
        WordCase{"blanks", QStringLiteral("/opt/my apps/harbex"), true, QStringLiteral("\"/opt/my apps/harbex\"")},
        WordCase{"percent_is_no_specifier", QStringLiteral("/opt/50%b/harbex"), true,
                 QStringLiteral("\"/opt/50%%b/harbex\"")},
        WordCase{"dollar_of_a_program_stays", QStringLiteral("/opt/$HOME/harbex"), true,
                 QStringLiteral("\"/opt/$HOME/harbex\"")},
        WordCase{"dollar_of_an_argument_doubled", QStringLiteral("$HOME"), false, QStringLiteral("\"$$HOME\"")},
        WordCase{"bytes_not_utf8", pathFromBytes(QByteArray("/opt/\xff/harbex")), true,
                 QStringLiteral("\"/opt/\\xff/harbex\"")},
        WordCase{"quote_in_a_program_refused", QStringLiteral("/opt/a\"b/harbex"), true, std::nullopt},
        WordCase{"backslash_in_a_program_refused", QStringLiteral("/opt/a\\b/harbex"), true, std::nullopt},
        WordCase{"line_break_in_a_program_refused", QStringLiteral("/opt/a\nb/harbex"), true, std::nullopt},
        WordCase{"quote_in_an_argument_escaped", QStringLiteral("a\"b\\c"), false, QStringLiteral("\"a\\\"b\\\\c\"")}),
    test::CaseName());

TEST(ScheduleUnits, PathSettingsKeepThePathOrRefuseIt)
{
    // A path setting takes its value without quotes, so the blank stays as it is and just the '%'
    // is doubled.
    EXPECT_EQ(units::pathSetting(QStringLiteral("/media/my disk/50%/Backup")),
              QStringLiteral("/media/my disk/50%%/Backup"));
    // Each of these would change or break when read back: the path has to be absolute, a blank at
    // the end is stripped, a line break ends the setting, a backslash at the end joins the next
    // line to it, and 0xff is not UTF-8.
    for (const QString& refused :
         {QStringLiteral("relative/Backup"), QStringLiteral("/media/usb/Backup "), QStringLiteral("/media/a\nb"),
          QStringLiteral("/media/usb\\"), pathFromBytes(QByteArray("/media/\xff"))})
        EXPECT_EQ(units::pathSetting(refused), std::nullopt) << refused.toStdString();
}

TEST(ScheduleUnits, MountUnitNamesAreThoseOfSystemdEscape)
{
    const QString escape = systemdTool("systemd-escape");
    // The expected names come from the tool itself. "/media/usb" becomes "media-usb.mount" and "/"
    // becomes "-.mount", while blanks, non-ASCII letters, a leading dot and a '-' inside a name
    // need escapes.
    for (const QString& mount : {QStringLiteral("/"), QStringLiteral("/media/usb"), QStringLiteral("/media/my disk"),
                                 QStringLiteral("/run/media/me/ÉTÉ-2024"), QStringLiteral("/mnt/.hidden/a_b:c.d")}) {
        const ToolRun r = runTool(escape, {QStringLiteral("--path"), QStringLiteral("--suffix=mount"), mount});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(units::mountUnitName(mount), r.out.trimmed()) << mount.toStdString();
    }
}

class TimerUnits : public ::testing::TestWithParam<Frequency> {};

TEST_P(TimerUnits, PassSystemdAnalyzeVerifyAndRunTheProgramWithS)
{
    test::TempHome home;
    test::TestDir dir;
    const QString program = awkwardProgram(dir);
    const QString folder = home.path() + QStringLiteral("/.config/systemd/user");
    const std::optional<QByteArray> service = units::serviceUnit(program);
    // serviceUnit gives no text for a program it cannot quote, so this has to hold before the
    // value is used below.
    ASSERT_TRUE(service);
    const QByteArray timer = units::timerUnit(GetParam());
    writeFile(folder + QLatin1Char('/') + units::kService, *service);
    writeFile(folder + QLatin1Char('/') + units::kTimer, timer);

    // The timer starts the service, so both lie in one folder and are checked together.
    const ToolRun r = verifyUnits(
        home.path(), {folder + QLatin1Char('/') + units::kService, folder + QLatin1Char('/') + units::kTimer});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString()); // not even a warning
    // With Persistent=true, a run that was missed while the machine was off is made up for later.
    EXPECT_TRUE(timer.contains("Persistent=true\n"));
    // The frequency has to be readable from the unit text again, for each of the three values.
    EXPECT_EQ(units::timerFrequency(timer), GetParam());
    EXPECT_TRUE(service->contains(" /S\n"));
}

INSTANTIATE_TEST_SUITE_P(Schedule, TimerUnits,
                         ::testing::Values(Frequency::Hourly, Frequency::Daily, Frequency::Weekly),
                         [](const ::testing::TestParamInfo<Frequency>& p) {
                             // The calendar word names the test. GoogleTest needs names that are
                             // not empty and differ from each other, so each frequency listed here
                             // must have a word of its own.
                             return units::calendarOf(p.param).value_or(QString()).toStdString();
                         });

TEST(ScheduleUnits, ThePathUnitAndItsServicePassVerifyAndFollowTheVolume)
{
    test::TempHome home;
    test::TestDir dir;
    const QString program = awkwardProgram(dir);
    const QString folder = home.path() + QStringLiteral("/.config/systemd/user");
    const QString mountUnit = units::mountUnitName(QStringLiteral("/media/my disk"));
    // The folder lies below the mount point used for mountUnit, so the path appears when that
    // volume is mounted.
    const std::optional<QByteArray> path = units::pathUnit(QStringLiteral("/media/my disk/50%/Backup"));
    const std::optional<QByteArray> service = units::appearedServiceUnit(program, mountUnit);
    ASSERT_TRUE(path && service);
    writeFile(folder + QLatin1Char('/') + units::kPath, *path);
    writeFile(folder + QLatin1Char('/') + units::kAppearedService, *service);
    // The mount unit a real manager would make from the mount table.
    writeFile(folder + QLatin1Char('/') + mountUnit, "[Mount]\nWhat=/dev/disk/by-label/usb\nWhere=/media/my disk\n");

    const ToolRun r = verifyUnits(
        home.path(), {folder + QLatin1Char('/') + units::kPath, folder + QLatin1Char('/') + units::kAppearedService});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_TRUE(path->contains("PathExists=/media/my disk/50%%/Backup\n"));
    // Started once, then active until the volume goes: a path that exists
    // would otherwise start it again the moment it ends.
    EXPECT_TRUE(service->contains("RemainAfterExit=yes\n"));
    // BindsTo stops the service when the volume goes. That ends the active state kept by
    // RemainAfterExit, so the next arrival can start it again.
    EXPECT_TRUE(service->contains("BindsTo=" + mountUnit.toUtf8() + "\n"));
    EXPECT_TRUE(service->contains("WantedBy=" + mountUnit.toUtf8() + "\n"));
    // The extra --if-due tells this start from the timer's, whose command ends in "/S".
    EXPECT_TRUE(service->contains(" /S --if-due\n"));
}

TEST(ScheduleUnits, TheCrontabLineRunsTheProgramItNames)
{
    // What cron does with the line: the time field goes, an unescaped '%'
    // ends the command, "\%" is a '%', and the rest goes to sh -c.
    auto cronCommand = [](const QString& line) {
        // Cuts at the first blank and keeps the rest, so "@daily" is dropped while blanks inside
        // the command stay.
        QString command = line.section(QLatin1Char(' '), 1);
        QString out;
        for (qsizetype i = 0; i < command.size(); ++i) {
            // With "50\%" the backslash is skipped and '%' is kept. The length is checked first,
            // so a backslash at the very end is copied like any other character.
            if (command.at(i) == QLatin1Char('\\') && i + 1 < command.size() && command.at(i + 1) == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
            } else if (command.at(i) == QLatin1Char('%')) {
                break;
            } else {
                out += command.at(i);
            }
        }
        return out;
    };
    test::TestDir dir;
    // Each part is a trap for one reader: the apostrophe would end a single-quoted word in sh, a
    // bare '%' would cut the line in cron, and $HOME would be expanded outside single quotes.
    const QString program = dir.path(QStringLiteral("it's 50% $HOME/harbex"));
    QDir().mkpath(path::parentPath(program));
    // The script prints its first argument, so "ran /S" proves both that the right file was run
    // and that /S reached it as one word.
    writeFile(program, "#!/bin/sh\necho \"ran $1\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const std::optional<QString> line = units::crontabLine(Frequency::Daily, program);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->startsWith(QStringLiteral("@daily '")));
    const ToolRun r = runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cronCommand(*line)});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("ran /S\n"));
    // A start at logon has no crontab line, and a path with a line break would split the line in
    // two.
    EXPECT_EQ(units::crontabLine(Frequency::AtLogon, program), std::nullopt);
    EXPECT_EQ(units::crontabLine(Frequency::Hourly, QStringLiteral("/a\nb")), std::nullopt);
}

// The user manager as the schedule drives it: test::FakeServiceManager
// keeps every systemctl call and makes the one named fail.
class ScheduleTest : public ::testing::Test {
protected:
    // The order of these members matters: schedule is built from t and manager, and destination
    // from dir.
    test::TestContext t;
    test::TestDir dir;
    test::FakeServiceManager manager;
    Schedule schedule{t.ctx, manager};
    QString destination = dir.folder(QStringLiteral("Backup"));

    QString unit(const QString& name) const { return units::unitFolder(t.ctx.folders) + QLatin1Char('/') + name; }
    bool there(const QString& name) const { return QFile::exists(unit(name)); }
    bool logonEntry() { return Autostart(t.ctx).entryExists(t.ctx.folders.programName()).value; }
    ScheduleOutcome choose(Frequency f, bool whenAppears = false)
    {
        // Forgets the earlier calls, so each test sees just those of its latest choice.
        manager.clearCalls();
        return schedule.choose({f, whenAppears, destination});
    }
};

TEST_F(ScheduleTest, ATimerReplacesTheLogonEntryAndTheOtherWayRound)
{
    // The choices below build on each other, as each one has to clear away what the one before it
    // set up.
    ASSERT_FALSE(choose(Frequency::AtLogon).failure);
    EXPECT_TRUE(logonEntry());
    EXPECT_EQ(schedule.frequency(), Frequency::AtLogon);
    EXPECT_TRUE(manager.calls().isEmpty()); // the logon entry needs no manager

    ASSERT_FALSE(choose(Frequency::Daily).failure);
    EXPECT_FALSE(logonEntry());
    EXPECT_TRUE(there(units::kService) && there(units::kTimer));
    // The reload comes first, because the manager has to read the new files before it can enable
    // the timer.
    EXPECT_EQ(manager.calls(),
              QStringList({QStringLiteral("daemon-reload"), QStringLiteral("enable --now harbex-backup.timer")}));
    EXPECT_EQ(schedule.frequency(), Frequency::Daily);
    EXPECT_EQ(schedule.periodHours(), 24);

    ASSERT_FALSE(choose(Frequency::Hourly).failure);
    EXPECT_EQ(schedule.frequency(), Frequency::Hourly);
    EXPECT_EQ(schedule.periodHours(), 1);

    ASSERT_FALSE(choose(Frequency::AtLogon).failure);
    EXPECT_TRUE(logonEntry());
    EXPECT_FALSE(there(units::kService) || there(units::kTimer));
    // The reverse order when leaving: the timer is stopped and disabled first, and the reload then
    // lets the manager forget the removed files.
    EXPECT_EQ(manager.calls(),
              QStringList({QStringLiteral("disable --now harbex-backup.timer"), QStringLiteral("daemon-reload")}));

    ASSERT_FALSE(choose(Frequency::Off).failure);
    EXPECT_FALSE(logonEntry());
    EXPECT_FALSE(schedule.isOn());
}

TEST_F(ScheduleTest, TheDestinationsArrivalAddsThePathUnitAndItGoesWhenSwitchedOff)
{
    ASSERT_FALSE(choose(Frequency::Weekly, true).failure);
    EXPECT_TRUE(there(units::kPath) && there(units::kAppearedService));
    EXPECT_TRUE(schedule.backsUpWhenDestinationAppears());
    EXPECT_TRUE(manager.calls().contains(QStringLiteral("enable --now harbex-backup.path")));
    QFile path(unit(units::kPath));
    ASSERT_TRUE(path.open(QIODevice::ReadOnly));
    // The unit doubles '%' in a path, so this comparison relies on a test folder without one in
    // its path.
    EXPECT_TRUE(path.readAll().contains("PathExists=" + pathToBytes(destination) + "\n"));

    // The frequency stays the same and just the flag changes, so the path units have to go while
    // the timer remains.
    ASSERT_FALSE(choose(Frequency::Weekly, false).failure);
    EXPECT_FALSE(there(units::kPath) || there(units::kAppearedService));
    // The service is named along with the path unit, since RemainAfterExit can keep it active
    // after its program has ended.
    EXPECT_TRUE(
        manager.calls().contains(QStringLiteral("disable --now harbex-backup.path harbex-backup-appeared.service")));
    EXPECT_TRUE(there(units::kTimer));
}

TEST_F(ScheduleTest, WithoutAUserManagerTheChoiceSaysSoAndOffersTheCrontabLine)
{
    // Sets up a working logon entry first, so that the test can see whether the next choice leaves
    // it alone.
    ASSERT_FALSE(choose(Frequency::AtLogon).failure);
    manager.there = false;
    const ScheduleOutcome out = choose(Frequency::Daily);
    // A missing manager is reported by its own flag and not as a failure, so a caller has to look
    // at both.
    EXPECT_TRUE(out.noServiceManager);
    EXPECT_FALSE(out.failure);
    EXPECT_EQ(out.crontabLine, QStringLiteral("@daily '/usr/bin/harbex' /S"));
    EXPECT_TRUE(out.message.contains(QStringLiteral("every day")));
    EXPECT_TRUE(manager.calls().isEmpty());
    EXPECT_FALSE(there(units::kTimer));
    // Backups at logon go on until the line is in place, and the line's /S
    // finds a schedule on.
    EXPECT_TRUE(logonEntry());
    // There is no timer file and the logon entry still exists, so this answer cannot come from
    // those two alone: the choice itself is remembered.
    EXPECT_EQ(schedule.frequency(), Frequency::Daily);
    EXPECT_TRUE(schedule.isOn());
}

TEST_F(ScheduleTest, AFailedStepLeavesNoUnitBehind)
{
    // Enabling comes after the unit files are written, so this fault leaves files on disk that
    // have to be taken back.
    manager.failing = QStringLiteral("enable --now harbex-backup.timer");
    const ScheduleOutcome out = choose(Frequency::Daily, true);
    ASSERT_TRUE(out.failure);
    EXPECT_TRUE(errorBoxText(out.failure).contains(QStringLiteral("refused")));
    // All four are checked, because the choice also asked for the path units.
    for (const QString& name : {units::kService, units::kTimer, units::kPath, units::kAppearedService})
        EXPECT_FALSE(there(name)) << name.toStdString();
    // The clean-up has to end with a reload, or the manager would still know units whose files are
    // gone.
    EXPECT_EQ(manager.calls().last(), QStringLiteral("daemon-reload"));
    EXPECT_EQ(schedule.frequency(), Frequency::Off);
}

TEST_F(ScheduleTest, AProgramPathTheManagerCannotRunIsRefused)
{
    // Set after schedule was built, so the program's path has to be read at the time of the
    // choice. The quote in it is one that execWord refuses.
    t.ctx.folders.programPath = QStringLiteral("/opt/a\"b/harbex");
    const ScheduleOutcome out = choose(Frequency::Daily);
    ASSERT_TRUE(out.failure);
    EXPECT_FALSE(there(units::kTimer));
}

} // namespace
} // namespace harbex
