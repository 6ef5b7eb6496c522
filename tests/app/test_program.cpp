// The real program, run as a user would run it: in a temporary HOME, without
// a display.

#include "ProgramRun.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/BuildInfo.h"
#include "core/system/Autostart.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

mode_t statMode(const QString& path)
{
    struct stat st {};
    ::stat(pathToBytes(path).constData(), &st);
    return st.st_mode & 07777;
}

using test::headlessEnvironment;
using test::ProcessRun;
using test::runProgram;
using test::TempHome;
using test::TestDir;

class ProgramTest : public ::testing::Test {
protected:
    TempHome home;
    TestDir src;

    QProcessEnvironment environment() const { return headlessEnvironment(home); }

    ProcessRun run(const QString& program, const QStringList& arguments)
    {
        return runProgram(program, arguments, environment());
    }
    ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        return runProgram(program, arguments, env);
    }
    ProcessRun harbex(const QStringList& arguments) { return run(QStringLiteral(HARBEX_EXECUTABLE), arguments); }

    QString settingsFile() const
    {
        return home.path() + QStringLiteral("/.config/") + QString::fromUtf8(BuildInfo::companyName)
            + QStringLiteral("/harbex.conf");
    }
    QString store() const { return home.path() + QStringLiteral("/Backup"); }
    QString defaultList() const { return home.path() + QStringLiteral("/.local/share/Harbex/FilesList.hxl"); }
    QString log() const { return home.path() + QStringLiteral("/.local/share/Harbex/logs/harbex.log"); }
    void writeList(const QString& path, const QString& destination, const QStringList& items)
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(destination) + "\r\nBackages: 3\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        src.file(path, bytes);
    }
};

