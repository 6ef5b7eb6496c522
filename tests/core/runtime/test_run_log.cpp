#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/runtime/RunLog.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace harbex {
namespace {

class RunLogTest : public ::testing::Test {
protected:
    test::TestContext t;

    QString log(int age = 0) const { return runLogPath(t.ctx.folders, age); }
    QByteArray read(int age = 0) const
    {
        QFile f(log(age));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // One run: its log started and a line written into it.
    void runWith(const QByteArray& line)
    {
        FsError failure;
        std::unique_ptr<RunLog> runLog = RunLog::start(t.fs, t.ctx.folders, &failure);
        ASSERT_TRUE(runLog) << failure.text.toStdString();
        runLog->writeLine(QString::fromUtf8(line));
    }
};

TEST_F(RunLogTest, LiesInTheLogsFolderOfTheDataFolder)
{
    EXPECT_EQ(log(), t.ctx.folders.dataDir + QStringLiteral("/logs/harbex.log"));
    EXPECT_EQ(log(3), t.ctx.folders.dataDir + QStringLiteral("/logs/harbex.log.3"));
}

// Every run starts a new harbex.log; the four runs before it stay, the
// oldest beyond them goes.
TEST_F(RunLogTest, RotationKeepsTheNewestRuns)
{
    ASSERT_FALSE(QFileInfo::exists(t.ctx.folders.dataDir)); // the folders are made on the way
    for (int run = 1; run <= 7; ++run) {
        runWith("run " + QByteArray::number(run));
        EXPECT_EQ(read(), "run " + QByteArray::number(run) + "\n");
    }
    EXPECT_EQ(read(1), "run 6\n");
    EXPECT_EQ(read(2), "run 5\n");
    EXPECT_EQ(read(3), "run 4\n");
    EXPECT_EQ(read(4), "run 3\n");
    EXPECT_FALSE(QFileInfo::exists(log(5)));
    const QStringList names = QDir(runLogFolder(t.ctx.folders)).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("harbex.log"), QStringLiteral("harbex.log.1"), QStringLiteral("harbex.log.2"),
                           QStringLiteral("harbex.log.3"), QStringLiteral("harbex.log.4")}));
}

TEST_F(RunLogTest, GapsInTheOlderLogsArePassedOver)
{
    runWith("first");
    runWith("second"); // harbex.log.1 = first
    ASSERT_TRUE(QFile::remove(log()));
    runWith("third");
    EXPECT_EQ(read(), "third\n");
    EXPECT_FALSE(QFileInfo::exists(log(1)));
    EXPECT_EQ(read(2), "first\n");
}

// A log that cannot be moved out of the way is never cut short for the new
// run: the run goes without a log.
TEST_F(RunLogTest, FailedRotationKeepsTheOlderLogs)
{
    runWith("before");
    t.fs.failWhen = [this](const char* op, const QString& path) {
        return qstrcmp(op, "rename") == 0 && path == log() ? FsError::fromErrno(EACCES) : FsError{};
    };
    FsError failure;
    EXPECT_EQ(RunLog::start(t.fs, t.ctx.folders, &failure), nullptr);
    EXPECT_EQ(failure.code, EACCES);
    EXPECT_EQ(read(), "before\n");
}

TEST_F(RunLogTest, AFolderThatCannotBeMadeIsReturned)
{
    t.fs.failWhen = [](const char* op, const QString&) {
        return qstrcmp(op, "makeFolder") == 0 ? FsError::fromErrno(EROFS) : FsError{};
    };
    FsError failure;
    EXPECT_EQ(RunLog::start(t.fs, t.ctx.folders, &failure), nullptr);
    EXPECT_EQ(failure.code, EROFS);
}

