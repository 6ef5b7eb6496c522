#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace harbex {
namespace {

using test::TestDir;

// The paths of a walk below its root, sorted.
QStringList walked(const TreeScan& scan)
{
    QStringList out;
    for (const TreeNode& node : scan.nodes) {
        if (node.depth > 0)
            out.append(node.relPath);
    }
    out.sort();
    return out;
}

TEST(TreeExclusions, TheWalkLeavesOutWhatThePatternsMatchAndCountsIt)
{
    TestDir dir;
    dir.file("keep.txt");
    dir.file("a.tmp");
    dir.file("sub/b.tmp");
    dir.file("sub/keep.c");
    dir.file("build/out/x.o"); // left out whole: its folder counts once
    dir.file("src/build");     // a file: not matched by a folder pattern
    const ExcludePatterns patterns(QStringList{QStringLiteral("*.tmp"), QStringLiteral("build/")});
    PosixFileSystem fs;
    const TreeScan scan = scanTree(fs, dir.path(), true, {&patterns, false});
    EXPECT_EQ(walked(scan), (QStringList{"keep.txt", "src", "src/build", "sub", "sub/keep.c"}));
    EXPECT_EQ(scan.excluded, 3);
    EXPECT_EQ(scan.cacheFolders, 0);
    EXPECT_TRUE(scan.ok());
}

// The listed folder itself is never left out, whatever it is or holds.
TEST(TreeExclusions, TheRootIsNeverLeftOut)
{
    TestDir dir;
    dir.file("build/CACHEDIR.TAG", kCacheTagSignature);
    dir.file("build/a.o");
    const ExcludePatterns patterns(QStringList{QStringLiteral("build/")});
    PosixFileSystem fs;
    const TreeScan scan = scanTree(fs, dir.path("build"), true, {&patterns, true});
    EXPECT_EQ(walked(scan), (QStringList{"CACHEDIR.TAG", "a.o"}));
    EXPECT_EQ(scan.excluded + scan.cacheFolders, 0);
}

struct CacheCase {
    const char* name;
    const char* entry;  // the marking entry in the folder "cache"
    QByteArray content; // a file's content
    bool left;          // the folder is left out
};

class CacheFolders : public ::testing::TestWithParam<CacheCase> {};

TEST_P(CacheFolders, AreLeftOutWholeWhenTagged)
{
    const CacheCase& c = GetParam();
    TestDir dir;
    dir.file("keep.txt");
    dir.file("cache/data/blob");
    dir.file(QStringLiteral("cache/") + QString::fromUtf8(c.entry), c.content);
    PosixFileSystem fs;
    const TreeScan scan = scanTree(fs, dir.path(), true, {nullptr, true});
    if (c.left) {
        EXPECT_EQ(walked(scan), QStringList{"keep.txt"});
        EXPECT_EQ(scan.cacheFolders, 1);
    } else {
        EXPECT_TRUE(walked(scan).contains(QStringLiteral("cache/data/blob")));
        EXPECT_EQ(scan.cacheFolders, 0);
    }
    // With the setting off nothing is left out.
    const TreeScan all = scanTree(fs, dir.path(), true, {nullptr, false});
    EXPECT_TRUE(walked(all).contains(QStringLiteral("cache/data/blob")));
    EXPECT_EQ(all.cacheFolders, 0);
}

const QByteArray kSignature(kCacheTagSignature);

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheFolders,
    ::testing::Values(CacheCase{"ExactSignature", "CACHEDIR.TAG", kSignature, true},
                      CacheCase{"SignatureAndComments", "CACHEDIR.TAG",
                                kSignature + "\n# This file is a cache directory tag.\n", true},
                      CacheCase{"OneDigitOff", "CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc56", false},
                      CacheCase{"CutShort", "CACHEDIR.TAG", "Signature: 8a477f597d28d172789f0688680", false},
                      CacheCase{"LeadingBlank", "CACHEDIR.TAG", " " + kSignature, false},
                      CacheCase{"Empty", "CACHEDIR.TAG", "", false},
                      CacheCase{"NameInOtherCase", "cachedir.tag", kSignature, false},
                      CacheCase{"NoBackupFile", ".nobackup", "", true},
                      CacheCase{"NoBackupFileWithText", ".nobackup", "anything", true}),
    test::CaseName());

// A pipe named CACHEDIR.TAG is never opened (the walk would wait for a
// writer), nor a link, which could lead anywhere: neither marks a cache.
TEST(TreeExclusions, OnlyARegularTagCounts)
{
    TestDir dir;
    dir.file("pipe/blob");
    ASSERT_EQ(::mkfifo(pathToBytes(dir.path("pipe/CACHEDIR.TAG")).constData(), 0600), 0);
    const QString tag = dir.file("tag-elsewhere", kCacheTagSignature);
    dir.file("link/blob");
    dir.link("link/CACHEDIR.TAG", tag);
    PosixFileSystem fs;
    const TreeScan scan = scanTree(fs, dir.path(), true, {nullptr, true});
    EXPECT_TRUE(walked(scan).contains(QStringLiteral("pipe/blob")));
    EXPECT_TRUE(walked(scan).contains(QStringLiteral("link/blob")));
    EXPECT_EQ(scan.cacheFolders, 0);
}

