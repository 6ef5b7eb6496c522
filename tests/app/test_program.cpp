// The real program, run as a user would run it: in a temporary HOME, without
// a display.

#include "TestContext.h"
#include "TestDir.h"

#include "core/BuildInfo.h"
#include "core/system/Autostart.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace harbex {
namespace {

using test::TempHome;
using test::TestDir;

struct ProcessRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class ProgramTest : public ::testing::Test {
protected:
    TempHome home;
    TestDir src;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        return env;
    }

    ProcessRun run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(120000)) << "the program did not end";
        ProcessRun r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    ProcessRun harbex(const QStringList& arguments) { return run(QStringLiteral(HARBEX_EXECUTABLE), arguments); }

    QString settingsFile() const
    {
        return home.path() + QStringLiteral("/.config/") + QString::fromUtf8(BuildInfo::companyName)
            + QStringLiteral("/harbex.conf");
    }
    QString store() const { return home.path() + QStringLiteral("/Backup"); }
    QString defaultList() const { return home.path() + QStringLiteral("/.local/share/Harbex/FilesList.hxl"); }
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

TEST_F(ProgramTest, FunctionsNotBuiltYetSaySo)
{
    for (const QStringList& args : {QStringList{QStringLiteral("/D")}, QStringList{QStringLiteral("/R")}}) {
        const ProcessRun r = harbex(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("is not available yet")) << r.err.constData();
    }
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

    const ProcessRun r = run(words->at(0), words->mid(1));
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(src.read(store() + QStringLiteral("/notes«0001».txt")), "n");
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
    const QDir storeDir(store());
    QElapsedTimer waited;
    waited.start();
    while (storeDir.entryList({QStringLiteral(".harbex-new-*")}, QDir::AllEntries | QDir::Hidden).isEmpty()
           && waited.elapsed() < 60000)
        QThread::msleep(20);
    QThread::msleep(300);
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

} // namespace
} // namespace harbex
