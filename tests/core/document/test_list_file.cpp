/*
 * Checks how a list file becomes a BackupList and how the list goes back to bytes, using real
 * files in a test folder. A test writes raw bytes, points the list at them, and lets
 * ListFile::load and ListFile::adopt fill the list; the save tests then mark the list changed,
 * save it, and compare the file byte for byte. Loading starts from the destination and copies the
 * list already holds, so a test that needs known fallback values sets them before the load. The
 * change mark is set before a save that has to write, because a save without it leaves the file
 * alone.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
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
    // Must stay above list, which is bound to a member of it: members are initialised in the order
    // they are declared.
    TestContext t;
    TestDir dir;
    BackupList& list = t.list;

    QString listPath() const { return dir.path("list.hxl"); }
    // Puts the bytes on disk and points the list at them, but reads nothing; a load has to follow
    // before the entries mean anything.
    void writeList(const QByteArray& bytes)
    {
        dir.file("list.hxl", bytes);
        list.path = listPath();
    }
    // Reads the list's file and lets the list take it, as a document command
    // does; the failures met on the way.
    QList<Failure> loadWithFailures()
    {
        // The destination and copies passed in are what the result carries when the file names
        // none, or names one the reader refuses.
        LoadedList loaded = ListFile::load(t.ctx, list.path, list.destination, list.copies);
        // Copied out first, because adopt is handed loaded as an rvalue and may leave it empty.
        const QList<Failure> failures = loaded.failures;
        ListFile::adopt(list, std::move(loaded));
        return failures;
    }
    // For tests that expect a clean load: each failure is recorded against the test with its text,
    // and the test still runs on to its own checks.
    void load()
    {
        for (const Failure& f : loadWithFailures())
            ADD_FAILURE() << errorBoxText(f).toStdString();
    }
    // Gives one field of the entries as a list in entry order, so a whole column is compared at
    // once: column(&BackupEntry::size) on three entries gives three sizes.
    template <class Field>
    auto column(Field field) const
    {
        // Reading a member through a const entry gives a const reference type, which a QList
        // cannot hold; decay_t strips it to the plain type. The at(0) stands inside decltype and
        // is not run, so an empty list is fine here.
        QList<std::decay_t<decltype(list.entries.at(0).*field)>> out;
        for (const BackupEntry& e : list.entries.all())
            out.append(e.*field);
        return out;
    }
};

// A list file that does not exist is no failure, since load() would report one: it is made with no
// bytes, and the values set before the load stand.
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

// One row of the header table: the file's bytes, and the destination and copies expected after a
// load that began with "/before" and 3.
struct HeaderCase {
    const char* name;
    QByteArray file;
    QString backupTo;
    int copies;
};

class ListHeaders : public ListFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ListHeaders, ReadByTheReadersRules)
{
    // Set before the load so that a refused or absent header can be told from one that was read:
    // those rows expect "/before" or 3 back.
    list.destination = QStringLiteral("/before");
    list.copies = 3;
    writeList(GetParam().file);
    load();
    EXPECT_EQ(list.destination, GetParam().backupTo);
    EXPECT_EQ(list.copies, GetParam().copies);
    EXPECT_EQ(list.entries.count(), 0);
}

// The rows go through load(), so a count that is refused keeps the 3 without being a failure. The
// accepted range ends at 20: 20 is taken, 21 is not, and 0, 100 and 70000 are refused too. 2.5 is
// rounded to the even neighbour, 2. A destination that is empty or just "/" becomes "/Backup", and
// of repeated headers the last one counts, as 4 and then 6 give 6.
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

// Unlike a bad copies count, a destination that is not absolute is a failure. Each refused line
// adds its own, in the order of the file, and neither replaces the value held before.
TEST_F(ListFileTest, RelativeDestinationIsRefusedAndTheOneBeforeKept)
{
    list.destination = QStringLiteral("/before");
    writeList("BackupTo: C:\r\nBackupTo: copies/here\r\n");
    const QList<Failure> failures = loadWithFailures();
    EXPECT_EQ(list.destination, QStringLiteral("/before"));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(errorBoxText(failures[0]).contains(QStringLiteral("not an absolute path and is not used: C:")));
    EXPECT_TRUE(errorBoxText(failures[1]).contains(QStringLiteral("is not used: copies/here")));
}

TEST_F(ListFileTest, APipeInPlaceOfTheListIsRefusedWithoutWaiting)
{
    // The path exists but is no regular file, so the load can neither read it as a list nor treat
    // it as missing and create it.
    ASSERT_EQ(::mkfifo(pathToBytes(listPath()).constData(), 0600), 0);
    list.path = listPath();
    const QList<Failure> failures = loadWithFailures(); // would wait for a writer if opened plainly
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].error.code, kNotRegularFile);
}

TEST_F(ListFileTest, EntriesGetTheirKindAndOddLinesAreKept)
{
    using Kind = BackupEntry::Kind;
    const QString file = dir.file("docs/report.doc", "12345");
    dir.file("Projects/site/index.html", "x");
    dir.folder("mail");
    const QString odd = dir.file(QStringLiteral("docs/ a, \"quoted\" name.txt"), "1");
    // Differs from the first file by one capital. Its size of 1 against 5 shows that the two
    // stayed separate files on disk.
    const QString upper = dir.file("docs/Report.doc", "1");
    // Eight item lines follow the two headers and seven entries come out, since the repeated
    // report.doc adds none.
    writeList("BackupTo: " + pathToBytes(list.destination) + "\r\nBackages: 3\r\n" + pathToBytes(file) + "\r\n"
              + pathToBytes(dir.path("Projects")) + "/\r\n" + pathToBytes(dir.path("mail")) + "/*\r\n"
              + pathToBytes(dir.path("gone.txt")) + "\r\n" + pathToBytes(dir.path("nowhere")) + "/*\r\n"
              + pathToBytes(odd) + "\r\n" + pathToBytes(file) + "\r\n" + pathToBytes(upper) + "\r\n");
    load();

    // The second line naming the same path is dropped; the vanished file and
    // the rule on a missing folder stay, marked missing; another letter case
    // is another file.
    EXPECT_EQ(column(&BackupEntry::name),
              (QStringList{"report", "Projects", "mail", "gone", "nowhere", " a, \"quoted\" name", "Report"}));
    EXPECT_EQ(column(&BackupEntry::kind),
              (QList<Kind>{Kind::File, Kind::Folder, Kind::Rule, Kind::File, Kind::Rule, Kind::File, Kind::File}));
    EXPECT_EQ(column(&BackupEntry::missing), (QList<bool>{false, false, false, true, true, false, false}));
    EXPECT_EQ(column(&BackupEntry::suffix), (QStringList{".doc", "", "", ".txt", "", ".txt", ".doc"}));
    // For a file or a folder the location is the parent folder; for a rule it is the folder the
    // rule is on.
    EXPECT_EQ(column(&BackupEntry::location),
              (QStringList{dir.path("docs"), dir.path(), dir.path("mail"), dir.path(), dir.path("nowhere"),
                           dir.path("docs"), dir.path("docs")}));
    EXPECT_EQ(column(&BackupEntry::path)[1], dir.path("Projects") + QStringLiteral("/"));
    EXPECT_EQ(column(&BackupEntry::path)[5], odd);
    // A folder's size is the sum of the files below it, here the one byte of index.html. Rules and
    // missing entries have no size and carry -1.
    EXPECT_EQ(column(&BackupEntry::size), (QList<qint64>{5, 1, -1, -1, -1, 1, 1}));
    EXPECT_TRUE(list.entries.at(0).date.isValid());
    EXPECT_FALSE(list.entries.at(3).date.isValid());
    EXPECT_EQ(column(&BackupEntry::slot), QList<int>(7, 0));
    EXPECT_FALSE(list.changed); // loading neither sets nor clears it
}

// An entry whose disk is not there is no reason to lose it: it stays in the
// list, and a save writes it as it was.
TEST_F(ListFileTest, AMissingEntryIsKeptAndSavedAsItStood)
{
    const QString there = dir.file("a.txt", "1");
    const QByteArray gone = "/media/unplugged/Photos/";
    writeList("BackupTo: /srv/store\r\nBackages: 4\r\n" + gone + "\r\n" + pathToBytes(there) + "\r\n");
    load();
    ASSERT_EQ(list.entries.count(), 2);
    // Refers to the entry inside the list, so it must be read before anything changes the entries.
    const BackupEntry& missing = list.entries.at(0);
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.kind, BackupEntry::Kind::Folder);
    EXPECT_EQ(missing.name, QStringLiteral("Photos"));
    EXPECT_EQ(missing.location, QStringLiteral("/media/unplugged"));
    EXPECT_EQ(list.destination, QStringLiteral("/srv/store"));
    // Changes a header and no entry: the saved file must show the new count while the missing path
    // keeps its bytes, final "/" included.
    list.copies = 5;
    list.changed = true;
    // A save returns a Failure that tests as false when all went well, hence EXPECT_FALSE for
    // success.
    EXPECT_FALSE(ListFile::save(t.ctx, list));
    EXPECT_EQ(dir.read("list.hxl"),
              "BackupTo: /srv/store\r\nBackages: 5\r\n" + gone + "\r\n" + pathToBytes(there) + "\r\n");
}

// The headers may come after the entries; every entry's slot is still that
// of the destination the list names.
TEST_F(ListFileTest, SlotsAreThoseOfTheDestinationTheListNames)
{
    const QString store = dir.folder("store");
    const QString file = dir.file("docs/report.doc", "1");
    // Slot 00 of report.doc in the store is taken by a report.doc from another
    // folder.
    const QString taken = dir.file(QStringLiteral("store/report\u00ab0001\u00bb.doc"), "old");
    // The comment records another folder as the origin of the copy, which is what makes slot 00
    // belong to someone else.
    ASSERT_FALSE(store::writeComment(t.fs, taken, store::commentLine(makeDate(2020, 1, 1), dir.path("elsewhere"))));
    // The destination comes after the entry on purpose. A slot worked out while reading line by
    // line would be looked up in the destination held before, not in this store.
    writeList(pathToBytes(file) + "\r\nBackupTo: " + pathToBytes(store) + "\r\n");
    load();
    ASSERT_EQ(list.entries.count(), 1);
    EXPECT_EQ(list.destination, store);
    EXPECT_EQ(list.entries.at(0).slot, 1);
}

// The folder exists, so the entry is not missing, but without the final "/" the line does not ask
// for a folder: its kind is Other and its tree is not measured, which leaves the size at -1.
TEST_F(ListFileTest, FolderWithoutFinalSeparatorHasNoKind)
{
    dir.file("Projects/a.txt", "x");
    writeList(pathToBytes(dir.path("Projects")) + "\r\n");
    load();
    ASSERT_EQ(list.entries.count(), 1);
    EXPECT_EQ(list.entries.at(0).kind, BackupEntry::Kind::Other);
    EXPECT_EQ(list.entries.at(0).suffix, QString());
    EXPECT_EQ(list.entries.at(0).size, -1);
    EXPECT_FALSE(list.entries.at(0).missing);
}

TEST_F(ListFileTest, SaveWritesTheHeadersAndEveryByteOfEachPath)
{
    // The single byte 0xE9 followed by "." is not valid UTF-8. The path must survive the way into
    // a QString and back without that byte being replaced.
    const QByteArray notUtf8 = pathToBytes(dir.path()) + "/caf\xe9.txt";
    dir.file(pathFromBytes(notUtf8), "x");
    const QString rule = dir.path("mail") + QStringLiteral("/*");
    // Written with bare line feeds, while the save is expected to end its lines with CR LF. There
    // are no headers, so the two values set next are the ones saved.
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
    // The hook serves as a probe here: it counts the writeFile calls and returns an empty error,
    // which lets each operation go on.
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
    // Only writeFile fails, as on a full disk, so the load above and the reads in the checks are
    // not touched.
    t.fs.failWhen = [](const char* op, const QString&) {
        return QByteArray(op) == "writeFile" ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    const Failure failed = ListFile::save(t.ctx, list);
    EXPECT_EQ(dir.read("list.hxl"), before);
    // The mark has to outlive the failure, because a save without it writes nothing and the new
    // destination would be lost without a word.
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
    // b stands before a so that the file's order differs from the sorted one; a load that sorted
    // would be noticed.
    writeList(pathToBytes(b) + "\r\n" + pathToBytes(a) + "\r\n");
    load();
    EXPECT_EQ(list.entries.paths(), (QStringList{b, a})); // loading keeps the file's order
    list.entries.reorder({1, 0});                         // as a view sorted by name shows them
    list.changed = true;
    EXPECT_FALSE(ListFile::save(t.ctx, list));
    EXPECT_TRUE(dir.read("list.hxl").endsWith(pathToBytes(a) + "\r\n" + pathToBytes(b) + "\r\n"));
}

} // namespace
} // namespace harbex
