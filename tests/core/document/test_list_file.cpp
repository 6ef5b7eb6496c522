#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ListFileTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    BackupList& list = t.list;

    QString listPath() const { return dir.path("list.hxl"); }
    void writeList(const QByteArray& bytes)
    {
        dir.file("list.hxl", bytes);
        list.path = listPath();
    }
    void load()
    {
        for (const Failure& f : ListFile::load(t.ctx, list))
            ADD_FAILURE() << errorBoxText(f).toStdString();
    }
    QStringList column(const char* key) const
    {
        QStringList out;
        for (int row = 0; row < list.entries.count(); ++row)
            out.append(list.entries.cell(row, QString::fromLatin1(key)));
        return out;
    }
};

TEST_F(ListFileTest, MissingFileIsCreatedEmptyAndKeepsCurrentValues)
{
    list.path = dir.path("new.hxl");
    list.destination = QStringLiteral("/keep");
    list.copies = 7;
    load();
    EXPECT_TRUE(dir.exists("new.hxl"));
    EXPECT_EQ(dir.read("new.hxl"), QByteArray());
    EXPECT_EQ(list.entries.count(), 0);
    EXPECT_EQ(list.destination, QStringLiteral("/keep"));
    EXPECT_EQ(list.copies, 7);
}

struct HeaderCase {
    const char* name;
    QByteArray file;
    QString backupTo;
    int copies;
};

class ListHeaders : public ListFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ListHeaders, ReadByTheReadersRules)
{
    list.destination = QStringLiteral("/before");
    list.copies = 3;
    writeList(GetParam().file);
    load();
    EXPECT_EQ(list.destination, GetParam().backupTo);
    EXPECT_EQ(list.copies, GetParam().copies);
    EXPECT_EQ(list.entries.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListHeaders,
    ::testing::Values(HeaderCase{"WriterOrder", "BackupTo: /mnt/store\r\nBackages: 5\r\n", "/mnt/store", 5},
                      HeaderCase{"AnyCaseAnywhereLastWins",
                                 "\r\nbackages: 4\r\nBACKUPTO: /aa\r\nbackupto: /bb\r\nBackages: 6\r\n", "/bb", 6},
                      HeaderCase{"LineFeedsOnly", "BackupTo: /lf\nBackages: 2\n", "/lf", 2},
                      HeaderCase{"ShortDestinationCompleted", "BackupTo: /\r\n", "/Backup", 3},
                      HeaderCase{"EmptyDestinationCompleted", "BackupTo: \r\n", "/Backup", 3},
                      HeaderCase{"NoBlankAfterTheColon", "BackupTo:/mnt/copies\r\nBackages:10\r\n", "/mnt/copies", 10},
                      HeaderCase{"BlanksAroundTheValueTrimmed", "BackupTo: \t /mnt/a b  \r\nBackages:  4 \r\n",
                                 "/mnt/a b", 4},
                      HeaderCase{"CopiesZeroKeepsThePrevious", "Backages: 0\r\n", "/before", 3},
                      HeaderCase{"CopiesHundredKeepsThePrevious", "Backages: 100\r\n", "/before", 3},
                      HeaderCase{"CopiesTwenty", "Backages: 20\r\n", "/before", 20},
                      HeaderCase{"CopiesTwentyOneKeepsThePrevious", "Backages: 21\r\n", "/before", 3},
                      HeaderCase{"CopiesNotANumber", "Backages: many\r\n", "/before", 3},
                      HeaderCase{"CopiesHalfToEven", "Backages: 2.5\r\n", "/before", 2},
                      HeaderCase{"CopiesOutOfRange", "Backages: 70000\r\n", "/before", 3}),
    test::CaseName());

TEST_F(ListFileTest, RelativeDestinationIsRefusedAndTheOneBeforeKept)
{
    list.destination = QStringLiteral("/before");
    writeList("BackupTo: C:\r\nBackupTo: copies/here\r\n");
    const QList<Failure> failures = ListFile::load(t.ctx, list);
    EXPECT_EQ(list.destination, QStringLiteral("/before"));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(errorBoxText(failures[0]).contains(QStringLiteral("not an absolute path and is not used: C:")));
    EXPECT_TRUE(errorBoxText(failures[1]).contains(QStringLiteral("is not used: copies/here")));
}

TEST_F(ListFileTest, APipeInPlaceOfTheListIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(pathToBytes(listPath()).constData(), 0600), 0);
    list.path = listPath();
    const QList<Failure> failures = ListFile::load(t.ctx, list); // would wait for a writer if opened plainly
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].error.code, kNotRegularFile);
}

