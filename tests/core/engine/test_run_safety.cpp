// A backup run never loses a stored copy: full and failing destinations,
// unreadable and changing files, failed renames, kills, two runs at once,
// pipes and hostile list lines.

#include "StoreFixture.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/engine/StoreChange.h"
#include "core/runtime/ErrorBox.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/PosixFileSystem.h"
#include "core/util/TreeScan.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::StoreSnapshot;
using test::TestContext;
using test::TestDir;
using test::ThreeItems;

class RunSafety : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    RunResult result;

    QString store() const { return t.list.destination; }
    QString inStore(const QString& name) const { return store() + QLatin1Char('/') + name; }
    StoreSnapshot snapshot() const { return test::snapshotTree(store()); }
    bool reported(const QString& line) const { return t.progress.lines.contains(line); }
    bool reportedPart(const QString& part) const
    {
        return std::any_of(t.progress.lines.cbegin(), t.progress.lines.cend(),
                           [&](const QString& l) { return l.contains(part); });
    }

    void runBytes(const QByteArray& list, int copies = 3)
    {
        src.file("list.hxl", list);
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), copies});
    }
    void runList(const QStringList& items, int copies = 3)
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: " + QByteArray::number(copies) + "\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        runBytes(bytes, copies);
    }
    // Three generations of the file, the folder and the rule, then the
    // sources changed once more.
    ThreeItems threeGenerations()
    {
        ThreeItems items{src};
        for (int g = 1; g <= 3; ++g) {
            items.write(g);
            runBytes(items.list(store()));
            EXPECT_EQ(result.status, RunStatus::Ok);
        }
        items.write(4);
        t.progress.lines.clear();
        return items;
    }
};

// --- The destination cannot take the copy -----------------------------------

struct DestinationCase {
    const char* name;
    const char* op; // the operation that fails, on the destination side
    int error;
    QStringList failing; // the items that need that operation
};

class DestinationFailure : public RunSafety, public ::testing::WithParamInterface<DestinationCase> {};

// Run after run on a full (or read-only, or failing) destination: every older
// copy stays, none is renumbered, the item fails with a clear line.
TEST_P(DestinationFailure, DiscardsTheNewCopyAndKeepsEveryOlderOne)
{
    const DestinationCase& c = GetParam();
    const ThreeItems items = threeGenerations();
    const StoreSnapshot before = snapshot();
    const QString storeDir = store();
    t.fs.failWhen = [&](const char* op, const QString& path) {
        const bool toStore = path.startsWith(storeDir) || std::strcmp(op, "copyFile") == 0;
        return std::strcmp(op, c.op) == 0 && toStore && !path.endsWith(QLatin1String(".harbex-lock"))
            ? FsError::fromErrno(c.error)
            : FsError{};
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        runBytes(items.list(store()));
        EXPECT_EQ(result.status, RunStatus::ItemFailed);
        const StoreSnapshot after = snapshot();
        EXPECT_TRUE(test::leftoversIn(after).isEmpty());
        for (const QString& base : ThreeItems::bases()) {
            EXPECT_TRUE(test::keptEveryOlderCopy(after, before, base)) << base.toStdString();
            if (!c.failing.contains(base))
                continue;
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(test::copyEntries(after, base, n), test::copyEntries(before, base, n)) << base.toStdString();
        }
    }
    if (std::strcmp(c.op, "copyFile") == 0 || std::strcmp(c.op, "makeFolder") == 0) {
        EXPECT_TRUE(reported(
            QStringLiteral("\tThe destination cannot take the copy: it is discarded, and every older copy is kept.")));
    }
    EXPECT_TRUE(reportedPart(FsError::fromErrno(c.error).text));
    EXPECT_EQ(t.progress.closings.back(),
              QStringLiteral("Not everything was backed up: %1 items and 0 files failed").arg(c.failing.size()));

    // Room again: the next run stores the new generation.
    t.fs.failWhen = {};
    runBytes(items.list(store()));
    EXPECT_EQ(result.status, RunStatus::Ok);
    for (const QString& base : c.failing)
        EXPECT_EQ(test::copyEntries(snapshot(), base, 2), test::copyEntries(before, base, 1)) << base.toStdString();
    EXPECT_EQ(src.read(inStore("Site«0001»/index.html")), "index v4");
}

const QStringList kAllThree{QStringLiteral("a"), QStringLiteral("Site"), QStringLiteral("Mail")};
const QStringList kFolders{QStringLiteral("Site"), QStringLiteral("Mail")};