// Each line is in the file as soon as it is written (a run stopped hard
// keeps its report), with its bytes as they are; the file is the user's own.
TEST_F(RunLogTest, LinesReachTheFileAtOnceWithTheirBytes)
{
    FsError failure;
    std::unique_ptr<RunLog> runLog = RunLog::start(t.fs, t.ctx.folders, &failure);
    ASSERT_TRUE(runLog);
    runLog->writeLine(pathFromBytes("Backing: /home/me/\xff\xfe.txt"));
    EXPECT_EQ(read(), "Backing: /home/me/\xff\xfe.txt\n");
    runLog->writeLine(QStringLiteral("Error 4008 in line 150\r\nPath not found"));
    EXPECT_EQ(read(), "Backing: /home/me/\xff\xfe.txt\nError 4008 in line 150\nPath not found\n");
    struct stat st {};
    ASSERT_EQ(::stat(pathToBytes(log()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link put in the place of the log is moved aside as a link; nothing is
// written through it.
TEST_F(RunLogTest, NeverWritesThroughALink)
{
    test::TestDir elsewhere;
    const QString target = elsewhere.file("target.txt", "keep");
    runWith("before");
    ASSERT_TRUE(QFile::remove(log()));
    ASSERT_TRUE(QFile::link(target, log()));
    runWith("after");
    EXPECT_EQ(elsewhere.read("target.txt"), "keep");
    EXPECT_EQ(read(), "after\n");
    EXPECT_TRUE(QFileInfo(log(1)).isSymLink());
}

TEST_F(RunLogTest, ReportAndMessagesGoIntoTheLogAndOnward)
{
    FsError failure;
    std::unique_ptr<RunLog> runLog = RunLog::start(t.fs, t.ctx.folders, &failure);
    ASSERT_TRUE(runLog);
    LoggedReport report(t.progress, *runLog);
    LoggedDialogs dialogs(t.dialogs, *runLog);

    report.show({QStringLiteral("Backing"), QStringLiteral("/home/me/a.txt"), QString(), true});
    EXPECT_EQ(dialogs.message(MessageBoxRequest::yesNo(QStringLiteral("Go on?"), MsgAnswer::No)), MsgAnswer::No);
    report.appendLine(QStringLiteral("\tDone."));
    report.count({1, 2, 10, 20});
    report.finish(true);

    EXPECT_EQ(read(), "Backing: /home/me/a.txt - \nGo on?\n\tDone.\nDone\n"); // the closing line too
    EXPECT_EQ(t.progress.lines, (QStringList{QStringLiteral("Backing: /home/me/a.txt - "), QStringLiteral("\tDone.")}));
    EXPECT_EQ(t.progress.finishes, 1);
    EXPECT_EQ(t.progress.pauses, QList<bool>{true});
    ASSERT_EQ(t.progress.counts.size(), 1); // counts go on to the report, not into the log
    EXPECT_EQ(t.progress.counts[0].bytesTotal, 20);
    EXPECT_EQ(t.dialogs.texts(), QStringList{QStringLiteral("Go on?")});
}

// A run over many files keeps its log small: the first per-file lines, then
// one line with how many more there were; every other line stays, and the
// busy dialog's report gets every line.
TEST_F(RunLogTest, PerFileLinesStopAtTheCapTheOthersStay)
{
    FsError failure;
    std::unique_ptr<RunLog> runLog = RunLog::start(t.fs, t.ctx.folders, &failure);
    ASSERT_TRUE(runLog);
    LoggedReport report(t.progress, *runLog);
    LoggedDialogs dialogs(t.dialogs, *runLog);
    const int extra = 25;
    for (int i = 0; i < kRunLogStepLines + extra; ++i) {
        report.show({QStringLiteral("Backing:"), QStringLiteral("/f") + QString::number(i), QString(), true});
        if (i == kRunLogStepLines + 3) {
            report.appendLine(QStringLiteral("\tFailed: /f") + QString::number(i)
                              + QStringLiteral(" - Input/output error"));
            dialogs.message(MessageBoxRequest::ok(QStringLiteral("Error 5")));
        }
    }
    report.appendLine(QStringLiteral("\tDone."));
    report.finishWithFailures(false, QStringLiteral("Not everything was backed up: 0 items and 1 files failed"));

    const QList<QByteArray> lines = read().split('\n');
    ASSERT_EQ(lines.size(), kRunLogStepLines + 6); // and the empty rest after the last line end
    EXPECT_EQ(lines.at(0), "Backing:: /f0 - ");
    EXPECT_EQ(lines.at(kRunLogStepLines - 1), "Backing:: /f" + QByteArray::number(kRunLogStepLines - 1) + " - ");
    EXPECT_EQ(lines.at(kRunLogStepLines),
              "\tFailed: /f" + QByteArray::number(kRunLogStepLines + 3) + " - Input/output error");
    EXPECT_EQ(lines.at(kRunLogStepLines + 1), "Error 5");
    EXPECT_EQ(lines.at(kRunLogStepLines + 2), "\tDone.");
    EXPECT_EQ(lines.at(kRunLogStepLines + 3),
              "25 more per-file lines of this run are left out of the log (it keeps the first 10000).");
    EXPECT_EQ(lines.at(kRunLogStepLines + 4), "Not everything was backed up: 0 items and 1 files failed");
    EXPECT_EQ(t.progress.lines.size(), kRunLogStepLines + extra + 2);
}

// A run that ends without its closing line (stopped) still says what its
// log left out.
TEST_F(RunLogTest, TheCountIsWrittenWhenTheLogEndsWithoutAClosingLine)
{
    {
        FsError failure;
        std::unique_ptr<RunLog> runLog = RunLog::start(t.fs, t.ctx.folders, &failure);
        ASSERT_TRUE(runLog);
        for (int i = 0; i < kRunLogStepLines + 2; ++i)
            runLog->writeStepLine(QStringLiteral("step"));
    }
    EXPECT_TRUE(
        read().endsWith("step\n2 more per-file lines of this run are left out of the log (it keeps the "
                        "first 10000).\n"));
}

} // namespace
} // namespace harbex
