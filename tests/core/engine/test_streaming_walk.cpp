// The edges of a folder copy that walks as it copies: trees deeper than the
// descriptors a process may hold, names that are not UTF-8, hard links
// across folders, and folders that change between the first walk and the
// copy.
#include "StoreFixture.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(pathToBytes(path).constData(), &st);
    return st;
}

class StreamingWalk : public ::testing::Test {
public:
    TestContext t;
    TestDir src;
    RunResult result;

    QString store() const { return t.list.destination; }
    QString item() const { return src.path("Docs") + QStringLiteral("/"); }
    QString copy(int n) const { return store() + QStringLiteral("/Docs«00%1»").arg(n, 2, 10, QLatin1Char('0')); }
    void run()
    {
        t.progress.lines.clear();
        src.file("list.hxl",
                 "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 5\r\n" + pathToBytes(item()) + "\r\n");
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), 5});
    }
    bool reportedNoChange() const
    {
        return t.progress.lines.contains(QStringLiteral("No change since last backup for the path:"));
    }
    // The source tree and copy n hold the same entries with the same bytes.
    void expectCopyHoldsTheTree(int n)
    {
        test::StoreSnapshot stored = test::snapshotTree(copy(n));
        EXPECT_EQ(stored, test::snapshotTree(src.path("Docs")));
    }
};

// A name of raw bytes, not UTF-8, as the file system holds it.
QString rawName(const QByteArray& bytes)
{
    return pathFromBytes(bytes);
}

struct TreeCase {
    const char* name;
    std::function<void(TestDir&)> make;
    std::function<void(TestDir&)> change; // a change the second run must store
};

const TreeCase kTrees[] = {
    {"FolderChainDeeperThanTheDescriptorLimit",
     [](TestDir& d) {
         QString rel = QStringLiteral("Docs");
         for (int i = 0; i < 150; ++i)
             rel += QStringLiteral("/d");
         d.file(rel + QStringLiteral("/bottom.txt"), "at the bottom", day(1));
         d.file("Docs/top.txt", "at the top", day(1));
     },
     [](TestDir& d) {
         QString rel = QStringLiteral("Docs");
         for (int i = 0; i < 150; ++i)
             rel += QStringLiteral("/d");
         d.file(rel + QStringLiteral("/bottom.txt"), "changed at the bottom", day(2));
     }},
    {"NamesThatAreNotUtf8",
     [](TestDir& d) {
         d.file(QStringLiteral("Docs/") + rawName("caf\xe9") + QStringLiteral("/") + rawName("\xff\xfe.bin"), "raw",
                day(1));
         d.file(QStringLiteral("Docs/") + rawName("plain\x80") + QStringLiteral(".txt"), "latin", day(1));
     },
     [](TestDir& d) {
         d.file(QStringLiteral("Docs/") + rawName("caf\xe9") + QStringLiteral("/") + rawName("new\xfe"), "added",
                day(2));
     }},
    {"ManyFoldersOfManyFiles",
     [](TestDir& d) {
         for (int f = 0; f < 30; ++f) {
             for (int i = 0; i < 40; ++i)
                 d.file(QStringLiteral("Docs/f%1/g%2/n%3.txt").arg(f).arg(f % 3).arg(i),
                        QByteArray::number(f * 100 + i), day(1));
         }
     },
     [](TestDir& d) { ASSERT_EQ(::unlink(pathToBytes(d.path("Docs/f17/g2/n5.txt")).constData()), 0); }},
};

class StreamedTrees : public StreamingWalk, public ::testing::WithParamInterface<TreeCase> {};

