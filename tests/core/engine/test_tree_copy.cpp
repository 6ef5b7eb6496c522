#include "StoreFixture.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/TreeCopy.h"
#include "core/runtime/ErrorBox.h"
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

class ExtractTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    QList<Failure> failures;
    // Declared last because its initialiser uses t, and the callback writes to failures; members
    // are built in the order they are declared.
    TreeCopy copier{t.fs, t.progress, &t.cancel, [this](const Failure& f) { failures.append(f); }};

    QString inStore(const QString& name) const { return t.list.destination + QLatin1Char('/') + name; }
};

TEST_F(ExtractTest, FolderPackageMergesIntoAnExistingFolder)
{
    src.file(inStore("Site«0002»/index.html"), "stored");
    src.file(inStore("Site«0002»/css/main.css"), "css");
    src.file("target/Site/index.html", "current");
    src.file("target/Site/mine.txt", "keep");
    ASSERT_TRUE(copier.extractCopy(inStore("Site«0002»"), src.path("target"), false));
    EXPECT_EQ(src.read("target/Site/index.html"), "stored");
    EXPECT_EQ(src.read("target/Site/css/main.css"), "css");
    EXPECT_EQ(src.read("target/Site/mine.txt"), "keep");
    EXPECT_EQ(t.progress.lines, (QStringList{QStringLiteral("Restoring: : ") + inStore("Site«0002»") + " - "}));
}

TEST_F(ExtractTest, FilePackageTakesTheItemsName)
{
    src.file(inStore("May«0002».doc"), "old");
    EXPECT_FALSE(copier.extractCopy(inStore("May«0002».doc"), src.path("reports"), true));
    EXPECT_EQ(failures.size(), 1); // no such folder: the copy fails
    src.folder("reports");
    ASSERT_TRUE(copier.extractCopy(inStore("May«0002».doc"), src.path("reports"), true));
    EXPECT_EQ(src.read("reports/May.doc"), "old");
    EXPECT_TRUE(t.progress.lines.isEmpty());
}

// Without its number mark the name is "..", which joined to the target would mean the folder above
// it. The copier returns false and reports one failure.
TEST_F(ExtractTest, NameThatWouldLeaveTheFolderIsRefused)
{
    src.file(inStore("..«0001»"), "x");
    EXPECT_FALSE(copier.extractCopy(inStore("..«0001»"), src.path("target"), true));
    EXPECT_EQ(failures.size(), 1);
}

// A stored tree restored as it is walked, into a target that holds a file of
// its own: what the tree holds arrives whole, the target's own file stays,
// and a folder the walk cannot read or the target cannot take costs only
// what is in it.
struct RestoredTreeCase {
    const char* name;
    std::function<void(TestDir&)> make;                                           // the stored tree, under "stored"
    std::function<FsError(const char*, const QString&, const TestDir&)> failWhen; // none: nothing fails
    QStringList missing; // entries of the tree not restored, relative to it
    int failures = 0;
};

QString chain(int depth)
{
    QString rel = QStringLiteral("stored");
    for (int i = 0; i < depth; ++i)
        rel += QStringLiteral("/d");
    return rel;
}

// Folders a, b and c, b with a folder of its own.
void threeFolders(TestDir& d)
{
    d.file("stored/a/in-a.txt", "a");
    d.file("stored/b/in-b.txt", "b");
    d.file("stored/b/deeper/in-deeper.txt", "deeper");
    d.file("stored/c/in-c.txt", "c");
}

// The hook for a case that makes op fail with EACCES on the path rel.
std::function<FsError(const char*, const QString&, const TestDir&)> denied(const char* op, const char* rel)
{
    return [op, rel](const char* at, const QString& path, const TestDir& d) {
        return std::string(at) == op && path == d.path(rel) ? FsError::fromErrno(EACCES) : FsError{};
    };
}

const RestoredTreeCase kRestoredTrees[] = {
    {"FolderChainDeeperThanTheDescriptorLimit",
     [](TestDir& d) {
         d.file(chain(150) + QStringLiteral("/bottom.txt"), "at the bottom");
         d.file("stored/top.txt", "at the top");
     },
     {},
     {},
     0},
    {"NamesThatAreNotUtf8",
     [](TestDir& d) {
         d.file(QStringLiteral("stored/") + pathFromBytes("caf\xe9") + QStringLiteral("/") + pathFromBytes("\xff.bin"),
                "raw");
         d.file(QStringLiteral("stored/") + pathFromBytes("plain\x80.txt"), "latin");
     },
     {},
     {},
     0},
    {"ManyFoldersOfManyFiles",
     [](TestDir& d) {
         for (int f = 0; f < 12; ++f) {
             for (int i = 0; i < 30; ++i)
                 d.file(QStringLiteral("stored/f%1/g%2/n%3.txt").arg(f).arg(f % 3).arg(i), QByteArray::number(f + i));
         }
     },
     {},
     {},
     0},
    {"AFolderThatCannotBeListed",
     threeFolders,
     denied("list", "stored/b"),
     {"b/in-b.txt", "b/deeper", "b/deeper/in-deeper.txt"},
     1},
    {"AFolderTheTargetCannotTake",
     threeFolders,
     denied("makeFolder", "target/b"),
     {"b", "b/in-b.txt", "b/deeper", "b/deeper/in-deeper.txt"},
     1},
};