TEST_F(ListFileTest, EntriesGetTheirKindAndOddLinesAreKept)
{
    const QString file = dir.file("docs/report.doc", "12345");
    dir.file("Projects/site/index.html", "x");
    dir.folder("mail");
    const QString odd = dir.file(QStringLiteral("docs/ a, \"quoted\" name.txt"), "1");
    const QString upper = dir.file("docs/Report.doc", "1");
    writeList("BackupTo: " + pathToBytes(list.destination) + "\r\nBackages: 3\r\n" + pathToBytes(file) + "\r\n"
              + pathToBytes(dir.path("Projects")) + "/\r\n" + pathToBytes(dir.path("mail")) + "/*\r\n"
              + pathToBytes(dir.path("gone.txt")) + "\r\n" + pathToBytes(dir.path("nowhere")) + "/*\r\n"
              + pathToBytes(odd) + "\r\n" + pathToBytes(file) + "\r\n" + pathToBytes(upper) + "\r\n");
    load();

    // The vanished file is dropped, the second line naming the same path too;
    // the rule on a missing folder stays; another letter case is another file.
    EXPECT_EQ(
        column("Name"),
        (QStringList{"report", "Projects", "files in mail", "files in nowhere", " a, \"quoted\" name", "Report"}));
    EXPECT_EQ(column("Type"), (QStringList{".doc", "Folder", "Rule", "Rule", ".txt", ".doc"}));
    EXPECT_EQ(column("Location"),
              (QStringList{dir.path("docs"), dir.path(), dir.path("mail"), dir.path("nowhere"), dir.path("docs"),
                           dir.path("docs")}));
    EXPECT_EQ(column("Path")[1], dir.path("Projects") + QStringLiteral("/"));
    EXPECT_EQ(column("Path")[4], odd);
    EXPECT_EQ(column("Size")[0], QStringLiteral("5Byte"));
    EXPECT_EQ(column("Size")[2], QString());
    EXPECT_EQ(column("SP"), (QStringList{"00", "00", "00", "00", "00", "00"}));
    EXPECT_EQ(list.entries.entry(0).icon, QStringLiteral("File"));
    EXPECT_EQ(list.entries.entry(1).icon, QStringLiteral("Folder"));
    EXPECT_EQ(list.entries.entry(2).icon, QStringLiteral("Rule"));
    EXPECT_FALSE(list.changed); // loading neither sets nor clears it
}

TEST_F(ListFileTest, FolderWithoutFinalSeparatorHasNoKind)
{
    dir.file("Projects/a.txt", "x");
    writeList(pathToBytes(dir.path("Projects")) + "\r\n");
    load();
    ASSERT_EQ(list.entries.count(), 1);
    EXPECT_EQ(list.entries.entry(0).icon, QString());
    EXPECT_EQ(list.entries.entry(0).type, QString());
    EXPECT_EQ(list.entries.entry(0).size, QString());
}

TEST_F(ListFileTest, SaveWritesTheHeadersAndEveryByteOfEachPath)
{
    const QByteArray notUtf8 = pathToBytes(dir.path()) + "/caf\xe9.txt";
    dir.file(pathFromBytes(notUtf8), "x");
    const QString rule = dir.path("mail") + QStringLiteral("/*");
    writeList(notUtf8 + "\n" + pathToBytes(rule) + "\n");
    list.destination = QStringLiteral("/store");
    list.copies = 4;
    load();
    list.changed = true;
    EXPECT_FALSE(ListFile::save(t.ctx, list));
    EXPECT_EQ(dir.read("list.hxl"),
              "BackupTo: /store\r\nBackages: 4\r\n" + notUtf8 + "\r\n" + pathToBytes(rule) + "\r\n");
    EXPECT_FALSE(list.changed);
}

TEST_F(ListFileTest, SaveWithoutAChangeTouchesNothing)
{
    writeList("BackupTo: /x\r\n");
    int writes = 0;
    t.fs.failWhen = [&](const char* op, const QString&) {
        writes += QByteArray(op) == "writeFile";
        return FsError{};
    };
    load();
    EXPECT_FALSE(ListFile::save(t.ctx, list));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(dir.read("list.hxl"), QByteArray("BackupTo: /x\r\n"));
}

TEST_F(ListFileTest, FailedSaveKeepsTheOldFileAndTheChangeMark)
{
    const QByteArray before = "BackupTo: /old\r\nBackages: 3\r\n";
    writeList(before);
    load();
    list.destination = QStringLiteral("/new");
    list.changed = true;
    t.fs.failWhen = [](const char* op, const QString&) {
        return QByteArray(op) == "writeFile" ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    const Failure failed = ListFile::save(t.ctx, list);
    EXPECT_EQ(dir.read("list.hxl"), before);
    EXPECT_TRUE(list.changed);
    EXPECT_TRUE(errorBoxText(failed).contains(QStringLiteral("in procedure FileSave of Module MHarbex")));

    t.fs.failWhen = {};
    EXPECT_FALSE(ListFile::save(t.ctx, list)); // the next save tries again and goes through
    EXPECT_TRUE(dir.read("list.hxl").startsWith("BackupTo: /new\r\n"));
    EXPECT_FALSE(list.changed);
}

TEST_F(ListFileTest, SavedOrderIsTheDisplayedOrder)
{
    const QString b = dir.file("b.txt", "1");
    const QString a = dir.file("a.txt", "1");
    writeList(pathToBytes(b) + "\r\n" + pathToBytes(a) + "\r\n");
    load();
    EXPECT_EQ(list.entries.paths(), (QStringList{b, a})); // loading keeps the file's order
    list.entries.sort(BackupListModel::Name);
    list.changed = true;
    EXPECT_FALSE(ListFile::save(t.ctx, list));
    EXPECT_TRUE(dir.read("list.hxl").endsWith(pathToBytes(a) + "\r\n" + pathToBytes(b) + "\r\n"));
}

} // namespace
} // namespace harbex
