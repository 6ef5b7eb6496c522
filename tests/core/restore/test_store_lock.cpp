// Restores and deletions of stored copies never race a backup run on the
// same store: they take the store's lock, the one a run takes, only while
// they read and change the store; they wait for another holder as a run
// does (reported, cancellable); and a copy that a run renumbered meanwhile
// is never restored or deleted in its listed one's place.

#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/DeleteCopies.h"
#include "core/restore/RestoreCopy.h"
#include "core/store/CommentFile.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>

namespace harbex {
namespace {

using restore::CopyDeletion;
using restore::DeleteResult;
using restore::RestoreJob;
using restore::RestoreResult;
using restore::StoredCopy;
using restore::StoredItem;
using test::day;
using test::StoreBuilder;
using test::TestContext;
using test::TestDir;

const QString kWaiting =
    QStringLiteral("Another backup run, restore or deletion is using this destination; waiting for it to end: ");

enum class Job { Delete, Restore };

class StoreLock : public test::StoreFixture {
protected:
    QString lockPath() const { return store.inStore(QStringLiteral(".harbex-lock")); }
    QString copyName(int n) const { return QStringLiteral("May«00%1».doc").arg(n, 2, 10, QLatin1Char('0')); }
    QString copyPath(int n) const { return store.inStore(copyName(n)); }
    QString target() const { return docs + QStringLiteral("/May.doc"); }

    // May.doc from docs, copies 1 to 3 ("v1" newest), listed as the window
    // lists them; the user's own May.doc is there too.
    void threeCopies()
    {
        for (int n = 1; n <= 3; ++n)
            store.fileCopy(copyName(n), "v" + QByteArray::number(n), day(10 - n), docs);
        src.file(target(), "mine", day(20));
        items = store.items();
        ASSERT_EQ(items.size(), 1);
        copies = store.copies(items.at(0));
        ASSERT_EQ(copies.size(), 3);
    }

    // Whether another holder could take the store's lock now.
    bool lockIsFree()
    {
        FsResult<std::unique_ptr<HeldLock>> probe = t.fs.lockExclusive(lockPath(), 0);
        if (!probe.ok()) {
            EXPECT_EQ(probe.error.code, EWOULDBLOCK);
        }
        return probe.ok();
    }

    bool reportedWaiting() const { return t.progress.lines.contains(kWaiting + store.store()); }
    // Runs turn before every try for the store's lock: a job that waits for
    // it tries again every few hundred milliseconds.
    void beforeEachLockTry(std::function<void()> turn)
    {
        t.fs.failWhen = [this, turn](const char* op, const QString& path) {
            if (qstrcmp(op, "lock") == 0 && path == lockPath())
                turn();
            return FsError{};
        };
    }

    // Copy 2 of the listed ones: restored to where it came from, or deleted.
    // Both say yes to their question.
    int run(Job job)
    {
        if (job == Job::Delete)
            return int(CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], &copies[1], true).status);
        return int(
            RestoreJob(t.ctx, t.progress, t.cancel).run({store.store(), &items[0], &copies[1], copies, false}).status);
    }
    static int done(Job job)
    {
        return job == Job::Delete ? int(DeleteResult::Status::Done) : int(RestoreResult::Status::Restored);
    }
    // Whether the job did its work: copy 2 gone, or back in docs.
    bool worked(Job job) const { return job == Job::Delete ? !src.exists(copyPath(2)) : src.read(target()) == "v2"; }
    // What a backup run that went first would have done to the store: every
    // copy moved up by one, the oldest dropped, a new copy 1.
    void renumberAsARunWould()
    {
        ASSERT_TRUE(QFile::remove(copyPath(3)));
        ASSERT_TRUE(QFile::remove(store::commentPathOf(copyPath(3))));
        for (int n = 2; n >= 1; --n) {
            ASSERT_TRUE(QFile::rename(copyPath(n), copyPath(n + 1)));
            ASSERT_TRUE(QFile::rename(store::commentPathOf(copyPath(n)), store::commentPathOf(copyPath(n + 1))));
        }
        store.fileCopy(copyName(1), "v0", day(10), docs);
    }
};

struct JobCase {
    const char* name;
    Job job;
};

class EachJob : public StoreLock, public ::testing::WithParamInterface<JobCase> {};

const auto kJobs = ::testing::Values(JobCase{"Delete", Job::Delete}, JobCase{"Restore", Job::Restore});

// Another holder of the store's lock (a backup run, as far as the job can
// tell): the job says once that it waits, changes nothing while it waits,
// and does its work once the lock is free; the report it opened closes.
TEST_P(EachJob, WaitsForTheLockThenWorks)
{
    const Job job = GetParam().job;
    threeCopies();
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(lockPath(), 0);
    ASSERT_TRUE(other.ok());
    int turnsWaiting = 0;
    bool workedWhileHeld = false;
    beforeEachLockTry([&] {
        if (!other.value || !reportedWaiting())
            return;
        workedWhileHeld = workedWhileHeld || worked(job);
        if (++turnsWaiting == 3)
            other.value.reset(); // the run ends
    });
    EXPECT_EQ(run(job), done(job));
    t.fs.failWhen = nullptr;
    EXPECT_EQ(turnsWaiting, 3);
    EXPECT_FALSE(workedWhileHeld);
    EXPECT_TRUE(worked(job));
    EXPECT_EQ(t.progress.lines.count(kWaiting + store.store()), 1);
    EXPECT_EQ(t.progress.finishes, 1);
    EXPECT_TRUE(lockIsFree());
}

