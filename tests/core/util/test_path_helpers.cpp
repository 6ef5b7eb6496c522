/*
 * Checks the path helpers against real files and folders: splitting names, unquoting, sorting,
 * size texts, adding up trees, deleting, making folders, and answering for volumes and the
 * temporary folder. Pure text functions run from tables of cases. The rest build a small tree in a
 * TestDir, call the helper through a file system object and then look at the disk again. That
 * object is where faults come in: its failWhen hook sees an operation's name and path and returns
 * either an error or an empty FsError, and subclasses replace single answers. Results carry a
 * value beside an optional failure, so many tests check both.
 */
#include "TestContext.h"
#include "TestDir.h"

#include "core/runtime/ErrorBox.h"
#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace harbex;
using harbex::test::qs;
using harbex::test::TestContext;
using harbex::test::TestDir;

namespace {

// --- Path splitting ---

struct SplitCase {
    const char* path;
    const char* name;
    // What parentPath gives: no trailing separator except for the root itself, and empty when the
    // path has no folder part.
    const char* location;
    const char* firstName;
    // Includes the dot, so that firstName and ext joined give name again without a separator.
    const char* ext;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failing case would be listed as raw bytes. It has to stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class PathSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitting, GivesNameLocationFirstNameAndExtension)
{
    const SplitCase& c = GetParam();
    const QString path = qs(c.path);
    EXPECT_EQ(path::fileName(path), qs(c.name)) << c.path;
    EXPECT_EQ(path::parentPath(path), qs(c.location)) << c.path;
    EXPECT_EQ(path::baseName(path), qs(c.firstName)) << c.path;
    EXPECT_EQ(path::suffix(path), qs(c.ext)) << c.path;
    // Copy names rebuild the item's name from these two parts.
    EXPECT_EQ(path::baseName(path) + path::suffix(path), path::fileName(path)) << c.path;
}

// One trailing separator is dropped before the split, and only one: "/data/" gives "data" in "/",
// while "/data//" gives an empty name in "/data". The last dot of the name divides it, so
// "a.b.txt" is "a.b" and ".txt", and ".profile" is all extension. A dot in a folder, as in
// "/data.old/readme", does not count.
INSTANTIATE_TEST_SUITE_P(Paths, PathSplitting,
                         ::testing::Values(SplitCase{"/data/a.txt", "a.txt", "/data", "a", ".txt"},
                                           SplitCase{"/data/", "data", "/", "data", ""},
                                           SplitCase{"/data", "data", "/", "data", ""},
                                           SplitCase{"/data//", "", "/data", "", ""},
                                           SplitCase{"/data/Site/", "Site", "/data", "Site", ""},
                                           SplitCase{"/", "/", "", "/", ""}, SplitCase{"", "", "", "", ""},
                                           SplitCase{"a.txt", "a.txt", "", "a", ".txt"},
                                           SplitCase{".profile", ".profile", "", "", ".profile"},
                                           SplitCase{"/home/u/.profile", ".profile", "/home/u", "", ".profile"},
                                           SplitCase{"a.b.txt", "a.b.txt", "", "a.b", ".txt"},
                                           SplitCase{"/data.old/readme", "readme", "/data.old", "readme", ""},
                                           SplitCase{"/d/تقارير.doc", "تقارير.doc", "/d", "تقارير", ".doc"}));

// --- Quotes and sorting ---

struct QuoteCase {
    const char* text;
    const char* result;
};

void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << '[' << c.text << ']';
}

class QuoteRemoval : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRemoval, RemovesOnePair)
{
    EXPECT_EQ(path::unquote(qs(GetParam().text)), qs(GetParam().result));
}