INSTANTIATE_TEST_SUITE_P(Cases, DestinationFailure,
                         ::testing::Values(DestinationCase{"NoSpaceForAFile", "copyFile", ENOSPC, kAllThree},
                                           DestinationCase{"QuotaForAFolder", "makeFolder", EDQUOT, kFolders},
                                           DestinationCase{"ReadOnlyForTheComment", "writeFile", EROFS, kAllThree},
                                           DestinationCase{"IoErrorOnTheFlush", "syncVolume", EIO, kAllThree},
                                           DestinationCase{"IoErrorOnTheCommentTime", "setModified", EIO, kAllThree},
                                           DestinationCase{"IoErrorOnAFolderAttribute", "copyAttributes", EIO,
                                                           kFolders}),
                         test::CaseName());

// A source file that cannot be read is a failure of that file, not of the
// destination: the copy without it is kept as a generation of its own, with
// the item's real date.
TEST_F(RunSafety, SourceSideReadErrorKeepsTheCopyAsAGeneration)
{
    const ThreeItems items = threeGenerations();
    const QString css = src.path("Site/css/main.css");
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "copyFile") == 0 && path == css ? FsError::fromErrno(EIO).on(FsError::Side::Source)
                                                               : FsError{};
    };
    runBytes(items.list(store()));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    EXPECT_TRUE(src.read(inStore("Site«0001».hxc")).startsWith("Backed Files Date Last Modified:04/03/2024-12:00:00+"));
    EXPECT_EQ(src.read(inStore("Site«0001»/index.html")), "index v4");
    EXPECT_FALSE(src.exists(inStore("Site«0001»/css/main.css")));
    EXPECT_EQ(src.read(inStore("Site«0002»/index.html")), "index v3");
}

// --- Renames that fail ------------------------------------------------------

// A rename that fails at any step of the renumbering (an immutable copy, a
// volume that turns read-only) undoes the renames made: the item's store is
// as it was, and no leftover stays.
TEST_F(RunSafety, FailedRenameAtAnyStepLeavesTheStoreAsItWas)
{
    const ThreeItems items = threeGenerations();
    const QString saved = src.path("three-generations");
    ASSERT_TRUE(test::copyFolder(store(), saved));
    const StoreSnapshot before = snapshot();
    const QString storeDir = store();
    int failedRuns = 0;
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE("rename " + std::to_string(failing));
        ASSERT_TRUE(test::copyFolder(saved, store()));
        int renames = 0;
        t.fs.failWhen = [&](const char* op, const QString& path) {
            if (std::strcmp(op, "rename") != 0 || !path.startsWith(storeDir))
                return FsError{};
            return ++renames == failing ? FsError::fromErrno(EPERM) : FsError{};
        };
        t.progress.lines.clear();
        runBytes(items.list(store()));
        t.fs.failWhen = {};
        if (renames < failing)
            break; // every rename of the run went through
        ++failedRuns;
        EXPECT_EQ(result.status, RunStatus::ItemFailed);
        EXPECT_TRUE(reported(QStringLiteral("\tThe copies could not be renumbered; the store is as it was.")));
        const StoreSnapshot after = snapshot();
        EXPECT_TRUE(test::leftoversIn(after).isEmpty());
        int asBefore = 0;
        for (const QString& base : ThreeItems::bases()) {
            EXPECT_TRUE(test::keptEveryOlderCopy(after, before, base)) << base.toStdString();
            bool same = true;
            for (int n = 1; n <= 3; ++n)
                same = same && test::copyEntries(after, base, n) == test::copyEntries(before, base, n);
            asBefore += same;
        }
        EXPECT_GE(asBefore, 1); // the item whose rename failed, at least
    }
    EXPECT_GE(failedRuns, 15); // three items, each with seven renames or more
}

// Three runs while copy 1 cannot be renamed: each fails, and no run deletes
// an older generation.
TEST_F(RunSafety, ImmutableCopyOneKeepsEveryGenerationRunAfterRun)
{
    ThreeItems items = threeGenerations();
    const StoreSnapshot before = snapshot();
    const QString first = inStore("a«0001».txt");
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "rename") == 0 && path == first ? FsError::fromErrno(EPERM) : FsError{};
    };
    for (int g = 4; g <= 6; ++g) {
        items.write(g);
        runBytes(items.list(store()));
        EXPECT_EQ(result.status, RunStatus::ItemFailed);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(test::copyEntries(snapshot(), QStringLiteral("a"), n),
                      test::copyEntries(before, QStringLiteral("a"), n));
    }
}

// --- The sweep: the k-th file operation fails ----------------------------------

