// How a job runs, reports, asks and is stopped: on a thread of its own, its
// report and questions handed to the thread of the event loop, its stop
// asked for from anywhere.

#include "TableCases.h"
#include "TestContext.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"
#include "core/runtime/QueuedDialogs.h"
#include "core/runtime/StopSignals.h"
#include "core/util/PathBytes.h"

#include <QCoreApplication>
#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>

namespace harbex {
namespace {

using Cause = CancelRequest::Cause;
using namespace std::chrono_literals;

bool waitForIdle(const JobRunner& jobs)
{
    return QTest::qWaitFor([&] { return !jobs.isRunning(); }, 60000);
}

// --- The runner ---------------------------------------------------------------

TEST(JobRunner, RunsTheJobOnAThreadOfItsOwnAndHandsItsResultBackHere)
{
    JobRunner jobs;
    QObject owner;
    QThread* jobThread = nullptr;
    QThread* resultThread = nullptr;
    int result = 0;
    QStringList order;
    QObject::connect(&jobs, &JobRunner::started, [&] { order.append(QStringLiteral("started")); });
    QObject::connect(&jobs, &JobRunner::finished, [&] { order.append(QStringLiteral("finished")); });
    ASSERT_TRUE(jobs.start(
        [&] {
            jobThread = QThread::currentThread();
            return 42;
        },
        &owner,
        [&](int value) {
            resultThread = QThread::currentThread();
            result = value;
            order.append(QStringLiteral("then"));
        }));
    EXPECT_TRUE(jobs.isRunning());
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_NE(jobThread, QThread::currentThread());
    EXPECT_EQ(resultThread, QThread::currentThread());
    EXPECT_EQ(result, 42);
    EXPECT_EQ(order, (QStringList{"started", "then", "finished"}));
}

TEST(JobRunner, OneJobAtATimeAndAStopAskedBeforeIsGone)
{
    JobRunner jobs;
    std::atomic<bool> release{false};
    jobs.cancel().request(Cause::ProgressClosed); // left over from the job before
    bool sawStop = true;
    ASSERT_TRUE(jobs.start(
        [&] {
            sawStop = jobs.cancel().isRequested();
            jobs.cancel().waitFor([&] { return release.load(); }, 1min);
        },
        nullptr, [] {}));
    EXPECT_FALSE(jobs.start([] {}, nullptr, [] { ADD_FAILURE() << "a second job ran"; }));
    release = true;
    jobs.cancel().notify();
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_FALSE(sawStop);
}

// The program's end and a signal stay asked for: a job started afterwards
// stops at once, so a stop that comes as a job starts is never lost.
TEST(JobRunner, TheProgramsEndAndASignalStayForTheNextJob)
{
    for (const Cause cause : {Cause::ProgramExit, Cause::Interrupted}) {
        JobRunner jobs;
        jobs.cancel().request(cause);
        bool sawStop = false;
        ASSERT_TRUE(jobs.start([&] { sawStop = jobs.cancel().isRequestedBy(cause); }, nullptr, [] {}));
        ASSERT_TRUE(waitForIdle(jobs));
        EXPECT_TRUE(sawStop);
    }
}

TEST(JobRunner, TheResultOfAJobWhoseOwnerIsGoneGoesNowhere)
{
    JobRunner jobs;
    auto owner = std::make_unique<QObject>();
    bool delivered = false;
    ASSERT_TRUE(jobs.start([] { return 1; }, owner.get(), [&](int) { delivered = true; }));
    owner.reset();
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_FALSE(delivered);
}

TEST(JobRunner, GoingAwayStopsTheRunningJobAndWaitsForIt)
{
    std::atomic<bool> ended{false};
    {
        JobRunner jobs;
        ASSERT_TRUE(jobs.start(
            [&] {
                jobs.cancel().waitFor([&] { return jobs.cancel().isRequested(); }, 1min);
                ended = jobs.cancel().isRequestedBy(Cause::ProgramExit);
            },
            nullptr, [] {}));
    }
    EXPECT_TRUE(ended.load());
}

// --- The windows' report ---------------------------------------------------

// What the windows are told, and on which thread.
struct ReportListener {
    explicit ReportListener(QueuedReport& report)
    {
        QObject::connect(&report, &QueuedReport::lineAppended, [this](const QString& line) {
            said.append(QStringLiteral("line ") + line);
            onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&report, &QueuedReport::stepShown, [this](const ProgressStep& step) {
            said.append(QStringLiteral("step ") + step.message);
            onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&report, &QueuedReport::counted, [this](const ProgressCount& count) {
            said.append(QStringLiteral("count %1").arg(count.files));
            onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&report, &QueuedReport::finished, [this](const QString& closing, bool pause, bool failed) {
            said.append(QStringLiteral("end ") + closing + (pause ? QStringLiteral(" pause") : QString())
                        + (failed ? QStringLiteral(" failed") : QString()));
            onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
        });
    }
    QStringList said;
    bool onThisThread = true;
};

TEST(QueuedReport, WhatAJobSaysArrivesOnTheWindowsThreadInItsOrder)
{
    JobRunner jobs;
    QueuedReport report;
    ReportListener listener(report);
    jobs.setHold([&report](std::function<void()> rest) { report.whenDelivered(std::move(rest)); });
    ASSERT_TRUE(jobs.start(
        [&] {
            report.appendLine(QStringLiteral("first"));
            report.show({QStringLiteral("Backing:"), QStringLiteral("/a"), QString(), true});
            report.count({1, 2, 10, 20});
            report.appendLine(QStringLiteral("second"));
            report.finishWithFailures(true, QStringLiteral("Not everything was backed up"));
        },
        nullptr, [] {}));
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_TRUE(listener.onThisThread);
    EXPECT_EQ(listener.said,
              (QStringList{"line first", "line Backing:: /a - ", "line second", "step /a", "count 1",
                           "end Not everything was backed up pause failed"}));
}

// Thousands of lines reach the windows whole and in order, a bounded batch
// at a time, however fast the job sends them; the job's continuation runs
// once the last of them has arrived.
TEST(QueuedReport, AFloodOfLinesArrivesWholeAndInOrderBeforeTheJobsEnd)
{
    JobRunner jobs;
    QueuedReport report;
    ReportListener listener(report);
    jobs.setHold([&report](std::function<void()> rest) { report.whenDelivered(std::move(rest)); });
    constexpr int kLines = 20000;
    qsizetype arrivedAtTheEnd = -1;
    ASSERT_TRUE(jobs.start(
        [&] {
            for (int i = 0; i < kLines; ++i)
                report.appendLine(QString::number(i));
        },
        nullptr, [&] { arrivedAtTheEnd = listener.said.size(); }));
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_EQ(arrivedAtTheEnd, kLines);
    ASSERT_EQ(listener.said.size(), kLines);
    for (int i = 0; i < kLines; i += 997)
        EXPECT_EQ(listener.said.at(i), QStringLiteral("line %1").arg(i));
    EXPECT_TRUE(listener.onThisThread);
}

TEST(QueuedReport, CallsFromTheWindowsThreadArriveAtOnce)
{
    QueuedReport report;
    ReportListener listener(report);
    report.appendLine(QStringLiteral("now"));
    report.finish(false);
    EXPECT_EQ(listener.said, (QStringList{"line now", "end Done"}));
}

TEST(PrintedReport, LinesGoToStandardOutputAsTheirBytes)
{
    PrintedReport report;
    ::testing::internal::CaptureStdout();
    report.appendLine(QStringLiteral("/data/\u00fc.txt"));
    report.appendLine(pathFromBytes(QByteArray("/data/\xff.bin")));
    report.show({QStringLiteral("Backing:"), QStringLiteral("/data/x"), QString(), true});
    report.count({1, 2, 3, 4}); // no bar to fill
    report.finish(true);
    report.finishWithFailures(false, QStringLiteral("Not everything was backed up"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "/data/\xc3\xbc.txt\n/data/\xff.bin\nBacking:: /data/x - \nDone\nNot everything was backed up\n");
}

// --- Questions from a job ---------------------------------------------------

// A job asks; the question is shown on the windows' thread while the job's
// thread waits, and the job goes on with the answer.
TEST(QueuedDialogs, AJobWaitsForTheAnswerGivenOnTheWindowsThread)
{
    JobRunner jobs;
    test::RecordingDialogs screen;
    QueuedDialogs dialogs(screen, jobs, jobs.cancel());
    QThread* askedOn = nullptr;
    std::atomic<bool> asking{false};
    screen.answers = {MsgAnswer::No};
    screen.onMessage = [&](const MessageBoxRequest&) {
        askedOn = QThread::currentThread();
        EXPECT_TRUE(asking.load()) << "the job did not wait for its answer";
    };
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.paths = {QStringLiteral("/home/me/Kept.doc")};
    screen.fileAnswers.push_back(chosen);
    MsgAnswer answer = MsgAnswer::Yes;
    FileDialogResult picked;
    ASSERT_TRUE(jobs.start(
        [&] {
            asking = true;
            answer = dialogs.message(MessageBoxRequest::yesNo(QStringLiteral("Replace it?")));
            picked = dialogs.fileDialog(FileDialogRequest{});
            asking = false;
        },
        nullptr, [] {}));
    ASSERT_TRUE(waitForIdle(jobs));
    EXPECT_EQ(askedOn, QThread::currentThread());
    EXPECT_EQ(screen.texts(), QStringList{QStringLiteral("Replace it?")});
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(picked.paths, chosen.paths);
}

// The program ends while a job waits for an answer: no one is left to give
// it, so the job gets the cautious one at once and can stop.
TEST(QueuedDialogs, TheProgramsEndGivesAWaitingJobTheCautiousAnswer)
{
    JobRunner jobs;
    test::RecordingDialogs screen;
    QueuedDialogs dialogs(screen, jobs, jobs.cancel());
    MsgAnswer answer = MsgAnswer::Yes;
    MsgAnswer ok = MsgAnswer::No;
    bool chosen = true;
    std::atomic<bool> asked{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(jobs.start(
        [&] {
            asked = true;
            answer = dialogs.message(MessageBoxRequest::yesNo(QStringLiteral("Replace it?")));
            ok = dialogs.message(MessageBoxRequest::ok(QStringLiteral("Failed")));
            chosen = dialogs.fileDialog(FileDialogRequest{}).accepted;
            done = true;
        },
        nullptr, [] {}));
    // The windows' thread does not turn its event loop meanwhile: nothing is
    // shown, and the job is not answered.
    while (!asked.load())
        QThread::yieldCurrentThread();
    jobs.cancel().request(Cause::ProgramExit);
    while (!done.load())
        QThread::yieldCurrentThread();
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(ok, MsgAnswer::Ok);
    EXPECT_FALSE(chosen);
    ASSERT_TRUE(waitForIdle(jobs)); // what was handed over finds no one waiting
    EXPECT_TRUE(screen.messages.isEmpty());
    EXPECT_TRUE(screen.fileRequests.isEmpty());
}

// --- Signals ------------------------------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
};

class StopSignal : public ::testing::TestWithParam<SignalCase> {};

// The handler sets the stop at once, from wherever the signal arrives; the
// program hears of it on its event loop.
TEST_P(StopSignal, SetsTheStopAtOnceAndTellsTheEventLoop)
{
    CancelRequest cancel;
    int told = 0;
    StopSignals relay(cancel, [&] { ++told; });
    ::raise(GetParam().signal);
    EXPECT_TRUE(cancel.isRequestedBy(Cause::Interrupted));
    EXPECT_TRUE(cancel.isFinal());
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told == 1; }, 60000));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         test::CaseName());

} // namespace
} // namespace harbex