// Each tree is stored whole, then found unchanged, then stored again after a
// change, with descriptors held to a small number throughout.
TEST_P(StreamedTrees, AreStoredWholeAndComparedWithCopyOne)
{
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    GetParam().make(src);
    // Fewer descriptors than the tree is deep: a walk that held one open for
    // each folder on its way down could not go on.
    struct rlimit few = before;
    few.rlim_cur = 96;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    run();
    EXPECT_EQ(result.status, RunStatus::Ok) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    expectCopyHoldsTheTree(1);
    run();
    EXPECT_TRUE(reportedNoChange()) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    GetParam().change(src);
    run();
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_FALSE(reportedNoChange());
    expectCopyHoldsTheTree(1);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

INSTANTIATE_TEST_SUITE_P(Trees, StreamedTrees, ::testing::ValuesIn(kTrees), test::CaseName());

// Two names of one file in different folders are two names of one stored
// file, in the first copy and in the next generation, which shares it.
TEST_F(StreamingWalk, HardLinksAcrossFoldersStayOneFile)
{
    const QString first = src.file("Docs/a/one.txt", "one file, two names", day(1));
    src.folder("Docs/z");
    ASSERT_EQ(::link(pathToBytes(first).constData(), pathToBytes(src.path("Docs/z/two.txt")).constData()), 0);
    src.file("Docs/m/other.txt", "other", day(1));
    src.touch("Docs/z", day(1));
    run();
    ASSERT_EQ(result.status, RunStatus::Ok);
    const struct stat one = statOf(copy(1) + "/a/one.txt");
    EXPECT_EQ(one.st_ino, statOf(copy(1) + "/z/two.txt").st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    // The folder that got the later name keeps its own time.
    EXPECT_EQ(statOf(copy(1) + "/z").st_mtim.tv_sec, statOf(src.path("Docs/z")).st_mtim.tv_sec);

    src.file("Docs/m/other.txt", "changed", day(2));
    run();
    ASSERT_EQ(result.status, RunStatus::Ok);
    const struct stat again = statOf(copy(1) + "/a/one.txt");
    EXPECT_EQ(again.st_ino, statOf(copy(1) + "/z/two.txt").st_ino);
    EXPECT_EQ(again.st_ino, statOf(copy(2) + "/a/one.txt").st_ino); // shared with the generation before
}

struct MidWalkCase {
    const char* name;
    // Made as the copy's walk is about to list Docs/b, which the first walk
    // listed already and the copy's walk found as a folder in Docs.
    std::function<void(TestDir&)> change;
    bool unreadable; // from then on Docs/b cannot be listed
    bool storedNext; // the next run stores a new generation
};

void removeB(TestDir& d)
{
    ASSERT_EQ(::unlink(pathToBytes(d.path("Docs/b/in-b.txt")).constData()), 0);
    ASSERT_EQ(::rmdir(pathToBytes(d.path("Docs/b")).constData()), 0);
}

const MidWalkCase kMidWalk[] = {
    {"FolderReplacedByAFile",
     [](TestDir& d) {
         removeB(d);
         d.file("Docs/b", "now a file", day(3));
     },
     false, true},
    {"FolderRemoved", removeB, false, true},
    {"FolderBecomesUnreadable", [](TestDir&) {}, true, false},
};

class MidWalk : public StreamingWalk, public ::testing::WithParamInterface<MidWalkCase> {};

// A folder that changes between the first walk and the copy's: the copy
// holds everything else, the run names what it could not copy, and the next
// run sees what the copy lacks.
TEST_P(MidWalk, LeavesAWholeCopyOfTheRestAndTheNextRunSeesIt)
{
    src.file("Docs/a/in-a.txt", "a", day(1));
    src.file("Docs/b/in-b.txt", "b", day(1));
    src.file("Docs/c/in-c.txt", "c", day(1));
    run();
    ASSERT_EQ(result.status, RunStatus::Ok);
    src.file("Docs/c/in-c.txt", "c changed", day(2));

    const QString b = src.path("Docs/b");
    int listings = 0;
    t.fs.failWhen = [&, b](const char* op, const QString& path) {
        if (std::string(op) != "list" || path != b)
            return FsError{};
        if (++listings == 2)
            GetParam().change(src);
        return listings >= 2 && GetParam().unreadable ? FsError::fromErrno(EACCES) : FsError{};
    };
    run();
    EXPECT_EQ(src.read(copy(1) + "/c/in-c.txt"), "c changed");
    EXPECT_EQ(src.read(copy(1) + "/a/in-a.txt"), "a");
    EXPECT_FALSE(src.exists(copy(1) + "/b/in-b.txt"));
    EXPECT_EQ(src.read(copy(2) + "/b/in-b.txt"), "b"); // the generation before is whole
    EXPECT_TRUE(src.exists(copy(1) + ".hxc"));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);

    run();
    EXPECT_EQ(!reportedNoChange(), GetParam().storedNext) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    if (GetParam().storedNext) {
        EXPECT_EQ(result.status, RunStatus::Ok);
        expectCopyHoldsTheTree(1);
    } else {
        EXPECT_EQ(result.status, RunStatus::ItemFailed); // named again at every run
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, MidWalk, ::testing::ValuesIn(kMidWalk), test::CaseName());

} // namespace
} // namespace harbex