// A pair goes only when there is something between the quotes: two quotes alone stay as they are,
// three become one. Just the outer pair is taken, so a doubly quoted a keeps its inner quotes, and
// a quote on one side only is left alone.
INSTANTIATE_TEST_SUITE_P(Texts, QuoteRemoval,
                         ::testing::Values(QuoteCase{"\"\"", "\"\""}, QuoteCase{"\"a\"", "a"},
                                           QuoteCase{"\"\"\"", "\""}, QuoteCase{"\"\"a\"\"", "\"a\""},
                                           QuoteCase{"\"a", "\"a"}, QuoteCase{"a\"", "a\""},
                                           QuoteCase{"\"/data/my file\"", "/data/my file"}, QuoteCase{"", ""}));

TEST(SortIgnoringCase, KeepsEqualTextsInOrder)
{
    // "A" and "a" compare equal, so their input order must survive: "A" stands before "a" in the
    // list and has to stay there. An unstable sort could swap them.
    QStringList items{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
    path::sortIgnoringCase(items);
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));

    // Here the number decides, as "May" and "may" are equal: 0001 comes before 0002. A
    // case-sensitive sort would put the capital M first and give the opposite order.
    QStringList mixed{QStringLiteral("May«0002».doc"), QStringLiteral("may«0001».doc"),
                      QStringLiteral("Apr«0001».doc")};
    path::sortIgnoringCase(mixed);
    EXPECT_EQ(mixed,
              (QStringList{QStringLiteral("Apr«0001».doc"), QStringLiteral("may«0001».doc"),
                           QStringLiteral("May«0002».doc")}));
}

// --- Sizes ---

struct SizeCase {
    qint64 bytes;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.bytes;
}

class SizeTexts : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTexts, UseStrictThresholdsAndOneDecimal)
{
    EXPECT_EQ(path::sizeText(GetParam().bytes), qs(GetParam().text)) << GetParam().bytes;
}

// A unit is used only above its threshold, not at it: 1024 stays in bytes and 1025 is 1.0KByte,
// 1048576 is still 1024.0KByte and one byte more is 1.0MByte. MByte is the largest unit, so 3 GiB
// reads 3072.0MByte.
INSTANTIATE_TEST_SUITE_P(Thresholds, SizeTexts,
                         ::testing::Values(SizeCase{0, "0Byte"}, SizeCase{1024, "1024Byte"}, SizeCase{1025, "1.0KByte"},
                                           SizeCase{1048576, "1024.0KByte"}, SizeCase{1048577, "1.0MByte"},
                                           SizeCase{1572864, "1.5MByte"},
                                           SizeCase{3LL * 1024 * 1024 * 1024, "3072.0MByte"}));

TEST(SizeTexts, UseTheLocalesDecimalSeparatorWithoutGrouping)
{
    // The default locale belongs to the whole process. The three texts are therefore collected
    // first and the C locale is set again before they are compared, as the other size tests expect
    // a decimal point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString kilo = path::sizeText(1048576);
    const QString mega = path::sizeText(1572864);
    const QString bytes = path::sizeText(1024);
    QLocale::setDefault(QLocale::c());
    // A grouped German number would read 1.024,0 here.
    EXPECT_EQ(kilo, QStringLiteral("1024,0KByte"));
    EXPECT_EQ(mega, QStringLiteral("1,5MByte"));
    EXPECT_EQ(bytes, QStringLiteral("1024Byte"));
}

// Gives a file a large length without writing its content, since ftruncate only moves the end. The
// ASSERT macros need a void function and leave only this helper, not the test that calls it.
void makeSparseFile(const QString& path, qint64 size)
{
    const int fd = ::open(pathToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0) << std::strerror(errno);
    ::close(fd);
}

TEST(TreeSize, CountsBeyondTwoGibibytes)
{
    TestContext t;
    TestDir d;
    // 3221225479 bytes, past the 2147483647 that a signed 32-bit number holds. The odd 7 shows
    // that the sum is exact to the byte; it vanishes in the rounded size text below.
    const qint64 big = 3LL * 1024 * 1024 * 1024 + 7;
    makeSparseFile(d.path(QStringLiteral("big.img")), big);
    EXPECT_EQ(path::treeSize(t.fs, d.path(QStringLiteral("big.img")), false).value, big);
    EXPECT_EQ(path::treeSize(t.fs, d.path(), false).value, big);
    const Outcome<qint64> shown = path::displayedBytes(t.fs, d.path(QStringLiteral("big.img")));
    EXPECT_EQ(path::sizeText(shown.value), QStringLiteral("3072.0MByte"));
    EXPECT_TRUE(shown.ok());
}

