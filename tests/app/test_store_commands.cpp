// The store commands through the real program, under a HOME of the test's
// own and without a display: a folder backed up twice with "/B", its copies
// listed, searched, and restored in parts and whole.

#include "ProgramRun.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::headlessEnvironment;
using test::ProcessRun;
using test::runProgram;
using test::TempHome;
using test::TestDir;

QDateTime when(int day)
{
    return makeDate(2024, 4, day, 10, 0, 0);
}

class StoreCommands : public ::testing::Test {
protected:
    TempHome home;
    TestDir src;
    QString docs;

    QString store() const { return home.path() + "/Backup"; }

    ProcessRun harbex(const QStringList& arguments)
    {
        return runProgram(QStringLiteral(HARBEX_EXECUTABLE), arguments, headlessEnvironment(home));
    }

    static QStringList lines(const QByteArray& out)
    {
        QStringList list = pathFromBytes(out).split('\n');
        list.removeAll(QString());
        return list;
    }

    QStringList storeNames() const
    {
        QStringList names = QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(".harbex-lock");
        return names;
    }

    // Docs backed up twice from the default list: copy 2 holds a.txt "one"
    // and sub/b.txt "two"; copy 1 a.txt "changed" and sub/new.txt too.
    void SetUp() override
    {
        docs = src.folder("Docs");
        src.file("Docs/a.txt", "one", when(1));
        src.file("Docs/sub/b.txt", "two", when(1));
        src.touch("Docs/sub", when(1));
        src.touch("Docs", when(1));
        QDir().mkpath(store());
        QDir().mkpath(home.folders().dataDir);
        src.file(home.folders().defaultList(),
                 "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n" + pathToBytes(docs) + "/\r\n");
        ASSERT_EQ(harbex({"/B"}).status, 0);
        src.file("Docs/a.txt", "changed", when(2));
        src.file("Docs/sub/new.txt", "new", when(2));
        src.touch("Docs/sub", when(2));
        ASSERT_EQ(harbex({"/B"}).status, 0);
        ASSERT_EQ(storeNames(), (QStringList{"Docs«0001»", "Docs«0001».hxc", "Docs«0002»", "Docs«0002».hxc"}));
    }
};

TEST_F(StoreCommands, CopiesListsEveryCopyOfTheItem)
{
    const ProcessRun r = harbex({"--copies", docs});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList rows = lines(r.out);
    ASSERT_EQ(rows.size(), 2);
    const QStringList first = rows.at(0).split('\t');
    const QStringList second = rows.at(1).split('\t');
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first.at(0), "N01");
    EXPECT_TRUE(QDateTime::fromString(first.at(1), "yyyy-MM-dd HH:mm:ss").isValid()) << first.at(1).toStdString();
    EXPECT_EQ(first.at(2), "2024-04-02 10:00:00");
    EXPECT_EQ(first.at(3), "13"); // changed + two + new
    EXPECT_EQ(first.at(4), store() + "/Docs«0001»");
    EXPECT_EQ(second.at(0), "N02");
    EXPECT_EQ(second.at(2), "2024-04-01 10:00:00");
    EXPECT_LE(second.at(1), first.at(1)); // copied earlier

    // The same item named by a copy's path, and the store named outright.
    EXPECT_EQ(lines(harbex({"--copies", store() + "/Docs«0002»"}).out), rows);
    EXPECT_EQ(lines(harbex({"--copies", docs + "/", "--store", store()}).out), rows);
}

