#include "TestContext.h"
#include "TestDir.h"

#include "core/util/DateValues.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace harbex;
using harbex::test::TestContext;
using harbex::test::TestDir;

namespace {

QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// --- Path splitting ---

struct SplitCase {
    const char* path;
    const char* name;
    const char* location;
    const char* firstName;
    const char* ext;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class PathSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitting, GivesNameLocationFirstNameAndExtension)
{
    const SplitCase& c = GetParam();
    const QString path = qs(c.path);
    EXPECT_EQ(CFileName(path), qs(c.name)) << c.path;
    EXPECT_EQ(CFileLocation(path), qs(c.location)) << c.path;
    EXPECT_EQ(CFileFirstName(path), qs(c.firstName)) << c.path;
    EXPECT_EQ(CFileExt(path), qs(c.ext)) << c.path;
    // Package names rebuild the item's name from these two parts.
    EXPECT_EQ(CFileFirstName(path) + CFileExt(path), CFileName(path)) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, PathSplitting,
                         ::testing::Values(SplitCase{"/data/a.txt", "a.txt", "/data", "a", ".txt"},
                                           SplitCase{"/data/", "data", "/", "data", ""},
                                           SplitCase{"/data", "data", "/", "data", ""},
                                           SplitCase{"/data//", "", "/data", "", ""},
                                           SplitCase{"/data/Site/", "Site", "/data", "Site", ""},
                                           SplitCase{"/", "/", "", "/", ""},
                                           SplitCase{"", "", "", "", ""},
                                           SplitCase{"a.txt", "a.txt", "", "a", ".txt"},
                                           SplitCase{".profile", ".profile", "", "", ".profile"},
                                           SplitCase{"/home/u/.profile", ".profile", "/home/u", "", ".profile"},
                                           SplitCase{"a.b.txt", "a.b.txt", "", "a.b", ".txt"},
                                           SplitCase{"/data.old/readme", "readme", "/data.old", "readme", ""},
                                           SplitCase{"/d/تقارير.doc", "تقارير.doc", "/d", "تقارير", ".doc"}));

// --- QuoteRmove and Sort ---

struct QuoteCase {
    const char* text;
    const char* result;
};

void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << '[' << c.text << ']';
}

class QuoteRemoval : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRemoval, RemovesOnePairAndChangesTheCallersText)
{
    QString text = qs(GetParam().text);
    const QString result = QuoteRmove(text);
    EXPECT_EQ(result, qs(GetParam().result));
    EXPECT_EQ(text, result);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuoteRemoval,
                         ::testing::Values(QuoteCase{"\"\"", "\"\""}, QuoteCase{"\"a\"", "a"},
                                           QuoteCase{"\"\"\"", "\""}, QuoteCase{"\"\"a\"\"", "\"a\""},
                                           QuoteCase{"\"a", "\"a"}, QuoteCase{"a\"", "a\""},
                                           QuoteCase{"\"/data/my file\"", "/data/my file"},
                                           QuoteCase{"", ""}));