// A run over a file, a folder and a rule with three stored generations, in
// which the k-th file operation fails, for every k up to the run's last one.
// After each, every older copy is present and unchanged, and every comment
// records a real date; a clean run then stores the generation a run without
// failures makes, on top of the one the failed run made where a source file
// or folder could not be read (a copy lacking it, kept like any other).
TEST_F(RunSafety, SweepOfAFailureAtEveryFileOperation)
{
    const ThreeItems items = threeGenerations();
    const QString saved = src.path("three-generations");
    ASSERT_TRUE(test::copyFolder(store(), saved));
    const StoreSnapshot before = snapshot();

    // The clean run: what it makes, and how many file operations it takes.
    int operations = 0;
    t.fs.failWhen = [&](const char*, const QString&) {
        ++operations;
        return FsError{};
    };
    runBytes(items.list(store()));
    ASSERT_EQ(result.status, RunStatus::Ok);
    const StoreSnapshot clean = snapshot();
    ASSERT_GT(operations, 40);

    for (int k = 1; k <= operations; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        ASSERT_TRUE(test::copyFolder(saved, store()));
        int seen = 0;
        QByteArray failedOp;
        t.fs.failWhen = [&](const char* op, const QString&) {
            if (++seen != k)
                return FsError{};
            failedOp = op;
            return FsError::fromErrno(EIO);
        };
        runBytes(items.list(store()));
        t.fs.failWhen = {};
        SCOPED_TRACE("failed: " + failedOp.toStdString());
        const StoreSnapshot after = snapshot();
        for (const QString& base : ThreeItems::bases())
            EXPECT_TRUE(test::keptEveryOlderCopy(after, before, base)) << base.toStdString();
        for (const QByteArray& bytes : after)
            EXPECT_FALSE(bytes.startsWith("Backed Files Date Last Modified:0") && bytes.contains("/1000-"));

        runBytes(items.list(store()));
        EXPECT_EQ(result.status, RunStatus::Ok);
        const StoreSnapshot rerun = snapshot();
        EXPECT_TRUE(test::leftoversIn(rerun).isEmpty());
        for (const QString& base : ThreeItems::bases()) {
            SCOPED_TRACE(base.toStdString());
            EXPECT_EQ(test::copyEntries(rerun, base, 1), test::copyEntries(clean, base, 1));
            const bool asClean = test::copyEntries(rerun, base, 2) == test::copyEntries(clean, base, 2)
                && test::copyEntries(rerun, base, 3) == test::copyEntries(clean, base, 3);
            const bool onTopOfThePartOne = test::copyEntries(after, base, 1) != test::copyEntries(before, base, 1)
                && test::copyEntries(rerun, base, 2) == test::copyEntries(after, base, 1)
                && test::copyEntries(rerun, base, 3) == test::copyEntries(before, base, 1);
            EXPECT_TRUE(asClean || onTopOfThePartOne);
        }
    }
}

// --- Killed between any two steps --------------------------------------------