TEST(TreeSize, CountsOwnFilesOrTheWholeTreeAndNeverFollowsLinks)
{
    TestContext t;
    TestDir d;
    TestDir outside;
    outside.file(QStringLiteral("huge.bin"), QByteArray(5000, 'x'));
    d.file(QStringLiteral("tree/a"), QByteArray(100, 'a'));
    d.file(QStringLiteral("tree/sub/b"), QByteArray(20, 'b'));
    d.file(QStringLiteral("tree/sub/deeper/c"), QByteArray(3, 'c'));
    d.link(QStringLiteral("tree/to-huge"), outside.path(QStringLiteral("huge.bin")));
    d.link(QStringLiteral("tree/sub/to-outside"), outside.path());
    const QString tree = d.path(QStringLiteral("tree"));

    // Without sub-folders only "a" counts. With them it is 100 + 20 + 3 = 123, with or without a
    // trailing separator. Following either link would add the 5000 bytes of huge.bin.
    EXPECT_EQ(path::treeSize(t.fs, tree, false).value, 100);
    EXPECT_EQ(path::treeSize(t.fs, tree, true).value, 123);
    EXPECT_EQ(path::treeSize(t.fs, tree + QStringLiteral("/"), true).value, 123);
    // The displayed size of a folder takes in its sub-folders.
    EXPECT_EQ(path::displayedBytes(t.fs, tree).value, 123);
}

TEST(TreeSize, MissingPathIsMinusOneAndNoFailure)
{
    TestContext t;
    TestDir d;
    // A missing path is an answer, not an error: -1 sets it apart from an empty file, which gives
    // 0 at the end of this test.
    const Outcome<qint64> missing = path::treeSize(t.fs, d.path(QStringLiteral("nothing")), true);
    EXPECT_EQ(missing.value, -1);
    EXPECT_TRUE(missing.ok());
    const Outcome<qint64> none = path::displayedBytes(t.fs, d.path(QStringLiteral("nothing")));
    EXPECT_EQ(none.value, -1);
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(path::displayedBytes(t.fs, d.file(QStringLiteral("empty"))).value, 0);
}

TEST(TreeSize, FailureInsideTheTreeGivesZeroAndItsErrorBox)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/a"), QByteArray(10, 'a'));
    d.file(QStringLiteral("tree/sub/b"), QByteArray(10, 'b'));
    const QString sub = d.path(QStringLiteral("tree/sub"));
    // Only the listing of "tree/sub" fails; the empty FsError lets every other operation go ahead.
    // The lambda holds sub by reference, so sub must outlive the calls below.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == sub ? FsError::fromErrno(EACCES) : FsError{};
    };
    const Outcome<qint64> size = path::treeSize(t.fs, d.path(QStringLiteral("tree")), true);
    // The 10 bytes of "tree/a" are not handed out as a partial sum.
    EXPECT_EQ(size.value, 0);
    ASSERT_TRUE(size.failure);
    const QString text = errorBoxText(size.failure);
    // The line number in the message is left open here; only the error number, the system's text
    // and the procedure name are fixed.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error %1 in line ").arg(EACCES))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("in procedure PathSize of Module MFileDosShell")));
    EXPECT_TRUE(text.contains(FsError::fromErrno(EACCES).text));
    const Outcome<qint64> shown = path::displayedBytes(t.fs, d.path(QStringLiteral("tree")));
    // displayedBytes turns a failure into -1, the same value as for a missing path, so a caller
    // has to look at failure to tell them apart. The box names the outer procedure, CPathSize, not
    // PathSize.
    EXPECT_EQ(shown.value, -1);
    EXPECT_TRUE(errorBoxText(shown.failure).endsWith(QStringLiteral("in procedure CPathSize of Module MFileDosShell")));
}