TEST(Sort, IgnoresCaseAndKeepsEqualTextsInOrder)
{
    QStringList items{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
    Sort(items);
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));

    QStringList mixed{QStringLiteral("May«0002».doc"), QStringLiteral("may«0001».doc"),
                      QStringLiteral("Apr«0001».doc")};
    Sort(mixed);
    EXPECT_EQ(mixed, (QStringList{QStringLiteral("Apr«0001».doc"), QStringLiteral("may«0001».doc"),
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
    EXPECT_EQ(sizeText(GetParam().bytes), qs(GetParam().text)) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SizeTexts,
                         ::testing::Values(SizeCase{0, "0Byte"}, SizeCase{1024, "1024Byte"},
                                           SizeCase{1025, "1.0KByte"}, SizeCase{1048576, "1024.0KByte"},
                                           SizeCase{1048577, "1.0MByte"}, SizeCase{1572864, "1.5MByte"},
                                           SizeCase{3LL * 1024 * 1024 * 1024, "3072.0MByte"}));

TEST(SizeTexts, UseTheLocalesDecimalSeparatorWithoutGrouping)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString kilo = sizeText(1048576);
    const QString mega = sizeText(1572864);
    const QString bytes = sizeText(1024);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(kilo, QStringLiteral("1024,0KByte"));
    EXPECT_EQ(mega, QStringLiteral("1,5MByte"));
    EXPECT_EQ(bytes, QStringLiteral("1024Byte"));
}

void makeSparseFile(const QString& path, qint64 size)
{
    const int fd = ::open(pathToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0) << std::strerror(errno);
    ::close(fd);
}

TEST(PathSize, CountsBeyondTwoGibibytes)
{
    TestContext t;
    TestDir d;
    const qint64 big = 3LL * 1024 * 1024 * 1024 + 7;
    makeSparseFile(d.path(QStringLiteral("big.img")), big);
    EXPECT_EQ(PathSize(t.ctx, d.path(QStringLiteral("big.img")), false), big);
    EXPECT_EQ(PathSize(t.ctx, d.path(), false), big);
    EXPECT_EQ(CPathSize(t.ctx, d.path(QStringLiteral("big.img"))), QStringLiteral("3072.0MByte"));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

TEST(PathSize, CountsOwnFilesOrTheWholeTreeAndNeverFollowsLinks)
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

    EXPECT_EQ(PathSize(t.ctx, tree, false), 100);
    EXPECT_EQ(PathSize(t.ctx, tree, true), 123);
    EXPECT_EQ(PathSize(t.ctx, tree + QStringLiteral("/"), true), 123);
    EXPECT_EQ(CPathSize(t.ctx, tree), QStringLiteral("123Byte"));
    EXPECT_GT(t.pump.turns, 0);
}

TEST(PathSize, MissingPathIsMinusOneAndShowsNothing)
{
    TestContext t;
    TestDir d;
    EXPECT_EQ(PathSize(t.ctx, d.path(QStringLiteral("nothing")), true), -1);
    EXPECT_EQ(CPathSize(t.ctx, d.path(QStringLiteral("nothing"))), QString());
    EXPECT_EQ(CPathSize(t.ctx, d.file(QStringLiteral("empty"))), QStringLiteral("0Byte"));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

TEST(PathSize, FailureInsideTheTreeGivesZeroAndOneErrorBox)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/a"), QByteArray(10, 'a'));
    d.file(QStringLiteral("tree/sub/b"), QByteArray(10, 'b'));
    const QString sub = d.path(QStringLiteral("tree/sub"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == sub ? FsError::fromErrno(EACCES) : FsError{};
    };
    EXPECT_EQ(PathSize(t.ctx, d.path(QStringLiteral("tree")), true), 0);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    const QString text = t.dialogs.messages.front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error %1 in line ").arg(EACCES))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("in procedure PathSize of Module MFileDosShell")));
    EXPECT_TRUE(text.contains(FsError::fromErrno(EACCES).text));
    EXPECT_EQ(CPathSize(t.ctx, d.path(QStringLiteral("tree"))), QString());
}

// --- Dates ---

const QDateTime kOld = makeDate(2010, 3, 4, 12, 0, 0);
const QDateTime kMid = makeDate(2015, 6, 7, 12, 30, 0);
const QDateTime kLate = makeDate(2020, 9, 10, 12, 45, 5);

TEST(PathDate, MissingPathAndFailedWalkHaveTheirOwnDates)
{
    TestContext t;
    TestDir d;
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("nothing"))), dateMissing());
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    d.file(QStringLiteral("tree/sub/a"), "a", kMid);
    const QString sub = d.path(QStringLiteral("tree/sub"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == sub ? FsError::fromErrno(EIO) : FsError{};
    };
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("tree"))), dateZero());
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages.front().text.endsWith(QStringLiteral("in procedure PathDate of Module MFileDosShell")));
}

TEST(PathDate, FileIsItsOwnTimeAndEmptyFolderItsFolderTime)
{
    TestContext t;
    TestDir d;
    EXPECT_EQ(PathDate(t.ctx, d.file(QStringLiteral("a.txt"), "x", kMid)), kMid);
    d.folder(QStringLiteral("empty"), kOld);
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("empty"))), kOld);
    d.folder(QStringLiteral("shell/inner/innermost"), kMid);
    d.touch(QStringLiteral("shell/inner"), kOld);
    d.touch(QStringLiteral("shell"), kOld);
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("shell"))), kMid);
}