// A tag that cannot be read leaves its folder in: a backup keeps too much
// rather than too little.
TEST(TreeExclusions, AnUnreadableTagKeepsTheFolder)
{
    test::TestContext t;
    TestDir dir;
    dir.file("cache/CACHEDIR.TAG", kCacheTagSignature);
    dir.file("cache/blob");
    t.fs.failWhen = [](const char* op, const QString& path) {
        return qstrcmp(op, "readFile") == 0 && path.endsWith(QLatin1String("CACHEDIR.TAG")) ? FsError::fromErrno(EACCES)
                                                                                            : FsError{};
    };
    const TreeScan scan = scanTree(t.fs, dir.path(), true, {nullptr, true});
    EXPECT_TRUE(walked(scan).contains(QStringLiteral("cache/blob")));
    EXPECT_EQ(scan.cacheFolders, 0);
}

// The totals of one walk: the bytes of regular files only (a link's target
// is not counted), dates from files, folders and links (never from a FIFO,
// which is not stored), nothing of what the exclusions leave out, and the
// root's own entries alone without sub-folders.
// With one thread and with several.
class TreeTotalsOf : public ::testing::TestWithParam<int> {};

TEST_P(TreeTotalsOf, WhatABackupWouldStore)
{
    const int threads = GetParam();
    TestDir dir;
    const QDateTime older = QDateTime(QDate(2020, 1, 1), QTime(12, 0));
    const QDateTime newer = QDateTime(QDate(2021, 1, 1), QTime(12, 0));
    const QDateTime newest = QDateTime(QDate(2022, 1, 1), QTime(12, 0));
    dir.file("tree/a.txt", "123", older);
    dir.file("tree/sub/b.txt", "12345", newer);
    dir.file("tree/sub/skip.tmp", "1234567890", newest);
    dir.file("big", QByteArray(1000, 'x'));
    dir.link("tree/to-big", dir.path("big"));
    ASSERT_EQ(::mkfifo(pathToBytes(dir.path("tree/pipe")).constData(), 0600), 0);
    for (const char* f : {"tree/pipe", "tree/to-big"}) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {newest.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(dir.path(f)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    dir.touch("tree/sub", older);
    dir.touch("tree", older);
    const ExcludePatterns patterns(QStringList{QStringLiteral("*.tmp")});
    const test::FailingFileSystem fs;

    const TreeTotals all = addUpTree(fs, dir.path("tree"), true, {}, threads);
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.fileBytes, 3 + 5 + 10);
    EXPECT_EQ(all.newestSeconds, newest.toSecsSinceEpoch()); // the link's own time

    ::unlink(pathToBytes(dir.path("tree/to-big")).constData());
    dir.touch("tree", older);
    const TreeTotals leftOut = addUpTree(fs, dir.path("tree"), true, {&patterns, false}, threads);
    EXPECT_EQ(leftOut.fileBytes, 3 + 5);
    EXPECT_EQ(leftOut.newestSeconds, newer.toSecsSinceEpoch()); // not the FIFO's, nor the excluded file's

    const TreeTotals rootOnly = addUpTree(fs, dir.path("tree"), false, {&patterns, false}, threads);
    EXPECT_EQ(rootOnly.fileBytes, 3);
    EXPECT_EQ(rootOnly.newestSeconds, older.toSecsSinceEpoch());

    const TreeTotals file = addUpTree(fs, dir.path("big"), true, {}, threads);
    EXPECT_EQ(file.fileBytes, 1000);
    EXPECT_FALSE(addUpTree(fs, dir.path("missing"), true, {}, threads).root.exists());
}

// A folder that cannot be listed is the failure; the rest still adds up.
TEST_P(TreeTotalsOf, AFolderThatCannotBeListedIsTheFailure)
{
    TestDir dir;
    dir.file("tree/a/one", "1");
    dir.file("tree/b/deep/two", "22");
    dir.file("tree/c/three", "333");
    test::FailingFileSystem fs;
    const QString stuck = dir.path("tree/b/deep");
    fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == stuck ? FsError::fromErrno(EIO) : FsError{};
    };
    const TreeTotals totals = addUpTree(fs, dir.path("tree"), true, {}, GetParam());
    EXPECT_EQ(totals.failure.code, EIO);
    EXPECT_EQ(totals.fileBytes, 1 + 3);
}

INSTANTIATE_TEST_SUITE_P(Threads, TreeTotalsOf, ::testing::Values(1, 4));

} // namespace
} // namespace harbex
