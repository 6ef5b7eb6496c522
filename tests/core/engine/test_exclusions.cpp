// What a backup run leaves out: the entries that the list's "Exclude:"
// lines match, and cache folders. What is left out is neither copied nor
// looked at, so a change inside it is no change.

#include "StoreFixture.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/settings/SettingKeys.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::StoreSnapshot;
using test::TestContext;
using test::TestDir;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

class ExclusionRunTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;

    QString store() const { return t.list.destination; }
    QString projects() const { return src.path("Projects"); }

    // A project folder with something for each kind of exclusion, every
    // time in the past.
    void makeProjects()
    {
        for (const char* rel :
             {"keep.txt", "notes.tmp", "src/main.c", "src/build/x.o", "big/huge.iso", "cache/a", "cache/sub/b",
              "My Music/song.flac", "My Music/old.bak", "thumbs/t.png", ".venv/lib.py"})
            src.file(QStringLiteral("Projects/") + QString::fromUtf8(rel), rel, day(1));
        src.file("Projects/thumbs/CACHEDIR.TAG", kCacheTagSignature, day(1));
        src.file("Projects/.venv/.nobackup", QByteArray(), day(1));
        src.file("single.tmp", "listed by itself", day(1));
        settleFolders();
    }
    // Folders get a time in the past too (making their entries set them to
    // now, and an item dated now is looked at again by the next run).
    void settleFolders()
    {
        QDirIterator it(projects(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            src.touch(it.next(), day(1));
        src.touch(projects(), day(1));
    }

    QByteArray exclusions() const
    {
        return "Exclude: *.tmp\r\n"
               "exclude:  build/  \r\n"
               "EXCLUDE: "
            + pathToBytes(projects())
            + "/big/\r\n"
              "Exclude: **/cache/**\r\n"
              "Exclude: My Music/*.bak\r\n";
    }
    void runList(const QByteArray& body)
    {
        const QByteArray bytes = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n" + body;
        src.file("list.hxl", bytes);
        t.progress.lines.clear();
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), 3});
    }
    QByteArray items() const
    {
        return pathToBytes(projects()) + "/\r\n" + pathToBytes(src.path("single.tmp")) + "\r\n";
    }

    QStringList copyOf(const QString& base, int n) const
    {
        return test::copyEntries(test::snapshotTree(store()), base, n).keys();
    }

    RunResult result;
};

TEST_F(ExclusionRunTest, StoresExactlyWhatIsNotLeftOut)
{
    makeProjects();
    runList(exclusions() + items());
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_EQ(copyOf(QStringLiteral("Projects"), 1),
              (QStringList{"#", "#.hxc", "#/My Music", "#/My Music/song.flac", "#/cache", "#/keep.txt", "#/src",
                           "#/src/main.c"}));
    // A file listed by itself is copied whatever the patterns say.
    EXPECT_EQ(src.read(store() + QStringLiteral("/single«0001».tmp")), "listed by itself");
    // notes.tmp, src/build, big, cache/a, cache/sub and old.bak; thumbs and .venv.
    EXPECT_TRUE(t.progress.lines.contains(
        QStringLiteral("\tEntries left out by the list's exclusions: 6; cache folders left out: 2.")))
        << t.progress.lines.join(QLatin1Char('\n'))
               .toStdString(); // The same counts for the window, by the item's line; a file listed by
    // itself walks nothing that could be left out.
    const QString line = projects() + QLatin1Char('/');
    ASSERT_TRUE(result.leftOut.contains(line));
    EXPECT_EQ(result.leftOut.value(line).entries, 6);
    EXPECT_EQ(result.leftOut.value(line).cacheFolders, 2);
    EXPECT_EQ(result.leftOut.size(), 1);
}

TEST_F(ExclusionRunTest, AChangeInsideWhatIsLeftOutIsNoChange)
{
    makeProjects();
    runList(exclusions() + items());
    const StoreSnapshot before = test::snapshotTree(store());
    const QStringList copied = copyOf(QStringLiteral("Projects"), 1);

    src.file("Projects/src/build/x.o", "rebuilt");
    src.file("Projects/src/build/new.o", "new");
    src.file("Projects/notes.tmp", "other notes");
    src.file("Projects/big/huge.iso", "bigger");
    src.file("Projects/thumbs/t2.png", "new thumbnail");
    src.file("Projects/.venv/lib2.py", "new module");
    runList(exclusions() + items());
    EXPECT_TRUE(t.progress.lines.contains(QStringLiteral("No change since last backup for the path:")))
        << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::snapshotTree(store()), before);
    // The same change counts once the patterns are gone.
    runList(items());
    EXPECT_TRUE(copyOf(QStringLiteral("Projects"), 1).contains(QStringLiteral("#/src/build/new.o")));
    EXPECT_EQ(copyOf(QStringLiteral("Projects"), 2), copied);
}

// An "Exclude:" line applies to the items below it, as the other header
// lines do.
TEST_F(ExclusionRunTest, AHeaderLineAppliesToTheItemsBelowIt)
{
    src.file("A/x.tmp", "a", day(1));
    src.file("B/y.tmp", "b", day(1));
    src.touch(src.path("A"), day(1));
    src.touch(src.path("B"), day(1));
    runList(pathToBytes(src.path("A")) + "/\r\nExclude: *.tmp\r\n" + pathToBytes(src.path("B")) + "/\r\n");
    EXPECT_EQ(copyOf(QStringLiteral("A"), 1), (QStringList{"#", "#.hxc", "#/x.tmp"}));
    EXPECT_EQ(copyOf(QStringLiteral("B"), 1), (QStringList{"#", "#.hxc"}));
}

// A rule's copy holds its folder's top files less what the patterns match.
TEST_F(ExclusionRunTest, PatternsApplyToRules)
{
    makeProjects();
    runList("Exclude: *.tmp\r\n" + pathToBytes(projects()) + "/*\r\n");
    EXPECT_EQ(copyOf(QStringLiteral("Projects"), 1), (QStringList{"#", "#.hxc", "#/keep.txt"}));
}

TEST_F(ExclusionRunTest, TheSettingOffKeepsCacheFolders)
{
    makeProjects();
    t.settings.values.insert(setting::kExcludeCacheFolders.name(), QStringLiteral("0"));
    runList(pathToBytes(projects()) + "/\r\n");
    const QStringList copied = copyOf(QStringLiteral("Projects"), 1);
    EXPECT_TRUE(copied.contains(QStringLiteral("#/thumbs/t.png")));
    EXPECT_TRUE(copied.contains(QStringLiteral("#/.venv/lib.py")));
    EXPECT_TRUE(t.progress.lines.filter(QStringLiteral("left out")).isEmpty());
}

TEST_F(ExclusionRunTest, AnUnusablePatternIsNamedAndTheRunGoesOn)
{
    src.file("A/x.tmp", "a", day(1));
    src.touch(src.path("A"), day(1));
    runList("Exclude: !\r\nExclude:\r\n" + pathToBytes(src.path("A")) + "/\r\n");
    EXPECT_TRUE(t.progress.lines.contains(QStringLiteral("This exclusion is not a usable pattern and is not used: !")));
    EXPECT_EQ(t.progress.lines.filter(QStringLiteral("not a usable pattern")).size(),
              1); // the empty one is passed over
    EXPECT_EQ(copyOf(QStringLiteral("A"), 1), (QStringList{"#", "#.hxc", "#/x.tmp"}));
    EXPECT_EQ(result.status, RunStatus::Ok);
}

} // namespace
} // namespace harbex