TEST(PathDate, FileAddedWithAnOldTimeOrRemovedChangesTheDate)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("photos/a.jpg"), "a", kMid);
    d.folder(QStringLiteral("photos"), kMid);
    const QString tree = d.path(QStringLiteral("photos"));
    ASSERT_EQ(PathDate(t.ctx, tree), kMid);

    d.file(QStringLiteral("photos/from-camera.jpg"), "b", kOld);
    const QDateTime afterAdding = PathDate(t.ctx, tree);
    EXPECT_GT(afterAdding, kMid);

    d.touch(QStringLiteral("photos"), kMid);
    ASSERT_EQ(PathDate(t.ctx, tree), kMid);
    ASSERT_EQ(::unlink(pathToBytes(d.path(QStringLiteral("photos/a.jpg"))).constData()), 0);
    EXPECT_GT(PathDate(t.ctx, tree), kMid);
}

TEST(PathDate, PackageIsDatedByItsCommentWhateverItsOwnTime)
{
    TestContext t;
    TestDir d;
    const QString package = d.file(qs("store/May«0001».doc"), "x", kLate);
    d.file(qs("store/May«0001».doc.hxc"),
           "Backed Files Date Last Modified:05/04/2005-14:03:27+Original Location:/data\r\n", kLate);
    EXPECT_EQ(PathDate(t.ctx, package), makeDate(2005, 4, 5, 14, 3, 27));
}

TEST(PathDate, PackageInsideATreeGivesItsPackageDateNotItsContents)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/plain.txt"), "p", kMid);
    d.file(qs("tree/Site«0001»/newest.html"), "n", kLate);
    d.folder(qs("tree/Site«0001»"), kLate);
    d.file(qs("tree/Site«0001».hxc"), "Backed Files Date Last Modified:04/03/2010-12:00:00+Original Location:/w\r\n",
           kOld);
    d.touch(QStringLiteral("tree"), kOld);
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("tree"))), kMid);

    // Without its comment the package dates by its own tree.
    ASSERT_EQ(::unlink(pathToBytes(d.path(qs("tree/Site«0001».hxc"))).constData()), 0);
    d.touch(QStringLiteral("tree"), kOld);
    EXPECT_EQ(PathDate(t.ctx, d.path(QStringLiteral("tree"))), kLate);
}

// --- Deleting ---

TEST(RemoveTree, DeletesReadOnlyItemsAndRemovesLinksAsLinks)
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
    ASSERT_EQ(::chmod(pathToBytes(d.path(QStringLiteral("tree/ro/sub"))).constData(), 0555), 0);
    ASSERT_EQ(::chmod(pathToBytes(d.path(QStringLiteral("tree/ro"))).constData(), 0555), 0);

    QStringList openedUp;
    t.fs.failWhen = [&](const char* op, const QString& path) {
        if (std::strcmp(op, "setPermissions") == 0)
            openedUp.append(path);
        return FsError{};
    };
    EXPECT_TRUE(removeTree(t.fs, d.path(QStringLiteral("tree"))).ok());
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
    EXPECT_EQ(outside.read(QStringLiteral("keep/precious.txt")), QByteArrayLiteral("keep"));
    openedUp.sort();
    EXPECT_EQ(openedUp, (QStringList{d.path(QStringLiteral("tree/ro")), d.path(QStringLiteral("tree/ro/sub"))}));
}

TEST(RemoveTree, LinkToAFolderGoesAloneEvenWithATrailingSeparator)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("real/inside.txt"), "i");
    for (const QString& given : {QStringLiteral("alias"), QStringLiteral("alias/")}) {
        d.link(QStringLiteral("alias"), d.path(QStringLiteral("real")));
        EXPECT_TRUE(removeTree(t.fs, d.path(given)).ok());
        EXPECT_FALSE(d.exists(QStringLiteral("alias"))) << given.toStdString();
        EXPECT_TRUE(d.exists(QStringLiteral("real/inside.txt"))) << given.toStdString();
    }
    EXPECT_TRUE(removeTree(t.fs, d.path(QStringLiteral("not-there"))).ok());
}

TEST(DeletePath, ShowsTheFirstFailureAsAPlainMessage)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/stuck"), "s");
    d.file(QStringLiteral("tree/other"), "o");
    const QString stuck = d.path(QStringLiteral("tree/stuck"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "removeFile") == 0 && path == stuck ? FsError::fromErrno(EBUSY) : FsError{};
    };
    EXPECT_EQ(removeTree(t.fs, d.path(QStringLiteral("tree"))).code, EBUSY);
    DeletePath(t.ctx, d.path(QStringLiteral("tree")));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.front().text, FsError::fromErrno(EBUSY).text);
    EXPECT_TRUE(d.exists(QStringLiteral("tree/stuck")));

    t.fs.failWhen = nullptr;
    DeletePath(t.ctx, d.path(QStringLiteral("tree")));
    EXPECT_FALSE(d.exists(QStringLiteral("tree")));
    EXPECT_EQ(t.dialogs.messages.size(), 1);
}