// --- Deleting ---

// Each case runs with one thread and with several emptying the folders.
class RemoveTree : public ::testing::TestWithParam<int> {};

TEST_P(RemoveTree, DeletesReadOnlyItemsAndRemovesLinksAsLinks)
{
    TestContext t;
    TestDir d;
    TestDir outside;
    outside.file(QStringLiteral("keep/precious.txt"), "keep");
    d.file(QStringLiteral("tree/ro/f1"), "1");
    d.file(QStringLiteral("tree/ro/sub/f2"), "2");
    d.file(QStringLiteral("tree/readonly.txt"), "r");
    d.link(QStringLiteral("tree/ro/to-outside"), outside.path(QStringLiteral("keep")));
    ASSERT_EQ(::chmod(pathToBytes(d.path(QStringLiteral("tree/readonly.txt"))).constData(), 0444), 0);
    // Without write permission on a folder its entries cannot be unlinked, so removeTree has to
    // open up "ro" and "ro/sub" first. A read-only file needs no such step, because unlinking
    // depends on the folder that holds it.
    ASSERT_EQ(::chmod(pathToBytes(d.path(QStringLiteral("tree/ro/sub"))).constData(), 0555), 0);
    ASSERT_EQ(::chmod(pathToBytes(d.path(QStringLiteral("tree/ro"))).constData(), 0555), 0);

    QStringList openedUp;
    // The hook serves as a recorder here: it notes each path whose permissions are changed and
    // never fails anything.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        if (std::strcmp(op, "setPermissions") == 0)
            openedUp.append(path);
        return FsError{};
    };
    EXPECT_TRUE(path::removeTree(t.fs, d.path(QStringLiteral("tree")), GetParam()).ok());
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
    EXPECT_EQ(outside.read(QStringLiteral("keep/precious.txt")), QByteArrayLiteral("keep"));
    // Sorted so that the comparison does not depend on the order in which the folders were
    // reached. The list also proves that neither readonly.txt nor the link's target had its
    // permissions changed.
    openedUp.sort();
    EXPECT_EQ(openedUp, (QStringList{d.path(QStringLiteral("tree/ro")), d.path(QStringLiteral("tree/ro/sub"))}));
}

TEST_P(RemoveTree, LinkToAFolderGoesAloneEvenWithATrailingSeparator)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("real/inside.txt"), "i");
    // With a trailing separator the system resolves "alias/" to the folder behind the link, so the
    // separator must not reach the delete call. The link is made anew in each round because the
    // round before removed it.
    for (const QString& given : {QStringLiteral("alias"), QStringLiteral("alias/")}) {
        d.link(QStringLiteral("alias"), d.path(QStringLiteral("real")));
        EXPECT_TRUE(path::removeTree(t.fs, d.path(given), GetParam()).ok());
        EXPECT_FALSE(d.exists(QStringLiteral("alias"))) << given.toStdString();
        EXPECT_TRUE(d.exists(QStringLiteral("real/inside.txt"))) << given.toStdString();
    }
    // Nothing to delete counts as success.
    EXPECT_TRUE(path::removeTree(t.fs, d.path(QStringLiteral("not-there")), GetParam()).ok());
}