TEST_F(StoreCommands, FindSearchesEveryGeneration)
{
    const ProcessRun r = harbex({"--find", "*.TXT"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList hits;
    for (const QString& row : lines(r.out)) {
        const QStringList cells = row.split('\t');
        ASSERT_EQ(cells.size(), 5) << row.toStdString();
        EXPECT_EQ(cells.at(3), docs);
        hits.append(cells.at(0) + " " + cells.at(4) + " " + cells.at(2));
    }
    hits.sort();
    EXPECT_EQ(hits,
              (QStringList{"N01 a.txt 7", "N01 sub/b.txt 3", "N01 sub/new.txt 3", "N02 a.txt 3", "N02 sub/b.txt 3"}));
    EXPECT_TRUE(pathFromBytes(r.err).contains("5 found in 2 copies"));
    // A list, or the store folder, after the pattern.
    EXPECT_EQ(lines(harbex({"--find", "NEW.*", store()}).out).size(), 1);
    EXPECT_EQ(harbex({"--find", "nothing-*"}).status, 0);
}

// Without --yes nothing is replaced: the command says what would be and
// ends with status 2; with it, the present file is kept as a safety copy
// and the stored one takes its place.
TEST_F(StoreCommands, RestoringOneFileAsksForYes)
{
    src.file("Docs/sub/b.txt", "mine", when(3));
    const QStringList before = storeNames();
    ProcessRun r = harbex({"--restore", docs, "--copy", "2", "--only", "sub/b.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(lines(r.out).contains("Would replace: " + docs + "/sub/b.txt")) << r.out.toStdString();
    EXPECT_TRUE(pathFromBytes(r.err).contains("--yes"));
    EXPECT_EQ(src.read("Docs/sub/b.txt"), "mine");
    EXPECT_EQ(storeNames(), before);

    r = harbex({"--restore", docs, "--copy", "N02", "--only", docs + "/sub/b.txt", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_EQ(src.read("Docs/sub/b.txt"), "two");
    EXPECT_EQ(src.read("Docs/a.txt"), "changed");
    EXPECT_EQ(src.read(store() + "/b«0021».txt"), "mine");
    const QStringList safety = lines(harbex({"--copies", docs + "/sub/b.txt"}).out);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_TRUE(safety.at(0).startsWith("U01\t"));
    // The restore is in the run log.
    EXPECT_TRUE(src.read(home.path() + "/.local/share/Harbex/logs/harbex.log").contains("Ended with exit status 0"));
}

TEST_F(StoreCommands, RestoringASubFolderToAnotherFolder)
{
    const QString out = src.folder("out");
    const ProcessRun r = harbex({"--restore", docs, "--only", "sub", "--to", out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(src.names("out"), QStringList{"sub"});
    EXPECT_EQ(src.names("out/sub"), (QStringList{"b.txt", "new.txt"}));
    EXPECT_EQ(src.read("out/sub/new.txt"), "new");
}

// A whole copy: over the present folder only with --yes, after a safety
// copy of it; into another folder under the item's name.
TEST_F(StoreCommands, RestoringAWholeCopy)
{
    const QStringList before = storeNames();
    ProcessRun r = harbex({"--restore", docs, "--copy", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(lines(r.out).contains("Would replace: " + docs + "/a.txt"));
    EXPECT_EQ(storeNames(), before);
    EXPECT_EQ(src.read("Docs/a.txt"), "changed");

    const QString out = src.folder("out");
    r = harbex({"--restore", docs, "--copy", "2", "--to", out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(src.read("out/Docs/a.txt"), "one");
    EXPECT_FALSE(src.exists("out/Docs/sub/new.txt"));

    src.file("Docs/a.txt", "mine", when(4));
    r = harbex({"--restore", docs, "--copy", "2", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(src.read("Docs/a.txt"), "one");
    EXPECT_EQ(src.read(store() + "/Docs«0021»/a.txt"), "mine");
}

struct UnusableCase {
    const char* name;
    QStringList arguments; // "@" stands for the Docs folder
};

class UnusableStoreCommand : public StoreCommands, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableStoreCommand, EndsWithStatus2AndChangesNothing)
{
    QStringList arguments = GetParam().arguments;
    for (QString& a : arguments)
        a.replace("@", docs);
    const QStringList before = storeNames();
    const ProcessRun r = harbex(arguments);
    EXPECT_EQ(r.status, 2) << r.out.toStdString();
    EXPECT_FALSE(r.err.isEmpty()); // what is wrong
    EXPECT_EQ(storeNames(), before);
    EXPECT_EQ(src.read("Docs/a.txt"), "changed");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnusableStoreCommand,
    ::testing::Values(UnusableCase{"NoSuchItem", {"--copies", "@/sub"}},
                      UnusableCase{"NoSuchCopy", {"--restore", "@", "--copy", "5", "--yes"}},
                      UnusableCase{"PartOutsideTheItem", {"--restore", "@", "--only", "/etc/passwd", "--yes"}},
                      UnusableCase{"PartLeavingTheCopy", {"--restore", "@", "--only", "../x", "--yes"}},
                      UnusableCase{"MissingList", {"--find", "*", "--list", "/no/such.hxl"}},
                      UnusableCase{"MissingTargetFolder", {"--restore", "@", "--to", "/no/such/folder", "--yes"}},
                      UnusableCase{"UnknownOption", {"--restore", "@", "--force"}}),
    [](const ::testing::TestParamInfo<UnusableCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace harbex