TEST_F(ProgramTest, AuthorIsPrintedAndAFirstStartStoresEnglish)
{
    const ProcessRun r = harbex({QStringLiteral("/Author")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("Author name is '" + QByteArray(BuildInfo::authorName) + "'")) << r.err.constData();
    // The language question was answered with its default, No.
    EXPECT_TRUE(r.err.contains("Do you want to change it to Arabic?"));
    QSettings settings(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Arabic")).toString(), QStringLiteral("0"));
    const ProcessRun again = harbex({QStringLiteral("/author")});
    EXPECT_FALSE(again.err.contains("Do you want to change it to Arabic?")); // asked once
}

TEST_F(ProgramTest, MissingListAfterBackupSwitchIsError4008)
{
    const ProcessRun r = harbex({QStringLiteral("/B"), QStringLiteral("/no/such.hxl")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Error 4008 in line 150\nPath not found\nin procedure Main of Module MHarbex"))
        << r.err.constData();
}

// "/B" followed by an empty path names nothing to back up: a command-line
// error, not a run of the default list.
TEST_F(ProgramTest, BackupOfAnEmptyPathIsACommandLineError)
{
    for (const QString& empty : {QString(), QStringLiteral("\"\"")}) {
        const ProcessRun r = harbex({QStringLiteral("/B"), empty});
        EXPECT_EQ(r.status, 2) << r.out.constData();
        EXPECT_TRUE(r.err.contains("The path after /B is empty")) << r.err.constData();
        EXPECT_FALSE(r.out.contains("Done"));
    }
}

TEST_F(ProgramTest, InteractiveStartWithoutADisplayEndsWithAHint)
{
    const ProcessRun r = harbex({});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("use a switch such as /B"));
}

TEST_F(ProgramTest, HelpAndVersion)
{
    const ProcessRun help = harbex({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("/Backup"));
    const ProcessRun version = harbex({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "harbex " + QByteArray(BuildInfo::fullVersion) + "\n");
}

// The restore view is a window: without a display it cannot be shown.
TEST_F(ProgramTest, RestoreViewWithoutADisplayEndsWithAHint)
{
    const ProcessRun r = harbex({QStringLiteral("/Restore"), src.path("a.doc")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("no display to show the restore view on")) << r.err.constData();
}

TEST_F(ProgramTest, BackupOfAListReportsOnStandardOutput)
{
    QDir().mkpath(store());
    const QString file = src.file("docs/report.doc", "data", makeDate(2024, 5, 1, 10, 0, 0));
    writeList(src.path("work.hxl"), store(), {file, src.path("gone.doc")});
    const ProcessRun r = harbex({QStringLiteral("/backup"), src.path("work.hxl")});
    EXPECT_EQ(r.status, 1); // one item is missing
    EXPECT_TRUE(r.out.contains("Backing: " + pathToBytes(file) + "\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("\tDone.\n"));
    EXPECT_EQ(src.read(store() + QStringLiteral("/report«0001».doc")), "data");

    writeList(src.path("work.hxl"), store(), {file});
    const ProcessRun again = harbex({QStringLiteral("/B"), src.path("work.hxl")});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains("No change since last backup for the path:\n" + pathToBytes(file) + "\n"));
}

// The list's exclusions and cache folders, through the real program: a pipe
// named CACHEDIR.TAG holds nothing up, a tagged folder stays out, and the
// report (on standard output and in the log) says what was left out.
TEST_F(ProgramTest, ExclusionsAndCacheFoldersLeaveEntriesOut)
{
    QDir().mkpath(store());
    const QDateTime past = makeDate(2024, 5, 1, 10, 0, 0);
    src.file("Site/index.html", "page", past);
    src.file("Site/draft.tmp", "scratch", past);
    src.file("Site/node_modules/lib.js", "lib", past);
    src.file("Site/.cache/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n", past);
    src.file("Site/.cache/blob", "blob", past);
    src.file("Site/pipe/data.txt", "data", past);
    ASSERT_EQ(::mkfifo(pathToBytes(src.path("Site/pipe/CACHEDIR.TAG")).constData(), 0600), 0);
    for (const char* folder : {"Site/node_modules", "Site/.cache", "Site/pipe", "Site"})
        src.touch(QString::fromUtf8(folder), past);
    src.file("work.hxl", "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\nExclude: *.tmp\r\n"
                             "Exclude: node_modules/\r\n" + pathToBytes(src.path("Site")) + "/\r\n");
    const ProcessRun r = harbex({QStringLiteral("/B"), src.path("work.hxl")});
    EXPECT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
    const QByteArray leftOut = "\tEntries left out by the list's exclusions: 2; cache folders left out: 1.\n";
    EXPECT_TRUE(r.out.contains(leftOut)) << r.out.constData();
    EXPECT_TRUE(src.read(log()).contains(leftOut));
    QStringList stored;
    const QString copy = store() + QStringLiteral("/Site«0001»");
    QDirIterator it(copy, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        stored.append(it.next().mid(copy.size() + 1));
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"index.html", "pipe", "pipe/data.txt"}));
}

// A run without a window that fails says so at its end, and keeps its
// report in the run log; without a display the notice goes to standard
// error. The next run moves the log one age up.
TEST_F(ProgramTest, FailedRunTellsWhereItsReportIs)
{
    QDir().mkpath(store());
    const QString file = src.file("docs/report.doc", "data");
    writeList(src.path("work.hxl"), store(), {file, src.path("gone.doc")});
    const ProcessRun failed = harbex({QStringLiteral("/B"), src.path("work.hxl")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.contains(pathToBytes(QStringLiteral("The backup of %1 did not go through\n"
                                                               "Some items or files failed.\n"
                                                               "The report of the run is in %2\n")
                                                    .arg(src.path("work.hxl"), log()))))
        << failed.err.constData();
    const QByteArray report = src.read(log());
    EXPECT_TRUE(report.startsWith("Harbex " + QByteArray(BuildInfo::fullVersion) + ", started ")) << report.constData();
    EXPECT_TRUE(report.contains(": harbex /B " + pathToBytes(src.path("work.hxl")) + "\n")) << report.constData();
    // Every report line of the run, as standard output had them.
    for (const QByteArray& line : failed.out.split('\n'))
        EXPECT_TRUE(report.contains(line + "\n")) << line.constData();
    EXPECT_TRUE(report.contains(pathToBytes(src.path("gone.doc"))));
    EXPECT_TRUE(report.endsWith("Ended with exit status 1\n")) << report.constData();

    writeList(src.path("work.hxl"), store(), {file});
    const ProcessRun fine = harbex({QStringLiteral("/B"), src.path("work.hxl")});
    EXPECT_EQ(fine.status, 0);
    EXPECT_FALSE(fine.err.contains("did not go through")) << fine.err.constData();
    EXPECT_TRUE(src.read(log()).endsWith("Ended with exit status 0\n"));
    EXPECT_EQ(src.read(log() + QStringLiteral(".1")), report);
}

// A run without a display builds no window, but speaks the edition chosen:
// its report, the run log and the notice of a failure are in Arabic.
TEST_F(ProgramTest, RunWithoutADisplaySpeaksTheArabicEdition)
{
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("Arabic"), QStringLiteral("1"));
    QTranslator arabic;
    ASSERT_TRUE(arabic.load(QStringLiteral("harbex_ar.qm"),
                            AppFolders::shareDirOf(QStringLiteral(HARBEX_EXECUTABLE)) + QStringLiteral("/translations")));
    const auto inArabic = [&](const char* context, const char* text) {
        const QString translated = arabic.translate(context, text);
        EXPECT_FALSE(translated.isEmpty()) << text;
        return translated.toUtf8();
    };
    QDir().mkpath(store());
    writeList(src.path("work.hxl"), store(), {src.path("gone.doc")});
    const ProcessRun r = harbex({QStringLiteral("/B"), src.path("work.hxl")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(inArabic("RunNotice", "Some items or files failed."))) << r.err.constData();
    EXPECT_TRUE(src.read(log()).endsWith(
        QString::fromUtf8(inArabic("Program", "Ended with exit status %1")).arg(1).toUtf8() + "\n"))
        << src.read(log()).constData();
}

// A list that cannot be used: nothing is backed up, and the error box is in
// the report too.
TEST_F(ProgramTest, UnusableListIsNotedWithItsErrorBox)
{
    const ProcessRun r = harbex({QStringLiteral("/B"), src.path("missing.hxl")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("The backup of " + pathToBytes(src.path("missing.hxl"))
                               + " did not go through\nThe command line or the list could not be used.\n"))
        << r.err.constData();
    const QByteArray report = src.read(log());
    EXPECT_TRUE(report.contains("Error 4008 in line 150\nPath not found\n")) << report.constData();
    EXPECT_TRUE(report.endsWith("Ended with exit status 2\n"));
}

TEST_F(ProgramTest, RunsThatDoNothingKeepNoLog)
{
    EXPECT_EQ(harbex({QStringLiteral("/S")}).status, 0); // backup at logon is off
    EXPECT_EQ(harbex({QStringLiteral("/Author")}).status, 0);
    EXPECT_EQ(harbex({}).status, 2); // no display for the main window
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(log()).path()));
}

TEST_F(ProgramTest, BackupOfOneFolderToTheDefaultDestination)
{
    src.file("Project/src/main.cpp", "int main(){}");
    const ProcessRun r = harbex({QStringLiteral("/B"), src.path("Project")});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(src.read(store() + QStringLiteral("/Project«0001»/src/main.cpp")), "int main(){}");
}

TEST_F(ProgramTest, StartupSwitchDoesNothingWhileAutostartIsOff)
{
    const QString file = src.file("a.txt", "a");
    QDir().mkpath(QFileInfo(defaultList()).path());
    writeList(defaultList(), store(), {file});
    const ProcessRun r = harbex({QStringLiteral("/S")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/a«0001».txt")));
}

TEST_F(ProgramTest, AutostartEntryRunsTheDefaultBackup)
{
    const QString file = src.file("notes.txt", "n");
    QDir().mkpath(QFileInfo(defaultList()).path());
    writeList(defaultList(), store(), {file});
    QDir().mkpath(store());

    // Switch the entry on the way the program does, then run its command.
    test::TestContext t;
    t.ctx.folders = AppFolders::fromEnvironment(environment(), QStringLiteral(HARBEX_EXECUTABLE));
    Autostart(t.ctx).setEnabled(true, t.ctx.folders.defaultList());
    ASSERT_TRUE(Autostart(t.ctx).isEnabled());
    const FsResult<QString> command = readAutostartCommand(t.fs, t.ctx.folders, QStringLiteral("harbex"));
    ASSERT_TRUE(command.ok());
    const std::optional<QStringList> words = execArguments(command.value);
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(words->size(), 2);
    EXPECT_EQ(words->at(0), QStringLiteral(HARBEX_EXECUTABLE));
    EXPECT_EQ(words->at(1), QStringLiteral("/S"));

    // A start delay changed in the settings since the entry was written.
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("AutostartDelay"), QStringLiteral("75"));
    }
    const ProcessRun r = run(words->at(0), words->mid(1));
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(src.read(store() + QStringLiteral("/notes«0001».txt")), "n");
    // The entry asks for it from the next logon on, and still runs the same command.
    const QByteArray entry = src.read(autostartEntryPath(t.ctx.folders, QStringLiteral("harbex")));
    EXPECT_EQ(desktopEntryDelay(entry), 75) << entry.constData();
    EXPECT_EQ(desktopEntryExec(entry), command.value);
}

// "/D" cleans exactly the folders the environment names, here every one of
// them a folder of the test's own: never the machine's temporary folders.
// Everything the test makes has just arrived (its status changed a moment
// ago, whatever its date says), so all of it stays as in use.
TEST_F(ProgramTest, DeleteTempCleansOnlyTheFoldersTheEnvironmentNames)
{
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3 * 60 * 60);
    const QString tmp = src.folder("tmp");
    const QString varTmp = src.folder("vartmp");
    const QString cache = src.folder("cache"); // without a thumbnails folder
    src.file("tmp/download.iso", "iso", old);
    src.file("tmp/VBE1.TMP", "vb", old);
    src.file("tmp/build/main.o", "o", old);
    src.touch("tmp/build", old);
    src.file("vartmp/old.log", "log", old);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("HARBEX_VAR_TMP"), varTmp);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    // Qt makes its runtime folder in the temporary folder when none is set;
    // it would show up in the report.
    const QString runtime = home.path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char* name : {"TMPDIR", "HARBEX_VAR_TMP", "XDG_CACHE_HOME"})
        ASSERT_TRUE(env.value(QString::fromLatin1(name)).startsWith(src.path() + QStringLiteral("/"))) << name;

    const QByteArray inUse = "   : in use - \n";
    QByteArray expected = "Deleting: " + pathToBytes(tmp) + "/download.iso - \n" + inUse
        + "Keeping: " + pathToBytes(tmp) + "/build - in use\n";
    if (::geteuid() == 0)
        expected +=
            "Passed over: " + pathToBytes(varTmp) + " - shared by every user; left alone when Harbex runs as root\n";
    else
        expected += "Deleting: " + pathToBytes(varTmp) + "/old.log - \n" + inUse;
    expected += "Passed over: " + pathToBytes(cache) + "/thumbnails - does not exist\n";
    expected += "Done\n"; // the closing line of a run that went through

    for (const QStringList& args : {QStringList{QStringLiteral("/D")}, QStringList{"/Dele", "Temp"}}) {
        const ProcessRun r = run(QStringLiteral(HARBEX_EXECUTABLE), args, env);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.out, expected) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.contains("Error ")) << r.err.constData();
    }
    EXPECT_EQ(src.names("tmp"), (QStringList{"VBE1.TMP", "build", "download.iso"}));
    EXPECT_EQ(src.read("tmp/build/main.o"), "o");
    EXPECT_EQ(src.names("vartmp"), QStringList{"old.log"});
    EXPECT_FALSE(src.exists("cache/thumbnails"));
}