class RestoredTrees : public ExtractTest, public ::testing::WithParamInterface<RestoredTreeCase> {};

TEST_P(RestoredTrees, ArriveWholeButForWhatCouldNotBeRead)
{
    const RestoredTreeCase& c = GetParam();
    c.make(src);
    src.file("target/mine.txt", "the target's own");
    if (c.failWhen)
        t.fs.failWhen = [this, &c](const char* op, const QString& path) { return c.failWhen(op, path, src); };
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Fewer descriptors than the deepest tree is deep: a walk that held one
    // open for each folder on its way down could not go on.
    struct rlimit few = before;
    few.rlim_cur = 96;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const bool restored = copier.extractTo(src.path("stored"), src.path("target"), true);
    ::setrlimit(RLIMIT_NOFILE, &before);
    t.fs.failWhen = nullptr;

    EXPECT_EQ(restored, c.failures == 0);
    EXPECT_EQ(failures.size(), c.failures);
    test::StoreSnapshot expected = test::snapshotTree(src.path("stored"));
    for (const QString& rel : c.missing)
        expected.remove(rel);
    expected.insert(QStringLiteral("mine.txt"), "the target's own");
    EXPECT_EQ(test::snapshotTree(src.path("target")), expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, RestoredTrees, ::testing::ValuesIn(kRestoredTrees), test::CaseName());

// Two names of one stored file in different folders are restored as two
// names of one file, and each folder keeps its own time.
TEST_F(ExtractTest, HardLinksAcrossFoldersStayOneFile)
{
    const QDateTime day = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    const QString first = src.file("stored/a/one.txt", "one file, two names", day);
    src.folder("stored/z");
    ASSERT_EQ(::link(pathToBytes(first).constData(), pathToBytes(src.path("stored/z/two.txt")).constData()), 0);
    src.file("stored/m/other.txt", "other", day);
    src.touch("stored/z", day);
    ASSERT_TRUE(copier.extractTo(src.path("stored"), src.path("target"), true));
    struct stat one {};
    struct stat two {};
    struct stat folder {};
    ASSERT_EQ(::lstat(pathToBytes(src.path("target/a/one.txt")).constData(), &one), 0);
    ASSERT_EQ(::lstat(pathToBytes(src.path("target/z/two.txt")).constData(), &two), 0);
    ASSERT_EQ(::lstat(pathToBytes(src.path("target/z")).constData(), &folder), 0);
    EXPECT_EQ(one.st_ino, two.st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    EXPECT_EQ(folder.st_mtim.tv_sec, day.toSecsSinceEpoch());
    EXPECT_EQ(src.read("target/m/other.txt"), "other");
}

// A restore that was killed left files under its temporary names beside
// their targets; the next restore into those folders removes them, and
// only them: not those of a restore still running, nor names of other forms.
TEST_F(ExtractTest, ClearsWhatAnEndedRestoreLeftBesideItsTargets)
{
    const QString ended = QString::number(2000000000); // above any pid a system gives
    const QString running = QString::number(::getppid());
    src.file("stored/sub/one.txt", "stored");
    src.file("target/sub/one.txt", "mine");
    const QStringList stale = {
        ".harbex-tmp-one.txt." + ended + "-3", // a file written beside its target
        ".harbex-tmp-" + ended + "-1",         // a later name of a file with several
        "sub/.harbex-tmp-one.txt." + ended + "-7",
    };
    const QStringList kept = {
        ".harbex-tmp-one.txt." + running + "-3", // a restore still running
        ".harbex-tmp-list.hxl.Ab12Cd",           // a file written whole by other means
        ".harbex-tmp-notes." + ended + "-x",     "harbex-tmp-one.txt." + ended + "-3", "sub/report." + ended + "-3",
    };
    for (const QString& rel : stale + kept)
        src.file("target/" + rel, "left");
    src.folder("target/.harbex-tmp-folder." + ended + "-2"); // no file: left alone

    ASSERT_TRUE(copier.extractTo(src.path("stored"), src.path("target"), true));
    for (const QString& rel : stale)
        EXPECT_FALSE(src.exists("target/" + rel)) << rel.toStdString();
    for (const QString& rel : kept)
        EXPECT_EQ(src.read("target/" + rel), "left") << rel.toStdString();
    EXPECT_TRUE(src.exists("target/.harbex-tmp-folder." + ended + "-2"));
    EXPECT_EQ(src.read("target/sub/one.txt"), "stored");
}

} // namespace
} // namespace harbex
