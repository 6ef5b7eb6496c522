// A stop reaches every thread of a job: whatever asks for it (the busy
// dialog, the tray icon's "Cancel" and "Exit", a signal from the system),
// the file workers of a folder copy that are in the middle of their files
// end them at once, no further file begins, and the job ends, leaving
// nothing of its copy behind.

#include "BlockingFileSystem.h"
#include "StoreBuilder.h"
#include "StoreFixture.h"
#include "TableCases.h"

#include "core/engine/BackupRun.h"
#include "core/engine/TreeCopy.h"
#include "core/restore/RestoreCopy.h"
#include "core/runtime/StopSignals.h"

#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>

namespace harbex {
namespace {

using Cause = CancelRequest::Cause;
using namespace std::chrono_literals;

struct CauseCase {
    const char* name;
    std::function<void(CancelRequest&)> ask;
};

// Each cause of a stop, asked for the way its owner asks for it.
const auto kCauses =
    ::testing::Values(CauseCase{"BusyDialogClosed", [](CancelRequest& c) { c.request(Cause::ProgressClosed); }},
                      CauseCase{"TrayCancel", [](CancelRequest& c) { c.request(Cause::TrayCancel); }},
                      CauseCase{"ProgramExit", [](CancelRequest& c) { c.request(Cause::ProgramExit); }},
                      CauseCase{"SigTerm", [](CancelRequest& c) {
                                    // The handler sets the request as the signal arrives; the
                                    // event loop then wakes whoever waits on it, as in the
                                    // program.
                                    bool told = false;
                                    const StopSignals relay(c, [&] { told = true; });
                                    ::raise(SIGTERM);
                                    EXPECT_TRUE(c.isRequestedBy(Cause::Interrupted));
                                    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 60000));
                                }});

class StoppingWorkers : public test::StoreFixture, public ::testing::WithParamInterface<CauseCase> {
protected:
    static constexpr int kFiles = 40;

    // A folder of many files; every copy of one of them stops halfway until
    // the job is asked to stop.
    QString makeFolder(const QString& name)
    {
        for (int i = 0; i < kFiles; ++i)
            src.file(QStringLiteral("%1/f%2.txt").arg(name).arg(i), "content", test::day(1));
        src.touch(name, test::day(1));
        return src.path(name);
    }

    // A folder of as many sub-folders as there are workers, each of many
    // files: a folder copy hands each worker a whole folder.
    QString makeFolders(const QString& name)
    {
        for (int w = 0; w < fileWorkerCount(); ++w) {
            for (int i = 0; i < kFiles; ++i)
                src.file(QStringLiteral("%1/s%2/f%3.txt").arg(name).arg(w).arg(i), "content", test::day(1));
            src.touch(QStringLiteral("%1/s%2").arg(name).arg(w), test::day(1));
        }
        src.touch(name, test::day(1));
        return src.path(name);
    }

    // Runs the job on a thread of its own as the program does, waits until
    // every worker is held in the middle of a file, asks for the stop and
    // waits (generously) for the job to end.
    void stopInTheMiddle(test::BlockingFileSystem& fs, const std::function<void()>& job)
    {
        t.ctx.fs = &fs;
        std::future<void> running = std::async(std::launch::async, job);
        const int workers = fileWorkerCount();
        ASSERT_TRUE(fs.waitUntilHeld(workers)) << "the copies did not start";
        GetParam().ask(t.cancel);
        ASSERT_EQ(running.wait_for(1min), std::future_status::ready) << "the job did not stop";
        running.get();
        // Each copy that was under way saw the stop, and none began after it.
        EXPECT_EQ(fs.held(), workers);
        EXPECT_EQ(fs.released(), workers);
    }
};

TEST_P(StoppingWorkers, EndTheBackupOfAFolderAndItsTemporaryCopyGoes)
{
    const QString folder = makeFolders(QStringLiteral("Docs"));
    test::BlockingFileSystem fs(t.cancel, folder);
    const test::StoreSnapshot before = test::snapshotTree(store.store());
    RunResult result;
    stopInTheMiddle(fs, [&] {
        BackupRun run(t.ctx, t.progress, t.cancel);
        run.setDestination(store.store());
        run.backUpItem(folder + QStringLiteral("/"), 0, true, true);
        result = run.result();
    });
    EXPECT_EQ(test::snapshotTree(store.store()), before);
    EXPECT_FALSE(t.progress.lines.contains(QStringLiteral("\tDone.")));
}

TEST_P(StoppingWorkers, EndTheRestoreOfAFolderAndNoFileIsLeftBeside)
{
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < kFiles; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i), "stored"});
    const QString copy = store.folderCopy("Site«0001»", files, test::day(1), docs);
    list();
    test::BlockingFileSystem fs(t.cancel, copy);
    restore::RestoreResult result;
    stopInTheMiddle(fs, [&] {
        result =
            restore::RestoreJob(t.ctx, t.progress, t.cancel).run({store.store(), &items[0], &copies[0], copies, false});
    });
    EXPECT_EQ(result.status, restore::RestoreResult::Status::Cancelled);
    // Nothing was flushed and renamed in: the folder holds no file, restored
    // or half written.
    EXPECT_EQ(src.names(QStringLiteral("docs/Site")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Causes, StoppingWorkers, kCauses, test::CaseName());

} // namespace
} // namespace harbex