// The run in a process of its own, killed with SIGKILL before each of its
// changes to the file system in turn: the copy being built, the renumbering,
// the oldest copy's deletion. What the next run finds (once it has followed
// the plan of the killed one back and removed the leftovers) is for each item
// the old store or the new one; a clean run then completes it.
TEST_F(RunSafety, KilledBeforeEveryChangeLeavesTheOldStoreOrTheNew)
{
    const ThreeItems items = threeGenerations();
    src.file("list.hxl", items.list(store()));
    const QString saved = src.path("three-generations");
    ASSERT_TRUE(test::copyFolder(store(), saved));
    const StoreSnapshot before = snapshot();

    QProcess counting;
    counting.start(QStringLiteral(HARBEX_STOPPING_RUN), {src.path("list.hxl"), store()});
    ASSERT_TRUE(counting.waitForFinished(60000));
    ASSERT_EQ(counting.exitCode(), 0) << counting.readAllStandardError().constData();
    const long changes = counting.readAllStandardOutput().trimmed().toLong();
    ASSERT_GT(changes, 20);
    const StoreSnapshot clean = snapshot();

    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        ASSERT_TRUE(test::copyFolder(saved, store()));
        QProcess p;
        p.start(QStringLiteral(HARBEX_STOPPING_RUN), {src.path("list.hxl"), store(), QString::number(k)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

        // What the next run does first, under the lock.
        for (const Failure& f : undoUnfinishedChanges(t.fs, store()))
            ADD_FAILURE() << errorBoxText(f).toStdString();
        for (const Failure& f : removeLeftovers(t.fs, store()))
            ADD_FAILURE() << errorBoxText(f).toStdString();
        const StoreSnapshot next = snapshot();
        EXPECT_TRUE(test::leftoversIn(next).isEmpty());
        for (const QString& base : ThreeItems::bases()) {
            bool oldOrNew = true;
            for (int n = 1; n <= 3; ++n) {
                oldOrNew = oldOrNew && test::copyEntries(next, base, n) == test::copyEntries(before, base, n);
            }
            if (!oldOrNew) {
                oldOrNew = true;
                for (int n = 1; n <= 3; ++n)
                    oldOrNew = oldOrNew && test::copyEntries(next, base, n) == test::copyEntries(clean, base, n);
            }
            EXPECT_TRUE(oldOrNew) << base.toStdString();
        }

        runBytes(items.list(store()));
        EXPECT_EQ(result.status, RunStatus::Ok);
        EXPECT_EQ(snapshot(), clean);
    }
}

// --- One run per destination --------------------------------------------------

// Another holder of the destination's lock (a second run, as far as this one
// can tell): the run says that it waits, waits, and runs once the lock is
// free; the leftovers it then finds are removed, whatever process id they
// carry.
TEST_F(RunSafety, SecondRunWaitsForTheLockThenRunsAndClearsLeftovers)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    src.folder(inStore(QStringLiteral(".harbex-new-%1-1").arg(::getpid()))); // this very process's id
    src.file(inStore(".harbex-old-1-1.hxc"), "c");                           // process 1 always runs
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(inStore(".harbex-lock"), 0);
    ASSERT_TRUE(other.ok());
    int turnsWaiting = 0;
    bool copiedWhileHeld = false;
    // The run tries for the lock again every few hundred milliseconds.
    t.fs.failWhen = [&](const char* op, const QString&) {
        if (std::strcmp(op, "lock") != 0 || !other.value || !reportedPart(QStringLiteral("waiting for it to end")))
            return FsError{};
        copiedWhileHeld = copiedWhileHeld || src.exists(inStore("a«0001».txt"));
        if (++turnsWaiting == 3)
            other.value.reset(); // the other run ends
        return FsError{};
    };
    runList({file});
    t.fs.failWhen = {};
    EXPECT_EQ(
        t.progress.lines.front(),
        QStringLiteral("Another backup run, restore or deletion is using this destination; waiting for it to end: ")
            + store());
    EXPECT_GE(turnsWaiting, 3);
    EXPECT_FALSE(copiedWhileHeld);
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v1");
    EXPECT_TRUE(test::leftoversIn(snapshot()).isEmpty());
    EXPECT_EQ(result.status, RunStatus::Ok);
}

TEST_F(RunSafety, CancelWhileWaitingForTheLockEndsTheRunCleanly)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(inStore(".harbex-lock"), 0);
    ASSERT_TRUE(other.ok());
    int tries = 0;
    t.fs.failWhen = [&](const char* op, const QString&) {
        if (std::strcmp(op, "lock") == 0 && ++tries == 3)
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
        return FsError{};
    };
    runList({file});
    t.fs.failWhen = {};
    EXPECT_TRUE(reportedPart(QStringLiteral("waiting for it to end")));
    EXPECT_FALSE(src.exists(inStore("a«0001».txt")));
    EXPECT_EQ(t.progress.closings,
              QStringList{"The run was stopped before its end; the copy it was making was removed."});
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
}

// A destination whose file system has no locks: the run goes on with a line
// saying so, and clears only leftovers of processes that ended.
TEST_F(RunSafety, DestinationWithoutLocksIsStillBackedUp)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    const QString mine = inStore(QStringLiteral(".harbex-new-%1-7").arg(::getpid()));
    src.folder(mine);                               // a live run's copy: kept
    src.folder(inStore(".harbex-new-999999999-1")); // an ended one's: removed
    t.fs.failWhen = [](const char* op, const QString&) {
        return std::strcmp(op, "lock") == 0 ? FsError::fromErrno(ENOLCK) : FsError{};
    };
    runList({file});
    EXPECT_TRUE(
        reportedPart(QStringLiteral("The destination cannot be locked, so two runs at once are not kept apart: ")));
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v1");
    EXPECT_EQ(test::leftoversIn(snapshot()), QStringList{path::fileName(mine)});
    EXPECT_EQ(result.status, RunStatus::Ok);
}

// --- Changes during the copy ------------------------------------------------

