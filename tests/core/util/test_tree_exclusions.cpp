#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <gtest/gtest.h>

#include <cerrno>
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

} // namespace
} // namespace harbex