TEST_P(RemoveTree, StopsAtTheFirstFailureAndGoesThroughOnARetry)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/stuck"), "s");
    d.file(QStringLiteral("tree/other"), "o");
    const QString stuck = d.path(QStringLiteral("tree/stuck"));
    // Only "stuck" refuses to go. Whether "other" is already gone at that point is not checked, as
    // it depends on the order of the work.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "removeFile") == 0 && path == stuck ? FsError::fromErrno(EBUSY) : FsError{};
    };
    const FsError failed = path::removeTree(t.fs, d.path(QStringLiteral("tree")), GetParam());
    EXPECT_EQ(failed.code, EBUSY);
    EXPECT_EQ(failed.text, FsError::fromErrno(EBUSY).text);
    EXPECT_TRUE(d.exists(QStringLiteral("tree/stuck")));

    // Clearing the hook lets the same call finish what the first one left, so a half-deleted tree
    // must be valid input.
    t.fs.failWhen = nullptr;
    EXPECT_TRUE(path::removeTree(t.fs, d.path(QStringLiteral("tree")), GetParam()).ok());
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
}

// A wide and deep tree: every folder waits for the ones below it.
TEST_P(RemoveTree, RemovesAWideAndDeepTree)
{
    TestContext t;
    TestDir d;
    // Makes 12 × 5 = 60 chains of b/c/f and 12 empty folders. With "tree" and the twelve "a"
    // folders that is 145 folders, each removable only once it is empty.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 5; ++j)
            d.file(QStringLiteral("tree/a%1/b%2/c/f").arg(i).arg(j), "x");
        d.folder(QStringLiteral("tree/a%1/empty").arg(i));
    }
    d.file(QStringLiteral("tree/top"), "t");
    EXPECT_TRUE(path::removeTree(t.fs, d.path(QStringLiteral("tree")), GetParam()).ok());
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
}

// A failure deep down leaves the folders above it in place and is the one
// reported, whichever thread met it.
TEST_P(RemoveTree, AFailureBelowKeepsTheFoldersAbove)
{
    TestContext t;
    TestDir d;
    for (int i = 0; i < 8; ++i)
        d.file(QStringLiteral("tree/a%1/f").arg(i), "x");
    d.file(QStringLiteral("tree/a3/deep/stuck"), "s");
    const QString stuck = d.path(QStringLiteral("tree/a3/deep/stuck"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "removeFile") == 0 && path == stuck ? FsError::fromErrno(EBUSY) : FsError{};
    };
    // The folders above "stuck" are not empty, so trying to remove them would give an error of its
    // own. EBUSY has to come through instead.
    EXPECT_EQ(path::removeTree(t.fs, d.path(QStringLiteral("tree")), GetParam()).code, EBUSY);
    EXPECT_TRUE(d.exists(QStringLiteral("tree/a3/deep/stuck")));
}

// A file system whose listing still shows a folder that a link to another
// place has taken the place of.
class StaleListing : public test::FailingFileSystem {
public:
    // Compared with the bare name of an entry, not its path, so a match in any listed folder is
    // changed.
    QString stale; // the entry's name
    // Takes the real listing and changes only the kind reported for the stale entry. On disk it
    // remains a link, which is the state removeTree would meet if the swap came between listing
    // and deleting.
    FsResult<QList<DirEntry>> listNames(const QString& folder) const override
    {
        FsResult<QList<DirEntry>> listing = FailingFileSystem::listNames(folder);
        for (DirEntry& e : listing.value) {
            if (e.name == stale)
                e.info.kind = EntryKind::Folder;
        }
        return listing;
    }
};

// A folder that became a link after the listing goes as the link: what it
// leads to stays whole.
TEST_P(RemoveTree, AFolderThatBecameALinkGoesAsTheLink)
{
    TestDir d;
    TestDir outside;
    outside.file(QStringLiteral("keep/precious.txt"), "keep");
    d.file(QStringLiteral("tree/a/f"), "x");
    d.link(QStringLiteral("tree/was-a-folder"), outside.path(QStringLiteral("keep")));
    StaleListing fs;
    fs.stale = QStringLiteral("was-a-folder");
    // Trusting the listing would mean going into "was-a-folder" and deleting precious.txt through
    // the link.
    EXPECT_TRUE(path::removeTree(fs, d.path(QStringLiteral("tree")), GetParam()).ok());
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
    EXPECT_EQ(outside.read(QStringLiteral("keep/precious.txt")), QByteArrayLiteral("keep"));
}