// An item dated in the second of its copy, or in the future: the comment
// records its real date, a change within that same second (the same size and
// time) is seen by its status change, and a run that finds nothing changed
// makes no generation, whatever the date.
TEST_F(RunSafety, SameSecondAndFutureDatesNeedNoMarker)
{
    runList({src.file("a.txt", "v0", ThreeItems::day(1))});
    const QDateTime sameSecond = wallClockFromEpoch(QDateTime::currentSecsSinceEpoch());
    const QString file = src.file("a.txt", "v1", sameSecond);
    runList({file});
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v1");
    const QByteArray recorded = "Backed Files Date Last Modified:" + formatCommentDate(sameSecond).toLatin1() + "+";
    EXPECT_TRUE(src.read(inStore("a«0001».txt.hxc")).startsWith(recorded));
    EXPECT_TRUE(reported(QStringLiteral("\tDone.")));
    EXPECT_EQ(result.status, RunStatus::Ok);

    src.file("a.txt", "v2", sameSecond); // the same second, the same size: only the status tells
    t.progress.lines.clear();
    runList({file});
    EXPECT_FALSE(reported(QStringLiteral("No change since last backup for the path:")));
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v2");
    EXPECT_EQ(src.read(inStore("a«0002».txt")), "v1");
    EXPECT_EQ(src.read(inStore("a«0003».txt")), "v0");

    const QDateTime future = makeDate(2030, 1, 1, 8, 0, 0);
    src.file("a.txt", "v3", future);
    for (int run = 1; run <= 3; ++run) {
        t.progress.lines.clear();
        runList({file}, 5);
        EXPECT_EQ(reported(QStringLiteral("No change since last backup for the path:")), run > 1);
    }
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v3");
    EXPECT_EQ(src.read(inStore("a«0002».txt")), "v2");
    EXPECT_TRUE(
        src.read(inStore("a«0001».txt.hxc")).startsWith("Backed Files Date Last Modified:01/01/2030-08:00:00+"));
}

// A file that a child process writes while it is being copied: copied again,
// so the stored copy is whole; if it keeps changing, it is left out and the
// copy marked.
TEST_F(RunSafety, FileWrittenDuringItsCopyIsCopiedAgainOrLeftOut)
{
    for (const int writes : {1, 100}) {
        SCOPED_TRACE("writes " + std::to_string(writes));
        TestDir tree;
        const QString big = tree.file("Docs/big.bin", QByteArray(20 << 20, 'o'), ThreeItems::day(1));
        tree.file("Docs/small.txt", "s", ThreeItems::day(1));
        tree.touch("Docs", ThreeItems::day(1));
        int written = 0;
        // Between the chunks of the big file's copy, something appends to it
        // (as an editor or a download would).
        t.fs.betweenChunks = [&](const QString& from) {
            if (written >= writes || from != big)
                return;
            ++written;
            QFile f(big);
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_EQ(f.write("new"), 3);
        };
        QDir(store()).removeRecursively();
        QDir().mkpath(store());
        t.progress.lines.clear();
        runList({tree.path("Docs") + QStringLiteral("/")});
        t.fs.betweenChunks = {};
        const QString copied = inStore("Docs«0001»/big.bin");
        if (writes == 1) {
            EXPECT_EQ(src.read(copied), tree.read("Docs/big.bin")); // the second copy, whole
            EXPECT_TRUE(reported(QStringLiteral("\tDone.")));
            EXPECT_EQ(result.status, RunStatus::Ok);
        } else {
            EXPECT_FALSE(src.exists(copied)); // never stored torn
            EXPECT_TRUE(reported(QStringLiteral("\tFailed: ") + big
                                 + QStringLiteral(" - The file kept changing while it was copied")));
            EXPECT_TRUE(src.read(inStore("Docs«0001».hxc")).startsWith("Backed Files Date Last Modified:01/03/2024"));
            EXPECT_EQ(result.status, RunStatus::ItemFailed);
        }
        EXPECT_EQ(src.read(inStore("Docs«0001»/small.txt")), "s");
    }
}

// A file that another one takes the place of while it is copied (an editor
// saving by a rename over it): the bytes read were the old file's, and the
// new one at its name is seen; it is copied again, so the store holds the
// file that stands at the name once the copy is done.
TEST_F(RunSafety, FileReplacedAtItsNameDuringItsCopyIsCopiedAgain)
{
    TestDir tree;
    const QString big = tree.file("Docs/big.bin", QByteArray(20 << 20, 'o'), ThreeItems::day(1));
    const QString saved = tree.file("saved.bin", QByteArray(20 << 20, 'n'), ThreeItems::day(2));
    tree.touch("Docs", ThreeItems::day(1));
    bool replaced = false;
    t.fs.betweenChunks = [&](const QString& from) {
        if (replaced || from != big)
            return;
        replaced = true;
        ASSERT_EQ(::rename(pathToBytes(saved).constData(), pathToBytes(big).constData()), 0);
    };
    QDir(store()).removeRecursively();
    QDir().mkpath(store());
    runList({tree.path("Docs") + QStringLiteral("/")});
    t.fs.betweenChunks = {};
    ASSERT_TRUE(replaced);
    EXPECT_EQ(src.read(inStore("Docs«0001»/big.bin")), QByteArray(20 << 20, 'n'));
    EXPECT_EQ(result.status, RunStatus::Ok);
}