// A run killed in the middle of a large folder copy leaves every older copy
// whole; the next run clears what it left and completes.
TEST_F(ProgramTest, KilledInTheMiddleOfAFolderCopyKeepsTheStore)
{
    QDir().mkpath(store());
    const QByteArray block(4096, 'o');
    const QDateTime created = makeDate(2024, 1, 1, 8, 0, 0);
    for (int d = 0; d < 50; ++d) {
        for (int f = 0; f < 100; ++f)
            src.file(QStringLiteral("Big/d%1/f%2.bin").arg(d).arg(f), block, created);
        src.touch(QStringLiteral("Big/d%1").arg(d), created);
    }
    src.touch("Big", created);
    const QString item = src.path("Big") + QStringLiteral("/");
    writeList(src.path("big.hxl"), store(), {item});
    ASSERT_EQ(harbex({QStringLiteral("/B"), src.path("big.hxl")}).status, 0);
    const QByteArray oldComment = src.read(store() + QStringLiteral("/Big«0001».hxc"));

    src.file("Big/d0/f0.bin", "changed", makeDate(2024, 2, 1, 8, 0, 0));
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(HARBEX_EXECUTABLE), {QStringLiteral("/B"), src.path("big.hxl")});
    ASSERT_TRUE(p.waitForStarted());
    // Nothing reads the program's report while it runs, so once the pipe is
    // full (long before 5,000 report lines) it waits in the middle of the
    // copy, and is stopped there.
    // It is stopped once the first files of the new copy are on disk.
    const QDir storeDir(store());
    auto copyStarted = [&] {
        const QStringList temp = storeDir.entryList({QStringLiteral(".harbex-new-*")}, QDir::Dirs | QDir::Hidden);
        return !temp.isEmpty()
            && QDirIterator(storeDir.filePath(temp.front()), QDir::Files, QDirIterator::Subdirectories).hasNext();
    };
    QElapsedTimer waited;
    waited.start();
    while (!copyStarted() && waited.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_EQ(p.state(), QProcess::Running) << "the copy ended before it could be stopped";
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();

    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/Big«0002»")));
    EXPECT_EQ(src.read(store() + QStringLiteral("/Big«0001».hxc")), oldComment);
    EXPECT_EQ(src.read(store() + QStringLiteral("/Big«0001»/d0/f0.bin")), block);
    EXPECT_EQ(src.read(store() + QStringLiteral("/Big«0001»/d49/f99.bin")), block);

    ASSERT_EQ(harbex({QStringLiteral("/B"), src.path("big.hxl")}).status, 0);
    EXPECT_EQ(src.read(store() + QStringLiteral("/Big«0001»/d0/f0.bin")), "changed");
    EXPECT_EQ(src.read(store() + QStringLiteral("/Big«0002»/d0/f0.bin")), block);
    EXPECT_EQ(QDir(store()).entryList({QStringLiteral(".harbex-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral(".harbex-lock")}); // the runs' lock file, and no leftover
}

// A signal to stop during a large folder copy (Ctrl-C, a shutdown, a closed
// terminal): the run stops at once, its temporary copy goes, and it ends
// with status 1. Its report is read as it goes, so nothing holds it up.
struct StopSignalCase {
    const char* name;
    int signal;
};

class StopSignalDuringARun : public ProgramTest, public ::testing::WithParamInterface<StopSignalCase> {};

TEST_P(StopSignalDuringARun, LeavesNoTemporaryCopyAndEndsWithStatusOne)
{
    QDir().mkpath(store());
    for (int d = 0; d < 30; ++d) {
        for (int f = 0; f < 100; ++f)
            src.file(QStringLiteral("Big/d%1/f%2.bin").arg(d).arg(f), QByteArray(4096, 'o'));
    }
    writeList(src.path("big.hxl"), store(), {src.path("Big") + QStringLiteral("/")});
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(HARBEX_EXECUTABLE), {QStringLiteral("/B"), src.path("big.hxl")});
    ASSERT_TRUE(p.waitForStarted());
    const QDir storeDir(store());
    auto copyStarted = [&] {
        const QStringList temp = storeDir.entryList({QStringLiteral(".harbex-new-*")}, QDir::Dirs | QDir::Hidden);
        return !temp.isEmpty()
            && QDirIterator(storeDir.filePath(temp.front()), QDir::Files, QDirIterator::Subdirectories).hasNext();
    };
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!copyStarted() && p.state() == QProcess::Running && waited.elapsed() < 60000) {
        p.waitForReadyRead(5);
        out += p.readAllStandardOutput();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << "the copy ended before it could be stopped";
    ASSERT_TRUE(copyStarted());
    ::kill(pid_t(p.processId()), GetParam().signal);
    while (p.state() == QProcess::Running && waited.elapsed() < 120000) {
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
    }
    ASSERT_EQ(p.state(), QProcess::NotRunning) << "the run did not stop";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by the signal itself, not by the program";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(storeDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".harbex-lock")}); // no copy, no temporary copy
    out += p.readAllStandardOutput();
    EXPECT_FALSE(out.contains("\tDone."));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalDuringARun,
                         ::testing::Values(StopSignalCase{"SIGINT", SIGINT}, StopSignalCase{"SIGTERM", SIGTERM},
                                           StopSignalCase{"SIGHUP", SIGHUP}),
                         test::CaseName());

// Two runs of one list on one destination at the same time: the second waits
// for the first, then finds nothing changed. Every generation is stored once
// and none is lost.
TEST_F(ProgramTest, TwoRunsAtOnceTakeTurns)
{
    QDir().mkpath(store());
    auto generation = [&](int g) {
        const QDateTime when = makeDate(2024, 1, g, 8, 0, 0);
        for (int f = 0; f < 1500; ++f)
            src.file(QStringLiteral("Big/f%1.txt").arg(f), g == 1 || f == 0 ? "gen" + QByteArray::number(g) : "gen1",
                     g == 1 || f == 0 ? when : makeDate(2024, 1, 1, 8, 0, 0));
        src.touch("Big", when);
        src.file("a.txt", "gen" + QByteArray::number(g), when);
    };
    const QStringList items{src.path("Big") + QStringLiteral("/"), src.path("a.txt")};
    writeList(src.path("two.hxl"), store(), items);
    for (int g = 1; g <= 2; ++g) {
        generation(g);
        ASSERT_EQ(harbex({QStringLiteral("/B"), src.path("two.hxl")}).status, 0);
    }
    generation(3);

    // The first run is stopped (SIGSTOP) in the middle of its copy, holding
    // the destination, until the second one has said that it waits.
    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(QStringLiteral(HARBEX_EXECUTABLE), {QStringLiteral("/B"), src.path("two.hxl")});
    ASSERT_TRUE(first.waitForStarted());
    const QDir storeDir(store());
    QElapsedTimer waited;
    waited.start();
    while (storeDir.entryList({QStringLiteral(".harbex-new-*")}, QDir::AllEntries | QDir::Hidden).isEmpty()
           && waited.elapsed() < 60000)
        first.waitForFinished(20);
    ASSERT_EQ(first.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(HARBEX_EXECUTABLE), {QStringLiteral("/B"), src.path("two.hxl")});
    QByteArray secondOut;
    waited.restart();
    while (!secondOut.contains("waiting for it to end") && waited.elapsed() < 60000) {
        second.waitForReadyRead(1000);
        secondOut += second.readAllStandardOutput();
    }
    EXPECT_TRUE(
        secondOut.contains("Another backup run, restore or deletion is using this destination; waiting for it to end: "
                           + pathToBytes(store())))
        << secondOut.constData() << second.readAllStandardError().constData();
    ASSERT_EQ(second.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);

    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(second.waitForFinished(120000));
    secondOut += second.readAllStandardOutput();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(secondOut.count("No change since last backup for the path:"), 2) << secondOut.constData();

    for (int n = 1; n <= 3; ++n) {
        const QByteArray expected = "gen" + QByteArray::number(4 - n);
        EXPECT_EQ(src.read(store() + QStringLiteral("/Big«000%1»/f0.txt").arg(n)), expected);
        EXPECT_EQ(src.read(store() + QStringLiteral("/a«000%1».txt").arg(n)), expected);
    }
    EXPECT_EQ(storeDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              13); // 6 copies, 6 comments, the lock
}

// Unattended and without a display: no pauses, every failure on standard
// output as well, and a closing line that says what failed.
TEST_F(ProgramTest, UnattendedReportTellsEveryFailureAndEndsWithItsCount)
{
    QDir().mkpath(store());
    QStringList items;
    for (int i = 0; i < 20; ++i)
        items.append(src.path(QStringLiteral("gone%1.txt").arg(i)));
    const QString file = src.file("there.txt", "t", makeDate(2024, 5, 1, 10, 0, 0));
    items.append(file);
    writeList(src.path("many.hxl"), store(), items);
    const ProcessRun r = harbex({QStringLiteral("/B"), src.path("many.hxl")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.count("تأكد من توفر المجلد التالي\n"), 20);
    EXPECT_TRUE(r.out.contains("\tDone.\n"));
    EXPECT_TRUE(r.out.endsWith("Not everything was backed up: 20 items and 0 files failed\n")) << r.out.constData();

    // A failure shown in a message box is in the report too: a comment file
    // that is a pipe, which the run reads without waiting.
    const QString comment = store() + QStringLiteral("/there«0001».txt.hxc");
    QFile::remove(comment);
    ASSERT_EQ(::mkfifo(pathToBytes(comment).constData(), 0600), 0);
    writeList(src.path("one.hxl"), store(), {file});
    const ProcessRun failed = harbex({QStringLiteral("/B"), src.path("one.hxl")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.contains("Not a regular file")) << failed.err.constData();
    EXPECT_TRUE(failed.out.contains("\tError 1010 in line 10 - Not a regular file")) << failed.out.constData();

    QFile::remove(comment);
    const ProcessRun clean = harbex({QStringLiteral("/B"), src.path("one.hxl")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_TRUE(clean.out.endsWith("\tDone.\nDone\n")) << clean.out.constData();
}

// A file that the user running the backup cannot read (the program runs as
// nobody, the file is root's alone), over five runs with another file
// changing each time, then a run with nothing changed: one new generation
// per change, every older one intact, status 1 at every run with the file
// named, and the item's real date in every comment.
TEST_F(ProgramTest, UnreadableFileOverFiveRunsCostsNoHistory)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    ASSERT_FALSE(setpriv.isEmpty()) << "setpriv is missing: install the Debian package util-linux";
    QDir().mkpath(store());
    const QString keep = src.file("Docs/keep.txt", "v0", makeDate(2024, 3, 1));
    writeList(src.path("docs.hxl"), store(), {src.path("Docs") + QStringLiteral("/")});
    // Everything is nobody's but the unreadable file, and the folders on the
    // way are open to nobody.
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path(), src.path()}),
              0);
    for (QString folder = src.path(); folder.size() > 1; folder = QFileInfo(folder).path())
        ::chmod(pathToBytes(folder).constData(), statMode(folder) | 0755);
    const QString secret = src.file("Docs/secret.txt", "root's alone", makeDate(2024, 3, 1));
    ::chmod(pathToBytes(secret).constData(), 0600);
    auto runAsNobody = [&] {
        return runProgram(setpriv,
                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral(HARBEX_EXECUTABLE), QStringLiteral("/B"),
                           src.path("docs.hxl")},
                          environment());
    };
    const QByteArray failedLine = "\tFailed: " + pathToBytes(secret) + " - " + ::strerror(EACCES) + "\n";
    auto copyOf = [&](int n) { return store() + QStringLiteral("/Docs«00%1»").arg(n, 2, 10, QLatin1Char('0')); };
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE("run " + std::to_string(g));
        src.file(keep, "v" + QByteArray::number(g), makeDate(2024, 3, 1 + g));
        src.touch("Docs", makeDate(2024, 3, 1 + g));
        const ProcessRun r = runAsNobody();
        EXPECT_EQ(r.status, 1) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(r.out.contains(failedLine)) << r.out.constData();
        EXPECT_FALSE(src.exists(copyOf(qMin(g, 3) + 1)));
        for (int n = 1; n <= qMin(g, 3); ++n) {
            EXPECT_EQ(src.read(copyOf(n) + "/keep.txt"), "v" + QByteArray::number(g - n + 1));
            EXPECT_FALSE(src.exists(copyOf(n) + "/secret.txt"));
            EXPECT_TRUE(src.read(copyOf(n) + ".hxc")
                            .startsWith("Backed Files Date Last Modified:0" + QByteArray::number(g - n + 2)
                                        + "/03/2024-00:00:00+"))
                << src.read(copyOf(n) + ".hxc").constData();
        }
    }
    const ProcessRun unchanged = runAsNobody();
    EXPECT_EQ(unchanged.status, 1);
    EXPECT_TRUE(unchanged.out.contains("No change since last backup for the path:")) << unchanged.out.constData();
    EXPECT_TRUE(unchanged.out.contains(failedLine));
    EXPECT_EQ(src.read(copyOf(1) + "/keep.txt"), "v5");
    EXPECT_FALSE(src.exists(copyOf(4)));
}

} // namespace
} // namespace harbex