INSTANTIATE_TEST_SUITE_P(Threads, RemoveTree, ::testing::Values(1, 4));

TEST(MakeFolderPath, MakesTheMissingParentsAndRefusesAFileInTheWay)
{
    test::FailingFileSystem fs;
    TestDir dir;
    // The returned error converts to true when there is one, so EXPECT_FALSE here means success.
    EXPECT_FALSE(path::makeFolderPath(fs, dir.path("a/b/c")));
    EXPECT_TRUE(fs.info(dir.path("a/b/c")).isFolder());
    EXPECT_FALSE(path::makeFolderPath(fs, dir.path("a/b"))); // already there
    dir.file("a/plain");
    // A plain file gives ENOTDIR both as a parent and as the last part of the path; it is neither
    // replaced nor taken for an existing folder.
    EXPECT_EQ(path::makeFolderPath(fs, dir.path("a/plain/d")).code, ENOTDIR);
    EXPECT_EQ(path::makeFolderPath(fs, dir.path("a/plain")).code, ENOTDIR);
    // A parent that cannot be made stops the rest.
    fs.failWhen = [](const char* op, const QString& p) {
        // Only the parent "x" is refused. The caller must get that EACCES, not the error that
        // making "y" in a missing folder would give.
        return QByteArray(op) == "makeFolder" && p.endsWith("/x") ? FsError::fromErrno(EACCES) : FsError{};
    };
    EXPECT_EQ(path::makeFolderPath(fs, dir.path("x/y")).code, EACCES);
    EXPECT_FALSE(dir.exists("x/y"));
}

// --- Volumes and the temporary folder ---

// The real file system, with a volume and a temporary folder of the test's
// choosing.
class StagedFileSystem : public test::FailingFileSystem {
public:
    VolumeInfo staged;
    QString temp;

    // Asks the real volume first so that a missing folder still fails with its true error. Only a
    // successful answer is replaced by the staged one.
    FsResult<VolumeInfo> volume(const QString& path) const override
    {
        FsResult<VolumeInfo> real = PosixFileSystem::volume(path);
        if (!real.ok())
            return real;
        return FsResult<VolumeInfo>{staged, {}};
    }
    QString tempPath() const override { return temp; }
};

struct FreeSpaceCase {
    qint64 free;
    qint64 needed;
    // The free bytes when they suffice, 0 when they do not.
    qint64 result;
    bool reported;
};

void PrintTo(const FreeSpaceCase& c, std::ostream* os)
{
    *os << "free " << c.free << " needed " << c.needed;
}

class FreeSpaceNeeds : public ::testing::TestWithParam<FreeSpaceCase> {};

TEST_P(FreeSpaceNeeds, EqualIsEnoughAndAShortageIsError1004)
{
    const FreeSpaceCase& c = GetParam();
    TestContext t;
    TestDir d;
    StagedFileSystem fs;
    // The root is the third line of the expected message, so the two texts have to match.
    fs.staged.root = QStringLiteral("/media/usb");
    fs.staged.ready = true;
    fs.staged.bytesFree = c.free;
    const Outcome<qint64> free = path::freeSpace(fs, d.path(), c.needed);
    EXPECT_EQ(free.value, c.result);
    // Ends the test on a mismatch, before the text of a failure that is not there would be asked
    // for.
    ASSERT_EQ(bool(free.failure), c.reported);
    if (c.reported) {
        EXPECT_EQ(errorBoxText(free.failure),
                  QStringLiteral("Error 1004 in line 30\r\n") + qs("There is not enough space on the disk")
                      + QStringLiteral("\r\n/media/usb\r\nin procedure FolderFreeSpace of Module MFileDosShell"));
    }
}