// --- Pipes and hostile lines --------------------------------------------------

TEST_F(RunSafety, PipesNeverBlockTheRun)
{
    // A pipe as a listed item, a source file that turns into a pipe during
    // the folder copy, and (later) a comment file that is a pipe.
    const QString listedPipe = src.path("listed.pipe");
    ASSERT_EQ(::mkfifo(pathToBytes(listedPipe).constData(), 0600), 0);
    const QString a = src.file("Docs/a.txt", "a", ThreeItems::day(1));
    const QString b = src.file("Docs/b.txt", "b", ThreeItems::day(1));
    src.touch("Docs", ThreeItems::day(1));
    const QString folder = src.path("Docs") + QStringLiteral("/");
    // When the first file's copy begins, the other one turns into a pipe.
    QString first;
    QString second;
    t.progress.onLine = [&](const QString& line) {
        if (!first.isEmpty() || !line.startsWith(QStringLiteral("Backing:: ") + src.path("Docs/")))
            return;
        first = line.contains(QLatin1String("a.txt")) ? a : b;
        second = first == a ? b : a;
        ::unlink(pathToBytes(second).constData());
        ASSERT_EQ(::mkfifo(pathToBytes(second).constData(), 0600), 0);
    };
    runList({listedPipe, folder});
    t.progress.onLine = {};
    EXPECT_TRUE(reported(QStringLiteral("Not a file or folder (a pipe, socket or device), not backed up:")));
    EXPECT_TRUE(reported(listedPipe));
    EXPECT_TRUE(reported(QStringLiteral("\tSkipped, not a file or folder: ") + second));
    EXPECT_EQ(src.names(inStore("Docs«0001»")), QStringList{path::fileName(first)});

    const QString comment = inStore("Docs«0001».hxc");
    ::unlink(pathToBytes(comment).constData());
    ASSERT_EQ(::mkfifo(pathToBytes(comment).constData(), 0600), 0);
    t.progress.lines.clear();
    runList({folder});
    EXPECT_TRUE(reportedPart(QStringLiteral("Not a regular file")));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    EXPECT_EQ(src.names(inStore("Docs«0001»")), QStringList{path::fileName(first)}); // left alone
}

struct HostileCase {
    const char* name;
    QByteArray line; // after the source folder's path
};

class HostileLine : public RunSafety, public ::testing::WithParamInterface<HostileCase> {};

