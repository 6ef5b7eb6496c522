// A restore killed at any moment leaves no torn file: a child process
// restores a large file over the user's own and is killed with SIGKILL at a
// chosen turn of its work (an operation on the file system, or the step
// between two chunks of a file copy); the target is then either the user's
// file or the stored copy, whole, and once it is the stored copy the safety
// copy of the user's file is complete in the store.

#include "StoreBuilder.h"

#include "core/restore/RestoreCopy.h"
#include "core/store/CommentFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace harbex {
namespace {

using restore::RestoreJob;
using restore::RestoreRequest;
using test::day;
using test::StoreBuilder;
using test::TestContext;
using test::TestDir;

constexpr qsizetype kFileBytes = qsizetype(40) << 20; // five chunks of the copy

QByteArray content(char fill)
{
    QByteArray bytes(kFileBytes, fill);
    for (qsizetype i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char('0' + (i / 4096) % 10); // not one repeated byte
    return bytes;
}

// Tells the parent of every turn through a pipe; at the chosen turn it waits
// for the end that the parent brings.
class TurnReporter {
public:
    TurnReporter(int fd, int stopAt) : m_fd(fd), m_stopAt(stopAt) {}
    void turn()
    {
        const char turn = 't';
        if (::write(m_fd, &turn, 1) != 1)
            ::_exit(3);
        if (++m_turns == m_stopAt) {
            for (;;)
                ::pause();
        }
    }
    // Every operation of the scene's file system, and every step between
    // two chunks of a copy, is a turn.
    void watch(test::FailingFileSystem& fs)
    {
        fs.failWhen = [this](const char*, const QString&) {
            turn();
            return FsError{};
        };
        fs.betweenChunks = [this](const QString&) { turn(); };
    }

private:
    int m_fd;
    int m_stopAt;
    int m_turns = 0;
};

struct KilledRun {
    int turns = 0;       // turns the child reported
    bool killed = false; // it was stopped by SIGKILL
    int exitStatus = -1; // when it ended by itself
};

class RestoreKill : public ::testing::Test {
protected:
    const QByteArray stored = content('S');
    const QByteArray mine = content('m');

    struct Scene {
        TestContext t;
        TestDir src;
        StoreBuilder store{t, src};
        QString docs = src.folder("docs");
        QString target = docs + "/Big.bin";
    };

    void build(Scene& s) const
    {
        s.store.fileCopy("Big«0001».bin", stored, day(1), s.docs);
        s.src.file(s.target, mine, day(9));
    }

    // Restores copy 1 over the user's file in a child process, which is
    // killed at its turn stopAt.
    KilledRun restoreInChild(Scene& s, int stopAt) const
    {
        const QList<restore::StoredItem> items = s.store.items();
        const QList<restore::StoredCopy> copies = s.store.copies(items.at(0));
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            TurnReporter reporter(fds[1], stopAt);
            reporter.watch(s.t.fs);
            RestoreRequest request{s.store.store(), &items[0], &copies[0], copies, false};
            const auto status = RestoreJob(s.t.ctx, s.t.progress, s.t.cancel).run(request).status;
            ::_exit(status == restore::RestoreResult::Status::Restored ? 0 : 1);
        }
        ::close(fds[1]);
        KilledRun run;
        char turn;
        while (run.turns < stopAt && ::read(fds[0], &turn, 1) == 1)
            ++run.turns;
        if (run.turns == stopAt) {
            ::kill(child, SIGKILL);
            run.killed = true;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        if (WIFEXITED(status))
            run.exitStatus = WEXITSTATUS(status);
        return run;
    }

    void expectNothingTorn(Scene& s, int stopAt) const
    {
        const QByteArray now = s.src.read(s.target);
        const bool isStored = now == stored;
        EXPECT_TRUE(isStored || now == mine)
            << "turn " << stopAt << ": the target is torn (" << now.size() << " bytes)";
        EXPECT_EQ(s.src.read(s.store.inStore("Big«0001».bin")), stored) << "turn " << stopAt;
        const QString safety = s.store.inStore("Big«0021».bin");
        if (isStored) {
            EXPECT_EQ(s.src.read(safety), mine) << "turn " << stopAt << ": replaced before its safety copy was whole";
            EXPECT_TRUE(s.src.exists(store::commentPathOf(safety))) << "turn " << stopAt;
        } else if (s.src.exists(safety)) {
            EXPECT_EQ(s.src.read(safety), mine) << "turn " << stopAt;
        }
    }
};

TEST_F(RestoreKill, KilledAtAnyTurnLeavesNoTornFile)
{
    int total = 0;
    {
        Scene s;
        build(s);
        const KilledRun whole = restoreInChild(s, INT_MAX);
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(whole.exitStatus, 0);
        EXPECT_EQ(s.src.read(s.target), stored);
        EXPECT_EQ(s.src.read(s.store.inStore("Big«0021».bin")), mine);
        total = whole.turns;
    }
    // The copy of each large file takes several turns, in the safety copy
    // and in the restore alike.
    ASSERT_GE(total, 8);
    QList<int> stops;
    for (int k = 1; k < total; k += qMax(1, total / 12))
        stops.append(k);
    if (stops.last() != total - 1)
        stops.append(total - 1);
    for (int stopAt : stops) {
        Scene s;
        build(s);
        const KilledRun run = restoreInChild(s, stopAt);
        ASSERT_TRUE(run.killed) << "turn " << stopAt;
        expectNothingTorn(s, stopAt);
    }
}

} // namespace
} // namespace harbex
