#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupListModel.h"
#include "core/document/ListFile.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ListFileTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    BackupListModel list;

    QString listPath() const { return dir.path("list.hxl"); }
    void writeList(const QByteArray& bytes)
    {
        dir.file("list.hxl", bytes);
        t.app.sListFile = listPath();
    }
    QStringList column(const char* key) const
    {
        QStringList out;
        for (int row = 0; row < list.count(); ++row)
            out.append(list.SubItem(row, QString::fromLatin1(key)));
        return out;
    }
};

TEST_F(ListFileTest, MissingFileIsCreatedEmptyAndKeepsCurrentValues)
{
    t.app.sListFile = dir.path("new.hxl");
    t.app.sBackupTo = QStringLiteral("/keep");
    t.app.iCopies = 7;
    GetList(t.ctx, list);
    EXPECT_TRUE(dir.exists("new.hxl"));
    EXPECT_EQ(dir.read("new.hxl"), QByteArray());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(t.app.sBackupTo, QStringLiteral("/keep"));
    EXPECT_EQ(t.app.iCopies, 7);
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
    t.app.sBackupTo = QStringLiteral("/before");
    t.app.iCopies = 3;
    writeList(GetParam().file);
    GetList(t.ctx, list);
    EXPECT_EQ(t.app.sBackupTo, GetParam().backupTo);
    EXPECT_EQ(t.app.iCopies, GetParam().copies);
    EXPECT_EQ(list.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListHeaders,
    ::testing::Values(
        HeaderCase{"WriterOrder", "BackupTo: /mnt/store\r\nBackages: 5\r\n", "/mnt/store", 5},
        HeaderCase{"AnyCaseAnywhereLastWins",
                   "\r\nbackages: 4\r\nBACKUPTO: /aa\r\nbackupto: /bb\r\nBackages: 6\r\n", "/bb", 6},
        HeaderCase{"LineFeedsOnly", "BackupTo: /lf\nBackages: 2\n", "/lf", 2},
        HeaderCase{"ShortDestinationCompleted", "BackupTo: /\r\n", "/Backup", 3},
        HeaderCase{"EmptyDestinationCompleted", "BackupTo: \r\n", "/Backup", 3},
        HeaderCase{"NoBlankLosesFirstCharacter", "BackupTo:/mnt/copies\r\n", "mnt/copies", 3},
        HeaderCase{"CopiesNotANumber", "Backages: many\r\n", "/before", 3},
        HeaderCase{"CopiesHalfToEven", "Backages: 2.5\r\n", "/before", 2},
        HeaderCase{"CopiesOutOfRange", "Backages: 70000\r\n", "/before", 3}),
    test::CaseName());

TEST_F(ListFileTest, EntriesGetTheirKindAndOddLinesAreKept)
{
    const QString file = dir.file("docs/report.doc", "12345");
    dir.file("Projects/site/index.html", "x");
    dir.folder("mail");
    const QString odd = dir.file(QStringLiteral("docs/ a, \"quoted\" name.txt"), "1");
    const QString upper = dir.file("docs/Report.doc", "1");
    writeList("BackupTo: " + pathToBytes(t.app.sBackupTo) + "\r\nBackages: 3\r\n" + pathToBytes(file) + "\r\n"
              + pathToBytes(dir.path("Projects")) + "/\r\n" + pathToBytes(dir.path("mail")) + "/*\r\n"
              + pathToBytes(dir.path("gone.txt")) + "\r\n" + pathToBytes(dir.path("nowhere")) + "/*\r\n"
              + pathToBytes(odd) + "\r\n" + pathToBytes(file) + "\r\n" + pathToBytes(upper) + "\r\n");
    GetList(t.ctx, list);

    // The vanished file is dropped, the second line naming the same path too;
    // the rule on a missing folder stays; another letter case is another file.
    EXPECT_EQ(column("Name"), (QStringList{"report", "Projects", "files in mail", "files in nowhere",
                                           " a, \"quoted\" name", "Report"}));
    EXPECT_EQ(column("Type"), (QStringList{".doc", "Folder", "Rule", "Rule", ".txt", ".doc"}));
    EXPECT_EQ(column("Location"), (QStringList{dir.path("docs"), dir.path(), dir.path("mail"), dir.path("nowhere"),
                                               dir.path("docs"), dir.path("docs")}));
    EXPECT_EQ(column("Path")[1], dir.path("Projects") + QStringLiteral("/"));
    EXPECT_EQ(column("Path")[4], odd);
    EXPECT_EQ(column("Size")[0], QStringLiteral("5Byte"));
    EXPECT_EQ(column("Size")[2], QString());
    EXPECT_EQ(column("SP"), (QStringList{"00", "00", "00", "00", "00", "00"}));
    EXPECT_EQ(list.entry(0).icon, QStringLiteral("File"));
    EXPECT_EQ(list.entry(1).icon, QStringLiteral("Folder"));
    EXPECT_EQ(list.entry(2).icon, QStringLiteral("Rule"));
    EXPECT_FALSE(t.app.bListChanged); // loading neither sets nor clears it
}

TEST_F(ListFileTest, FolderWithoutFinalSeparatorHasNoKind)
{
    dir.file("Projects/a.txt", "x");
    writeList(pathToBytes(dir.path("Projects")) + "\r\n");
    GetList(t.ctx, list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.entry(0).icon, QString());
    EXPECT_EQ(list.entry(0).type, QString());
    EXPECT_EQ(list.entry(0).size, QString());
}

TEST_F(ListFileTest, SaveWritesTheHeadersAndEveryByteOfEachPath)
{
    const QByteArray notUtf8 = pathToBytes(dir.path()) + "/caf\xe9.txt";
    dir.file(pathFromBytes(notUtf8), "x");
    const QString rule = dir.path("mail") + QStringLiteral("/*");
    writeList(notUtf8 + "\n" + pathToBytes(rule) + "\n");
    t.app.sBackupTo = QStringLiteral("/store");
    t.app.iCopies = 4;
    GetList(t.ctx, list);
    t.app.bListChanged = true;
    FileSave(t.ctx, list);
    EXPECT_EQ(dir.read("list.hxl"),
              "BackupTo: /store\r\nBackages: 4\r\n" + notUtf8 + "\r\n" + pathToBytes(rule) + "\r\n");
    EXPECT_FALSE(t.app.bListChanged);
}

TEST_F(ListFileTest, SaveWithoutAChangeTouchesNothing)
{
    writeList("BackupTo: /x\r\n");
    int writes = 0;
    t.fs.failWhen = [&](const char* op, const QString&) {
        writes += QByteArray(op) == "writeFile";
        return FsError{};
    };
    GetList(t.ctx, list);
    FileSave(t.ctx, list);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(dir.read("list.hxl"), QByteArray("BackupTo: /x\r\n"));
}

TEST_F(ListFileTest, FailedSaveKeepsTheOldFileAndTheChangeMark)
{
    const QByteArray before = "BackupTo: /old\r\nBackages: 3\r\n";
    writeList(before);
    GetList(t.ctx, list);
    t.app.sBackupTo = QStringLiteral("/new");
    t.app.bListChanged = true;
    t.fs.failWhen = [](const char* op, const QString&) {
        return QByteArray(op) == "writeFile" ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    FileSave(t.ctx, list);
    EXPECT_EQ(dir.read("list.hxl"), before);
    EXPECT_TRUE(t.app.bListChanged);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].text.contains(QStringLiteral("in procedure FileSave of Module MHarbex")));

    t.fs.failWhen = {};
    FileSave(t.ctx, list); // the next save tries again and goes through
    EXPECT_TRUE(dir.read("list.hxl").startsWith("BackupTo: /new\r\n"));
    EXPECT_FALSE(t.app.bListChanged);
}

TEST_F(ListFileTest, SavedOrderIsTheDisplayedOrder)
{
    const QString b = dir.file("b.txt", "1");
    const QString a = dir.file("a.txt", "1");
    writeList(pathToBytes(b) + "\r\n" + pathToBytes(a) + "\r\n");
    GetList(t.ctx, list);
    EXPECT_EQ(list.paths(), (QStringList{b, a})); // loading keeps the file's order
    list.sort(BackupListModel::Name);
    t.app.bListChanged = true;
    FileSave(t.ctx, list);
    EXPECT_TRUE(dir.read("list.hxl").endsWith(pathToBytes(a) + "\r\n" + pathToBytes(b) + "\r\n"));
}

} // namespace
} // namespace harbex