// A NUL byte or a control character in a list line is refused as an item:
// cut at the NUL, the line would name another folder (and, with that
// folder's sub-folder, send the walk round for ever).
TEST_P(HostileLine, IsRefusedWithAClearLine)
{
    src.file("tree/sub/x.txt", "x", ThreeItems::day(1));
    const QByteArray line = pathToBytes(src.path("tree")) + GetParam().line;
    runBytes("BackupTo: " + pathToBytes(store()) + "\nBackages: 3\n" + line + "\n");
    EXPECT_TRUE(
        reported(QStringLiteral("This list line holds a NUL byte or a control character and is not backed up:")));
    EXPECT_TRUE(snapshot().isEmpty());
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    EXPECT_EQ(t.progress.closings.back(), QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileLine,
                         ::testing::Values(HostileCase{"NulBeforeTheSeparator", QByteArray("\0/", 2)},
                                           HostileCase{"NulInTheName", QByteArray("\0x", 2)},
                                           HostileCase{"CarriageReturn", "\r/"}, HostileCase{"Escape", "\x1b[2J/"}),
                         test::CaseName());

// A file system that shows a folder inside itself (as a bind mount does): the
// walk lists it but does not go round.
class LoopingFileSystem : public test::FailingFileSystem {
public:
    QString inner; // listing this folder shows the loop
    QString outer; // the loop leads back here

    FsResult<QList<DirEntry>> list(const QString& folder) const override
    {
        FsResult<QList<DirEntry>> listing = FailingFileSystem::list(folder);
        if (folder == inner)
            listing.value.append(DirEntry{QStringLiteral("loop"), linkInfo(outer)});
        return listing;
    }
};

TEST(TreeWalk, RefusesAFolderThatRepeatsOneOnItsPath)
{
    TestDir d;
    d.file("top/a/b/file.txt", "f");
    LoopingFileSystem fs;
    fs.outer = d.path("top/a");
    fs.inner = d.path("top/a/b");
    const TreeScan scan = scanTree(fs, d.path("top"), true);
    ASSERT_EQ(scan.failures.size(), 1);
    EXPECT_EQ(scan.failures[0].path, d.path("top/a/b/loop"));
    EXPECT_EQ(scan.failures[0].error.code, ELOOP);
    QStringList paths;
    for (const TreeNode& n : scan.nodes)
        paths.append(n.relPath);
    EXPECT_EQ(paths, (QStringList{"", "a", "a/b", "a/b/file.txt", "a/b/loop"}));
}

TEST(TreeWalk, DeepTreeNeedsNoDeepStack)
{
    TestDir d;
    QString rel = QStringLiteral("deep");
    for (int i = 0; i < 400; ++i)
        rel += QStringLiteral("/d");
    d.file(rel + QStringLiteral("/leaf.txt"), "x");
    const TreeScan scan = scanTree(test::FailingFileSystem{}, d.path("deep"), true);
    EXPECT_TRUE(scan.ok());
    EXPECT_EQ(scan.nodes.size(), 402);
    EXPECT_EQ(scan.nodes.back().relPath, rel.mid(5) + QStringLiteral("/leaf.txt"));
}

// --- The file-system operations the run relies on -------------------------

TEST(FileSystemOps, RenameNoReplaceNeverOverwrites)
{
    TestDir d;
    PosixFileSystem fs;
    const QString a = d.file("a", "a");
    const QString b = d.file("b", "b");
    EXPECT_EQ(fs.renameNoReplace(a, b).code, EEXIST);
    EXPECT_EQ(d.read("b"), "b");
    d.link("dangling", d.path("nowhere"));
    EXPECT_EQ(fs.renameNoReplace(a, d.path("dangling")).code, EEXIST);
    EXPECT_TRUE(fs.renameNoReplace(a, d.path("c")).ok());
    EXPECT_EQ(d.read("c"), "a");
}

TEST(FileSystemOps, LockIsExclusiveAndRefusesAPipe)
{
    TestDir d;
    PosixFileSystem fs;
    FsResult<std::unique_ptr<HeldLock>> first = fs.lockExclusive(d.path("lock"), 0);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(fs.lockExclusive(d.path("lock"), 30).error.code, EWOULDBLOCK);
    first.value.reset();
    EXPECT_TRUE(fs.lockExclusive(d.path("lock"), 0).ok());
    ASSERT_EQ(::mkfifo(pathToBytes(d.path("pipe")).constData(), 0600), 0);
    EXPECT_EQ(fs.lockExclusive(d.path("pipe"), 0).error.code, kNotRegularFile);
}

TEST(FileSystemOps, CopyTellsTheSideThatFailedAndNeverWaitsOnAPipe)
{
    TestDir d;
    PosixFileSystem fs;
    ASSERT_EQ(::mkfifo(pathToBytes(d.path("pipe")).constData(), 0600), 0);
    const FsError pipe = fs.copyFile(d.path("pipe"), d.path("out"), FileSystem::Replace::InPlace, {});
    EXPECT_EQ(pipe.code, kNotRegularFile);
    EXPECT_EQ(pipe.side, FsError::Side::Source);
    EXPECT_FALSE(d.exists("out"));
    EXPECT_EQ(fs.copyFile(d.path("gone"), d.path("out"), FileSystem::Replace::InPlace, {}).side, FsError::Side::Source);
    d.file("in", "x");
    const FsError target = fs.copyFile(d.path("in"), d.path("no/such/folder/out"), FileSystem::Replace::InPlace, {});
    EXPECT_EQ(target.code, ENOENT);
    EXPECT_EQ(target.side, FsError::Side::Target);
    EXPECT_EQ(fs.readFile(d.path("pipe"), 10).error.code, kNotRegularFile);
    EXPECT_FALSE(fs.info(d.path("in") + QChar(0) + QStringLiteral("x")).exists()); // a NUL names nothing
}

// --- The header lines as the run reads them ----------------------------------

TEST_F(RunSafety, HeaderValuesFollowTheColonWithBlanksTrimmed)
{
    // "Backages:4" without a blank is four copies, not zero.
    QString file;
    for (int g = 1; g <= 6; ++g) {
        file = src.file("a.txt", "v" + QByteArray::number(g), ThreeItems::day(g));
        runBytes("BackupTo:" + pathToBytes(store()) + "  \r\nBackages:4\r\n" + pathToBytes(file) + "\r\n", 3);
    }
    EXPECT_EQ(src.read(inStore("a«0004».txt")), "v3");
    EXPECT_FALSE(src.exists(inStore("a«0005».txt")));

    // Out of range: the count before it stays, with a report line.
    t.progress.lines.clear();
    file = src.file("a.txt", "v7", ThreeItems::day(7));
    runBytes("BackupTo: " + pathToBytes(store()) + "\r\nBackages: 0\r\n" + pathToBytes(file) + "\r\n", 4);
    EXPECT_TRUE(reported(QStringLiteral(
        "The copies count of the line \"Backages: 0\" is not a number from 1 to 20; the count stays 4.")));
    EXPECT_EQ(src.read(inStore("a«0004».txt")), "v4");
}

TEST_F(RunSafety, RelativeDestinationStopsTheRun)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    for (const QByteArray& value : {QByteArray("C:"), QByteArray("copies/x")}) {
        t.progress.lines.clear();
        runBytes("BackupTo: " + value + "\r\n" + pathToBytes(file) + "\r\n");
        EXPECT_EQ(result.status, RunStatus::Unusable);
        EXPECT_TRUE(reportedPart(QStringLiteral("not an absolute path and is not used: ")
                                 + QString::fromLatin1(value == "C:" ? "C:" : "copies/x")));
    }
    EXPECT_TRUE(snapshot().isEmpty());
}