// "Close" while the job waits: it stops, and nothing changed.
TEST_P(EachJob, StopWhileWaitingChangesNothing)
{
    const Job job = GetParam().job;
    threeCopies();
    const QStringList before = store.names();
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(lockPath(), 0);
    ASSERT_TRUE(other.ok());
    beforeEachLockTry([&] {
        if (reportedWaiting())
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
    });
    const int status = run(job);
    t.fs.failWhen = nullptr;
    EXPECT_EQ(status, job == Job::Delete ? int(DeleteResult::Status::Stopped) : int(RestoreResult::Status::Cancelled));
    EXPECT_EQ(store.names(), before);
    EXPECT_EQ(src.read(target()), "mine");
    EXPECT_EQ(t.dialogs.messages.size(), 1); // the question only
    other.value.reset();
    EXPECT_TRUE(lockIsFree());
}

// The run that held the lock renumbered the copies: the name listed for
// copy 2 now holds what was copy 1. It is neither restored nor deleted in
// the listed copy's place; the user is told to look again.
TEST_P(EachJob, CopyRenumberedWhileWaitingIsLeftAlone)
{
    const Job job = GetParam().job;
    threeCopies();
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(lockPath(), 0);
    ASSERT_TRUE(other.ok());
    beforeEachLockTry([&] {
        if (other.value && reportedWaiting()) {
            renumberAsARunWould();
            other.value.reset();
        }
    });
    const QString expected = job == Job::Delete
        ? QStringLiteral(
            "The stored copy changed since the lists were made, so it was not deleted; look at the "
            "lists again:")
        : QStringLiteral(
            "The stored copy changed since the lists were made, so nothing was restored; look at the "
            "lists again:");
    const int status = run(job);
    t.fs.failWhen = nullptr;
    if (job == Job::Delete) {
        EXPECT_EQ(status, int(DeleteResult::Status::Done));
    } else {
        EXPECT_EQ(status, int(RestoreResult::Status::Refused));
    }
    EXPECT_TRUE(t.dialogs.texts().contains(expected + QStringLiteral("\r\n") + copyPath(2)));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(src.read(copyPath(n)), n == 1 ? "v0" : "v" + QByteArray::number(n - 1)) << n;
    EXPECT_EQ(src.read(target()), "mine");
    EXPECT_TRUE(lockIsFree());
}

INSTANTIATE_TEST_SUITE_P(Jobs, EachJob, kJobs, test::CaseName());

// The lock is free while the user answers, held while the restore keeps the
// present state as a safety copy (which takes no second lock and waits for
// nothing) and writes the stored copy back, and free again before the report
// closes with its pause.
TEST_F(StoreLock, RestoreHoldsTheLockOnlyWhileItWorksOnTheStore)
{
    threeCopies();
    int checked = 0;
    t.dialogs.onMessage = [&](const MessageBoxRequest&) {
        EXPECT_TRUE(lockIsFree());
        ++checked;
    };
    t.progress.onLine = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("Backing:: "))
            || line.startsWith(QStringLiteral("Restoring: : ") + copyPath(2))) {
            EXPECT_FALSE(lockIsFree()) << line.toStdString();
            ++checked;
        }
    };
    t.progress.onFinish = [&] {
        EXPECT_TRUE(lockIsFree());
        ++checked;
    };
    const RestoreResult r =
        RestoreJob(t.ctx, t.progress, t.cancel).run({store.store(), &items[0], &copies[1], copies, false});
    EXPECT_EQ(r.status, RestoreResult::Status::Restored);
    EXPECT_EQ(src.read(r.safetyCopy), "mine");
    EXPECT_EQ(src.read(target()), "v2");
    EXPECT_EQ(checked, 4); // the question, the safety copy's file, the copy written back, the end
    EXPECT_FALSE(reportedWaiting());
}

TEST_F(StoreLock, DeletionHoldsTheLockOnlyWhileCopiesGo)
{
    threeCopies();
    bool freeWhileAsked = false;
    t.dialogs.onMessage = [&](const MessageBoxRequest&) { freeWhileAsked = lockIsFree(); };
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(&items[0], copies);
    EXPECT_EQ(r.status, DeleteResult::Status::Done);
    EXPECT_EQ(r.deleted.size(), 3);
    EXPECT_TRUE(freeWhileAsked);
    EXPECT_TRUE(lockIsFree());
    EXPECT_EQ(t.progress.finishes, 0); // nothing to wait for: no report was opened
    EXPECT_TRUE(t.progress.lines.isEmpty());
}

// Two real processes: another one holds the store's lock (flock(1), as any
// program could); the deletion waits until it lets go.
TEST_F(StoreLock, DeletionWaitsForAnotherProcess)
{
    threeCopies();
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {lockPath(), QStringLiteral("-c"), QStringLiteral("echo locked; exec cat > /dev/null")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("locked") && holder.waitForReadyRead(10000))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked"));
    ASSERT_FALSE(lockIsFree());

    bool deletedWhileHeld = false;
    beforeEachLockTry([&] {
        if (!reportedWaiting())
            return;
        deletedWhileHeld = deletedWhileHeld || (holder.state() == QProcess::Running && !src.exists(copyPath(2)));
        if (holder.state() == QProcess::Running)
            holder.closeWriteChannel(); // cat ends, and flock with it
    });
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], &copies[1], true);
    t.fs.failWhen = nullptr;
    if (holder.state() != QProcess::NotRunning) {
        holder.kill();
        holder.waitForFinished(10000);
    }
    EXPECT_EQ(r.status, DeleteResult::Status::Done);
    EXPECT_EQ(r.deleted, QStringList{copyPath(2)});
    EXPECT_TRUE(reportedWaiting());
    EXPECT_FALSE(deletedWhileHeld);
    EXPECT_FALSE(src.exists(copyPath(2)));
    EXPECT_TRUE(src.exists(copyPath(1)));
}

} // namespace
} // namespace harbex