// With 5000000000 bytes free, a need of the same size passes and one byte more fails. The numbers
// lie beyond 32 bits, so a narrowed comparison would be noticed.
INSTANTIATE_TEST_SUITE_P(Needs, FreeSpaceNeeds,
                         ::testing::Values(FreeSpaceCase{5'000'000'000LL, 5'000'000'000LL, 5'000'000'000LL, false},
                                           FreeSpaceCase{5'000'000'000LL, 4'000'000'000LL, 5'000'000'000LL, false},
                                           FreeSpaceCase{5'000'000'000LL, 5'000'000'001LL, 0, true}));

TEST(FreeSpace, MissingFolderIsAFailure)
{
    TestContext t;
    TestDir d;
    // The value is 0 as for a shortage; the error number ENOENT tells the two apart.
    const Outcome<qint64> free = path::freeSpace(t.fs, d.path(QStringLiteral("gone")), 1);
    EXPECT_EQ(free.value, 0);
    EXPECT_TRUE(errorBoxText(free.failure).startsWith(QStringLiteral("Error %1 ").arg(ENOENT)));
}

TEST(FixedDrive, AnswersTheVolumesKindAndFailsForAMissingFolder)
{
    TestDir d;
    StagedFileSystem fs;
    fs.staged.fixed = true;
    EXPECT_TRUE(path::isOnFixedDrive(fs, d.path()).value);
    fs.staged.fixed = false;
    // False is a proper answer here and also the value for a missing folder below; only failure
    // separates them.
    const Outcome<bool> removable = path::isOnFixedDrive(fs, d.path());
    EXPECT_FALSE(removable.value);
    EXPECT_TRUE(removable.ok());

    const Outcome<bool> missing = path::isOnFixedDrive(fs, d.path(QStringLiteral("gone")));
    EXPECT_FALSE(missing.value);
    EXPECT_TRUE(errorBoxText(missing.failure)
                    .endsWith(QStringLiteral("in procedure FolderOnFixedDrive of Module MFileDosShell")));
}

TEST(TempPath, GivesTheFolderOrAFreshSubFolder)
{
    TestDir d;
    StagedFileSystem fs;
    // The separator at the end is there on purpose: the results below must come without it and
    // without a doubled one.
    fs.temp = d.folder(QStringLiteral("tmp")) + QStringLiteral("/");

    // An empty name asks for the temporary folder itself.
    EXPECT_EQ(path::tempPath(fs, QString(), true).value, d.path(QStringLiteral("tmp")));

    // A file in the way goes when the folder is to start empty.
    d.file(QStringLiteral("tmp/work"), "old");
    const QString name = QStringLiteral("work");
    // The last argument asks for an empty folder: the old file "work" gives way to a folder of
    // that name. With false the content stays, so "kept" survives the next call, and with true
    // again it is gone.
    EXPECT_EQ(path::tempPath(fs, name, true).value, d.path(QStringLiteral("tmp/work")));
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList());
    d.file(QStringLiteral("tmp/work/kept"), "k");
    EXPECT_EQ(path::tempPath(fs, name, false).value, d.path(QStringLiteral("tmp/work")));
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList{QStringLiteral("kept")});
    const Outcome<QString> fresh = path::tempPath(fs, name, true);
    EXPECT_EQ(fresh.value, d.path(QStringLiteral("tmp/work")));
    EXPECT_TRUE(fresh.ok());
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList());
}

TEST(TempPath, LinkInTheSharedFolderIsNotTakenForTheSubFolder)
{
    TestDir d;
    TestDir elsewhere;
    StagedFileSystem fs;
    fs.temp = d.folder(QStringLiteral("tmp"));
    d.link(QStringLiteral("tmp/work"), elsewhere.path());
    // Accepting the link would send the caller's files to wherever it leads. The call fails with
    // an empty path, even though the caller did not ask for an empty folder.
    const Outcome<QString> refused = path::tempPath(fs, QStringLiteral("work"), false);
    EXPECT_EQ(refused.value, QString());
    EXPECT_TRUE(
        errorBoxText(refused.failure).endsWith(QStringLiteral("in procedure TempPath of Module MFileDosShell")));
}

} // namespace