TEST_F(RunSafety, ShortDestinationIsCompletedByTheRunToo)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    runBytes("BackupTo: /\r\n" + pathToBytes(file) + "\r\n");
    ASSERT_FALSE(t.dialogs.messages.isEmpty());
    EXPECT_EQ(t.dialogs.messages.back().text,
              QStringLiteral("The run failed because the destination folder is not there:\r\n/Backup"));
    EXPECT_TRUE(result.destinationMissing);
}

// --- What an unattended run tells -----------------------------------------------

TEST_F(RunSafety, EveryFailureGoesIntoTheReportAndTheClosingLineCounts)
{
    QStringList items;
    for (int i = 0; i < 20; ++i)
        items.append(src.path(QStringLiteral("gone%1.txt").arg(i)));
    items.append(src.file("there.txt", "t", ThreeItems::day(1)));
    const QString bad = src.file("Docs/bad.txt", "b", ThreeItems::day(1));
    src.touch("Docs", ThreeItems::day(1));
    items.append(src.path("Docs") + QStringLiteral("/"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "copyFile") == 0 && path == bad ? FsError::fromErrno(EACCES) : FsError{};
    };
    runList(items);
    // The error box of the failed file is in the report too.
    EXPECT_TRUE(reportedPart(QStringLiteral("Error 13 in line 30 - ") + FsError::fromErrno(EACCES).text));
    EXPECT_EQ(t.progress.lines.count(QStringLiteral("Make sure this folder is there:")), 20);
    EXPECT_EQ(t.progress.closings, QStringList{"Not everything was backed up: 21 items and 1 files failed"});
    EXPECT_EQ(result.status, RunStatus::ItemFailed);

    t.fs.failWhen = {};
    runList({src.path("there.txt")});
    EXPECT_EQ(t.progress.closings.back(), QStringLiteral("Done"));
}

// "Exit" while a copy is being made: the job stops, and its temporary copy is
// gone by the time it returns (the program ends only then).
TEST_F(RunSafety, ExitDuringACopyRemovesTheTemporaryCopyBeforeTheJobEnds)
{
    for (int i = 0; i < 5; ++i)
        src.file(QStringLiteral("Docs/%1.txt").arg(i), "x", ThreeItems::day(1));
    src.touch("Docs", ThreeItems::day(1));
    t.progress.onLine = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("Backing:: ")))
            t.cancel.request(CancelRequest::Cause::ProgramExit);
    };
    runList({src.path("Docs") + QStringLiteral("/")});
    EXPECT_TRUE(reportedPart(QStringLiteral("Backing:: ")));
    EXPECT_TRUE(snapshot().isEmpty()); // no temporary copy left when the program may end
}

// The restore branch's safety copy: a preset copy path, nothing renumbered,
// what was there replaced in one step.
TEST_F(RunSafety, PresetCopyPathReplacesWhatIsThereWithoutRenumbering)
{
    const QString file = src.file("a.txt", "v1", ThreeItems::day(1));
    runList({file});
    src.file("a.txt", "v2", ThreeItems::day(2));
    const QString safety = inStore("a«0021».txt");
    src.file(safety, "older safety copy");
    BackupRun run(t.ctx, t.progress, t.cancel);
    run.setDestination(store());
    EXPECT_EQ(run.backUpItem(file, 0, false, false, safety), BackupRun::ItemOutcome::Copied);
    EXPECT_EQ(src.read(safety), "v2");
    EXPECT_TRUE(src.exists(safety + QStringLiteral(".hxc")));
    EXPECT_EQ(src.read(inStore("a«0001».txt")), "v1");
    EXPECT_FALSE(src.exists(inStore("a«0002».txt")));
    EXPECT_TRUE(test::leftoversIn(snapshot()).isEmpty());
}

} // namespace
} // namespace harbex