// --- Volumes and the temporary folder ---

// The real file system, with a volume and a temporary folder of the test's
// choosing.
class StagedFileSystem : public test::FailingFileSystem {
public:
    VolumeInfo staged;
    QString temp;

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
    fs.staged.root = QStringLiteral("/media/usb");
    fs.staged.ready = true;
    fs.staged.bytesFree = c.free;
    t.ctx.fs = &fs;
    EXPECT_EQ(FolderFreeSpace(t.ctx, d.path(), c.needed), c.result);
    ASSERT_EQ(t.dialogs.messages.size(), c.reported ? 1 : 0);
    if (c.reported) {
        EXPECT_EQ(t.dialogs.messages.front().text,
                  QStringLiteral("Error 1004 in line 30\r\n") + qs("لا توجد مساحة كافية على القرص")
                      + QStringLiteral("\r\n/media/usb\r\nin procedure FolderFreeSpace of Module MFileDosShell"));
    }
}

INSTANTIATE_TEST_SUITE_P(Needs, FreeSpaceNeeds,
                         ::testing::Values(FreeSpaceCase{5'000'000'000LL, 5'000'000'000LL, 5'000'000'000LL, false},
                                           FreeSpaceCase{5'000'000'000LL, 4'000'000'000LL, 5'000'000'000LL, false},
                                           FreeSpaceCase{5'000'000'000LL, 5'000'000'001LL, 0, true}));

TEST(FolderFreeSpace, MissingFolderIsAFailure)
{
    TestContext t;
    TestDir d;
    EXPECT_EQ(FolderFreeSpace(t.ctx, d.path(QStringLiteral("gone")), 1), 0);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages.front().text.startsWith(QStringLiteral("Error %1 ").arg(ENOENT)));
}

TEST(FolderOnFixedDrive, AnswersTheVolumesKindAndFailsForAMissingFolder)
{
    TestContext t;
    TestDir d;
    StagedFileSystem fs;
    t.ctx.fs = &fs;
    fs.staged.fixed = true;
    EXPECT_TRUE(FolderOnFixedDrive(t.ctx, d.path()));
    fs.staged.fixed = false;
    EXPECT_FALSE(FolderOnFixedDrive(t.ctx, d.path()));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    EXPECT_FALSE(FolderOnFixedDrive(t.ctx, d.path(QStringLiteral("gone"))));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages.front().text.endsWith(
        QStringLiteral("in procedure FolderOnFixedDrive of Module MFileDosShell")));
}

TEST(TempPath, GivesTheFolderOrAFreshSubFolder)
{
    TestContext t;
    TestDir d;
    StagedFileSystem fs;
    t.ctx.fs = &fs;
    fs.temp = d.folder(QStringLiteral("tmp")) + QStringLiteral("/");

    QString none;
    bool empty = true;
    EXPECT_EQ(TempPath(t.ctx, none, empty), d.path(QStringLiteral("tmp")));

    // A file in the way goes when the folder is to start empty.
    d.file(QStringLiteral("tmp/work"), "old");
    QString name = QStringLiteral("work");
    EXPECT_EQ(TempPath(t.ctx, name, empty), d.path(QStringLiteral("tmp/work")));
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList());
    d.file(QStringLiteral("tmp/work/kept"), "k");
    bool keep = false;
    EXPECT_EQ(TempPath(t.ctx, name, keep), d.path(QStringLiteral("tmp/work")));
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(TempPath(t.ctx, name, empty), d.path(QStringLiteral("tmp/work")));
    EXPECT_EQ(d.names(QStringLiteral("tmp/work")), QStringList());
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

TEST(TempPath, LinkInTheSharedFolderIsNotTakenForTheSubFolder)
{
    TestContext t;
    TestDir d;
    TestDir elsewhere;
    StagedFileSystem fs;
    t.ctx.fs = &fs;
    fs.temp = d.folder(QStringLiteral("tmp"));
    d.link(QStringLiteral("tmp/work"), elsewhere.path());
    QString name = QStringLiteral("work");
    bool keep = false;
    EXPECT_EQ(TempPath(t.ctx, name, keep), QString());
    EXPECT_EQ(t.dialogs.messages.size(), 1);
}

} // namespace
