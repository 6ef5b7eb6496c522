/*
 * Checks how backup copies are named, described and dated in the store. A copy's name carries a
 * slot and a copy number between marks, and a one-line comment file beside it records the item's
 * date and its original folder in an ASCII encoding. The tests go from names through encoding and
 * comments to the slot search, which rests on all of them: it builds the name for a slot, reads
 * the comment there and compares the recorded folder with the item's own. Errors are injected
 * through the failWhen hook of the test file system.
 */
#include "TestContext.h"
#include "TestDir.h"

#include "core/runtime/ErrorBox.h"
#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <unistd.h>

using namespace harbex;
using harbex::test::qs;
using harbex::test::TestContext;
using harbex::test::TestDir;

namespace {

// --- Package names ---

struct NameCase {
    const char* item;
    int copy;
    // Tells apart items of the same name from different folders; see SlotSearch below.
    int slot;
    const char* destination;
    const char* package;
};

// GoogleTest calls PrintTo to show a parameter in its messages; without it the struct would appear
// as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.item << " copy " << c.copy << " slot " << c.slot;
}

class PackageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNames, AreBuiltFromTheItemsOwnName)
{
    const NameCase& c = GetParam();
    TestContext t;
    // The value is compared before ok(), so a wrong name is shown even when the call also failed.
    const Outcome<QString> named = store::copyPath(qs(c.item), c.copy, c.slot, qs(c.destination));
    EXPECT_EQ(named.value, qs(c.package));
    EXPECT_TRUE(named.ok());
}

INSTANTIATE_TEST_SUITE_P(Items, PackageNames,
                         ::testing::Values(NameCase{"/data/Notes", 1, 0, "/b", "/b/Notes«0001»"},
                                           NameCase{"/home/u/.profile", 1, 0, "/b", "/b/«0001».profile"},
                                           NameCase{"/data/a.b.txt", 1, 0, "/b", "/b/a.b«0001».txt"},
                                           NameCase{"/data.old/Notes", 1, 0, "/b", "/b/Notes«0001»"},
                                           NameCase{"/data/Site/", 1, 0, "/b", "/b/Site«0001»"},
                                           NameCase{"/data/May.doc", store::kAnyCopy, 0, "/b", "/b/May«00??».doc"},
                                           NameCase{"/data/May.doc", 21, 0, "/b", "/b/May«0021».doc"},
                                           NameCase{"/old/May.doc", 1, 1, "/b/", "/b/May«0101».doc"},
                                           NameCase{"/old/May.doc", 99, 99, "/b", "/b/May«9999».doc"},
                                           NameCase{"/data/May.doc", 2, 0, "/", "/May«0002».doc"},
                                           NameCase{"/d/تقارير.doc", 3, 7, "/b", "/b/تقارير«0703».doc"}));

struct RefusedCase {
    int copy;
    int slot;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << "copy " << c.copy << " slot " << c.slot;
}

class RefusedPackageNames : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPackageNames, GiveNothingAndError1000)
{
    const Outcome<QString> named =
        store::copyPath(QStringLiteral("/data/May.doc"), GetParam().copy, GetParam().slot, QStringLiteral("/b"));
    EXPECT_EQ(named.value, QString());
    const QString text = errorBoxText(named.failure);
    // The line number is left open on purpose, so that the refusals may come from different
    // checks.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error 1000 in line "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nin procedure CFilePackageName of Module MHarbex")));
}

// Copies run from 1 to 99 and slots from 0 to 99, because each has two digits in the name. A third
// digit would shift the positions they are read from.
INSTANTIATE_TEST_SUITE_P(Numbers, RefusedPackageNames,
                         ::testing::Values(RefusedCase{0, 0}, RefusedCase{1, 100}, RefusedCase{1, -1},
                                           RefusedCase{100, 0}, RefusedCase{-2, 0}));

// --- Reading package names ---

struct ParseCase {
    const char* name;
    int number;
    // Kept as text, so that a missing slot, which is empty, differs from slot "00".
    const char* slot;
    const char* origin;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackageNameParts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PackageNameParts, AreReadFromTheMarks)
{
    const ParseCase& c = GetParam();
    const QString name = qs(c.name);
    EXPECT_EQ(store::copyNumberOf(name), c.number);
    EXPECT_EQ(store::slotOf(name), qs(c.slot));
    EXPECT_EQ(store::itemNameOf(name), qs(c.origin));
}

// Numbers are read backwards from the closing mark: the last two characters are the copy and the
// two before them the slot. So "1234»" gives 34 and "12", "12»" gives a copy but no slot, and "1»"
// is too short for either. The item name needs both marks and drops the text from the first
// opening mark to the last closing one, which turns a«b»c«0001».txt into a.txt.
INSTANTIATE_TEST_SUITE_P(
    Names, PackageNameParts,
    ::testing::Values(ParseCase{"/b/May«0002».doc", 2, "00", "/b/May.doc"},
                      ParseCase{"May«0123».doc", 23, "01", "May.doc"}, ParseCase{"May«00??».doc", 0, "00", "May.doc"},
                      ParseCase{"Site«0701»", 1, "07", "Site"}, ParseCase{"«0001».profile", 1, "00", ".profile"},
                      ParseCase{"May.doc", 0, "", ""}, ParseCase{"12»", 12, "", ""}, ParseCase{"1»", 0, "", ""},
                      ParseCase{"1234»", 34, "12", ""}, ParseCase{"a«b»c«0001».txt", 1, "00", "a.txt"}));

struct MarkCase {
    const char* name;
    // Stricter than marks: the text between the marks must also have the form of a slot and a
    // copy.
    bool package;
    bool marks;
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackageMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(PackageMarks, TellPackagesFromOtherNames)
{
    EXPECT_EQ(store::isCopyName(qs(GetParam().name)), GetParam().package);
    EXPECT_EQ(store::holdsCopyMarks(qs(GetParam().name)), GetParam().marks);
}

// x«1»y has its marks in order but a single character between them, so it is no package. In »x«
// the order is wrong and in the last row the closing mark is absent; neither counts as holding
// marks.
INSTANTIATE_TEST_SUITE_P(Names, PackageMarks,
                         ::testing::Values(MarkCase{"May«0001».doc", true, true}, MarkCase{"«00??»", true, true},
                                           MarkCase{"x«1»y", false, true}, MarkCase{"»x«", false, false},
                                           MarkCase{"May.doc", false, false}, MarkCase{"May«0001.doc", false, false}));

TEST(SlotText, HasAtLeastTwoDigits)
{
    EXPECT_EQ(store::slotText(0), QStringLiteral("00"));
    EXPECT_EQ(store::slotText(7), QStringLiteral("07"));
    EXPECT_EQ(store::slotText(42), QStringLiteral("42"));
}

// --- Location encoding ---

struct EncodingCase {
    const char* label;
    // Raw bytes, because a folder name on Linux need not be valid UTF-8.
    QByteArray location; // the folder's bytes
    const char* encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocationEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LocationEncoding, WritesPlainAsciiAndGivesTheExactBytesBack)
{
    const EncodingCase& c = GetParam();
    // The detour through QString must lose nothing, or the comparison of bytes at the end could
    // not hold for the row that is not UTF-8.
    const QString location = pathFromBytes(c.location);
    const QString encoded = store::encodeLocation(location);
    EXPECT_EQ(encoded, QString::fromLatin1(c.encoded));
    // Decoding has to return the same bytes, since the slot search compares the recorded folder
    // with the real one.
    EXPECT_EQ(pathToBytes(store::decodeLocation(encoded)), c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, LocationEncoding,
    ::testing::Values(EncodingCase{"plain", QByteArrayLiteral("/data/Reports"), "/data/Reports"},
                      EncodingCase{"comma", QByteArrayLiteral("/data/Data, old"), "/data/Data, old"},
                      EncodingCase{"apostrophe", QByteArrayLiteral("/data/Bob's"), "/data/Bob'27's"},
                      EncodingCase{"arabic then plain",
                                   QByteArrayLiteral("/data/\xD8\xAA\xD9\x82\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB1 2005"),
                                   "/data/'D8AAD982D8A7D8B1D98AD8B1' 2005"},
                      EncodingCase{"run at the very end",
                                   QByteArrayLiteral("/data/\xD8\xAA\xD9\x82\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB1"),
                                   "/data/'D8AAD982D8A7D8B1D98AD8B1"},
                      EncodingCase{"latin accents", QByteArrayLiteral("/data/Caf\xC3\xA9s/cr\xC3\xA8me"),
                                   "/data/Caf'C3A9's/cr'C3A8'me"},
                      EncodingCase{"not UTF-8", QByteArrayLiteral("/data/\xE9t\xE9"), "/data/'E9't'E9"},
                      EncodingCase{"apostrophe beside accents", QByteArrayLiteral("/d/'\xC3\xA9'"), "/d/'27C3A927"},
                      EncodingCase{"line end in a name", QByteArrayLiteral("/d/a\r\nb"), "/d/a'0D0A'b"}));

struct DecodingCase {
    const char* encoded;
    QByteArray decoded;
};

void PrintTo(const DecodingCase& c, std::ostream* os)
{
    *os << c.encoded;
}

class LocationDecoding : public ::testing::TestWithParam<DecodingCase> {};

// Decoding accepts any text without an error, as a comment file may have been changed by hand.
TEST_P(LocationDecoding, TogglesAtApostrophesAndDropsPairsThatAreNotHex)
{
    EXPECT_EQ(pathToBytes(store::decodeLocation(QString::fromLatin1(GetParam().encoded))), GetParam().decoded);
}

// In '4142'c'43 the pairs 41 and 42 give A and B, c is plain, and 43 gives C from a run left open.
// The pair 4G is dropped, and so is the single digit left over in '414. Small hex letters are
// accepted.
INSTANTIATE_TEST_SUITE_P(Texts, LocationDecoding,
                         ::testing::Values(DecodingCase{"'4142'c'43", QByteArrayLiteral("ABcC")},
                                           DecodingCase{"'4G'x", QByteArrayLiteral("x")},
                                           DecodingCase{"'e9", QByteArrayLiteral("\xE9")},
                                           DecodingCase{"'414", QByteArrayLiteral("A")},
                                           DecodingCase{"ab'", QByteArrayLiteral("ab")},
                                           DecodingCase{"''", QByteArray()}));

// --- Comment files ---

// What the store gives; a failure on the way fails the test.
template <class T>
T checked(const Outcome<T>& o)
{
    // Does not stop the test: the value that came with the failure is still returned and compared
    // by the caller.
    EXPECT_TRUE(o.ok()) << errorBoxText(o.failure).toStdString();
    return o.value;
}
// This wrapper and the three after it are for cases that must succeed. Tests that inject an error
// call the store functions directly and look at the failure themselves.
QString comment(TestContext& t, const QString& copy)
{
    return checked(store::readComment(t.fs, copy));
}
QDateTime copyDate(TestContext& t, const QString& copy)
{
    return checked(store::copyDate(t.fs, copy));
}
QDateTime folderDate(TestContext& t, const QString& folder)
{
    return checked(store::folderDate(t.fs, folder));
}
QString recorded(TestContext& t, const QString& copy)
{
    return checked(store::recordedFolder(t.fs, copy));
}

const QDateTime kWhen = makeDate(2005, 4, 5, 14, 3, 27);

TEST(CommentFile, HoldsOneLineEndedByCrLfBesideThePackage)
{
    TestContext t;
    const QString package = t.list.destination + qs("/Site«0001»");
    // The trailing slash of a folder is dropped first; otherwise the comment would land inside the
    // package under the bare name .hxc.
    EXPECT_EQ(store::commentPathOf(package + QStringLiteral("/")), package + QStringLiteral(".hxc"));

    const QString line = store::commentLine(kWhen, qs("/data/Bob's/تقارير"));
    // writeComment() adds the line end itself: the file read below ends in CR LF, while the line
    // that comes back from readComment() equals the one passed in.
    ASSERT_TRUE(store::writeComment(t.fs, package + QStringLiteral("/"), line).ok());
    TestDir d;
    // The Arabic folder name is the last part of the line, so its hex run has no closing
    // apostrophe.
    EXPECT_EQ(d.read(package + QStringLiteral(".hxc")),
              QByteArrayLiteral("Backed Files Date Last Modified:05/04/2005-14:03:27+Original Location:"
                                "/data/Bob'27's/'D8AAD982D8A7D8B1D98AD8B1\r\n"));
    EXPECT_EQ(comment(t, package), line);
}

TEST(CommentFile, ReadsTheFirstLineAndNothingWhenThereIsNone)
{
    TestContext t;
    TestDir d;
    const QString package = d.file(qs("May«0001».doc"));
    // A copy without a comment file is a normal case: the text is empty and the outcome is ok.
    EXPECT_EQ(comment(t, package), QString());

    d.file(qs("May«0001».doc.hxc"), "first\nsecond\r\n");
    // A bare LF ends the line just as CR LF does, and neither is part of the result.
    EXPECT_EQ(comment(t, package), QStringLiteral("first"));
    d.file(qs("May«0001».doc.hxc"), "Caf\xC3\xA9 \xE9\r\nsecond\r\n");
    // The single byte E9 is not valid UTF-8 but must survive reading unchanged, hence the
    // comparison in bytes.
    EXPECT_EQ(pathToBytes(comment(t, package)), QByteArrayLiteral("Caf\xC3\xA9 \xE9"));
}

TEST(CommentFile, UnreadableCommentIsEmptyAndTheDatesFallBack)
{
    TestContext t;
    TestDir d;
    const QDateTime own = makeDate(2019, 5, 6, 12, 0, 0);
    const QString package = d.file(qs("May«0001».doc"), "x", own);
    d.file(qs("May«0001».doc.hxc"), "Backed Files Date Last Modified:05/04/2005-14:03:27+Original Location:/\r\n");
    // Fails the reading of contents alone. Finding the file and its time still works, and the
    // fallback date below depends on that.
    t.fs.failWhen = [](const char* op, const QString&) {
        return std::strcmp(op, "readFile") == 0 ? FsError::fromErrno(EIO) : FsError{};
    };
    const Outcome<QString> unread = store::readComment(t.fs, package);
    EXPECT_EQ(unread.value, QString());
    EXPECT_TRUE(
        errorBoxText(unread.failure).endsWith(QStringLiteral("in procedure PackageComment of Class Module CPackage")));
    const Outcome<QDateTime> date = store::copyDate(t.fs, package);
    // Value and failure come together here: the file's own time is a usable fallback, but the
    // caller can still see that the comment was not read. A check of the value alone would miss
    // that.
    EXPECT_EQ(date.value, own);
    EXPECT_TRUE(date.failure);
    const Outcome<QString> folder = store::recordedFolder(t.fs, package);
    EXPECT_EQ(folder.value, QStringLiteral("??"));
    EXPECT_TRUE(folder.failure);
}

TEST(CommentFile, FailedWriteIsReturnedToTheCaller)
{
    TestContext t;
    t.fs.failWhen = [](const char* op, const QString&) {
        return std::strcmp(op, "writeFile") == 0 ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    // The system's error code reaches the caller unchanged, so a full disk can be told from other
    // errors.
    EXPECT_EQ(store::writeComment(t.fs, t.list.destination + qs("/May«0001».doc"), QStringLiteral("x")).code, ENOSPC);
}

// --- Package dates ---

struct CommentDateCase {
    const char* dateField; // what follows the label
    QDateTime date;
};

void PrintTo(const CommentDateCase& c, std::ostream* os)
{
    *os << c.dateField;
}

class CommentDates : public ::testing::TestWithParam<CommentDateCase> {};

TEST_P(CommentDates, AreReadFromFixedPositionsWithCarries)
{
    TestContext t;
    TestDir d;
    // The package's own time is in 2021, a year that no row expects, so a silent fallback to it
    // would show up as a mismatch.
    const QString package = d.file(qs("May«0001».doc"), "x", makeDate(2021, 1, 1, 12, 0, 0));
    d.file(qs("May«0001».doc.hxc"),
           QByteArray("Backed Files Date Last Modified:") + GetParam().dateField
               + QByteArray("+Original Location:/data\r\n"));
    EXPECT_EQ(copyDate(t, package), GetParam().date);
}

// Values out of range carry over: month 13 of 2005 is January 2006, and 25:61:61 on 31/12/2029 is
// 02:02:01 the next day. Two-digit years up to 29 belong to 2000 and from 30 to 1900. Behind such
// a year the time is not at its fixed place and midnight results. In "garbage" the fields read as
// 0: month 0 of 2000 is December 1999, and day 0 of that is 30 November. The last row is
// hex-decoded before the positions are counted.
INSTANTIATE_TEST_SUITE_P(Fields, CommentDates,
                         ::testing::Values(CommentDateCase{"05/04/2005-14:03:27", makeDate(2005, 4, 5, 14, 3, 27)},
                                           CommentDateCase{"05/04/2005-14:03", makeDate(2005, 4, 5, 14, 3, 0)},
                                           CommentDateCase{"05/04/2005", makeDate(2005, 4, 5)},
                                           CommentDateCase{"05/13/2005-00:00:00", makeDate(2006, 1, 5)},
                                           CommentDateCase{"32/01/99", makeDate(1999, 2, 1)},
                                           CommentDateCase{"31/12/2029-25:61:61", makeDate(2030, 1, 1, 2, 2, 1)},
                                           CommentDateCase{"01/02/29-10:11:12", makeDate(2029, 2, 1)},
                                           CommentDateCase{"5x/04/30-12:00:00", makeDate(1930, 4, 5)},
                                           CommentDateCase{"garbage", makeDate(1999, 11, 30)},
                                           CommentDateCase{"01/01/1000-00:00:00", makeDate(1000, 1, 1)},
                                           CommentDateCase{"'3035'/04/2005-01:02:03", makeDate(2005, 4, 5, 1, 2, 3)}));

TEST(CopyDate, LabelIsFoundWhateverItsCase)
{
    TestContext t;
    TestDir d;
    const QString package = d.file(qs("May«0001».doc"));
    // The label also starts two characters into the line, so the date is found relative to the
    // label and not to the start of the line.
    d.file(qs("May«0001».doc.hxc"), "x backed FILES date last modified:05/04/2005-14:03:27\r\n");
    EXPECT_EQ(copyDate(t, package), kWhen);
}

TEST(CopyDate, WithoutACommentDatesTheFileTheFolderTreeOrNothing)
{
    TestContext t;
    TestDir d;
    const QDateTime early = makeDate(2011, 2, 3, 12, 0, 0);
    const QDateTime later = makeDate(2016, 7, 8, 12, 0, 0);

    const QString file = d.file(qs("May«0002».doc"), "x", early);
    EXPECT_EQ(copyDate(t, file), early);
    // A comment without the date label does not date the package either.
    d.file(qs("May«0002».doc.hxc"), "Original Location:/data\r\n");
    EXPECT_EQ(copyDate(t, file), early);

    d.file(qs("Site«0002»/sub/page.html"), "p", early);
    // Set after the page was written, since creating it gave the folder the current time. The
    // newest time in the tree now belongs to an inner folder, not to a file or the top.
    d.folder(qs("Site«0002»/sub"), later);
    d.folder(qs("Site«0002»"), early);
    EXPECT_EQ(copyDate(t, d.path(qs("Site«0002»"))), later);
    // folderDate() on the same tree must agree with copyDate(), which has no comment to go by
    // here.
    EXPECT_EQ(folderDate(t, d.path(qs("Site«0002»"))), later);

    // A copy that is gone has a date of its own and is not a failure; the wrappers check the
    // latter.
    EXPECT_EQ(copyDate(t, d.path(qs("Gone«0001»"))), dateMissing());
    EXPECT_EQ(folderDate(t, d.path(qs("Gone«0001»"))), dateMissing());
}

TEST(FolderDate, FailedWalkIsTheZeroDateWithItsFailure)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/sub/a"), "a");
    const QString sub = d.path(QStringLiteral("tree/sub"));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == sub ? FsError::fromErrno(EIO) : FsError{};
    };
    // Called directly because the folderDate() wrapper would fail the test on the expected error.
    const Outcome<QDateTime> date = store::folderDate(t.fs, d.path(QStringLiteral("tree")));
    // The times collected before the error are given up, so that half a walk cannot pass for the
    // date of the tree.
    EXPECT_EQ(date.value, dateZero());
    EXPECT_TRUE(
        errorBoxText(date.failure).endsWith(QStringLiteral("in procedure FolderDate of Class Module CPackage")));
}

// --- Recorded locations ---

TEST(RecordedFolder, IsTheRecordedFolderWhileItExists)
{
    TestContext t;
    TestDir d;
    const QString reports = d.folder(QStringLiteral("Bob's reports"));
    const QString vanished = d.path(QStringLiteral("vanished"));
    struct Case {
        QString recorded;
        QString expected;
    };
    // The second round overwrites the first comment. No package is made beside it: the recorded
    // folder comes from the comment alone.
    for (const Case& c : {Case{reports, reports}, Case{vanished, QStringLiteral("??")}}) {
        const QString package = t.list.destination + qs("/May«0001».doc");
        ASSERT_TRUE(store::writeComment(t.fs, package, store::commentLine(kWhen, c.recorded)).ok());
        EXPECT_EQ(recorded(t, package), c.expected) << c.recorded.toStdString();
    }
    const QString bare = d.file(qs("x«0001»"));
    EXPECT_EQ(recorded(t, bare), QStringLiteral("??"));
    d.file(qs("x«0001».hxc"), "Backed Files Date Last Modified:05/04/2005-14:03:27\r\n");
    // A comment with a date but no location label says as little as no comment at all.
    EXPECT_EQ(recorded(t, bare), QStringLiteral("??"));
    const QString plain = d.folder(QStringLiteral("plain"));
    d.file(qs("x«0001».hxc"), "original location:" + pathToBytes(plain) + "\r\n");
    // The label is found in any letter case and needs no date before it.
    EXPECT_EQ(recorded(t, bare), plain);
}

// --- Location slots ---

class SlotSearch : public ::testing::Test {
protected:
    TestContext t;
    TestDir d;

    // Puts copy 1 of the item into the store in that slot, recording the folder.
    void storeCopy(const QString& item, int slot, const QString& recorded)
    {
        QString path = item;
        if (path.endsWith(QLatin1String("/*")))
            path.chop(2);
        const QString package = store::copyPath(path, 1, slot, t.list.destination).value;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_FALSE(package.isEmpty());
        // Rules and folder items get a folder as their copy, other items a file.
        if (item.endsWith(QLatin1Char('/')) || item.endsWith(QLatin1Char('*')))
            d.folder(package);
        else
            d.file(package, "copy");
        // The comment is what ties the slot to a folder; the copy by itself only makes the slot
        // taken.
        ASSERT_TRUE(store::writeComment(t.fs, package, store::commentLine(kWhen, recorded)).ok());
    }
    QString item(const QString& rel) { return d.file(rel, "item"); }
    int slot(const QString& item)
    {
        const Outcome<int> found = store::slotFor(t.fs, item, t.list.destination);
        // A full store passes this check too, as it gives -1 without a failure. An injected read
        // error would not.
        EXPECT_TRUE(found.ok()) << errorBoxText(found.failure).toStdString();
        return found.value;
    }
    // Counts the comments the slot search reads: one for each slot it tries
    // that holds a copy.
    int commentsRead = 0;
    void countCommentsRead()
    {
        t.fs.failWhen = [this](const char* op, const QString& path) {
            if (qstrcmp(op, "readFile") == 0 && path.endsWith(QLatin1String(".hxc")))
                ++commentsRead;
            // An empty error lets the operation go on, so the hook counts without changing the
            // outcome.
            return FsError{};
        };
    }
};

TEST_F(SlotSearch, SameNameFromTwoFoldersKeepsTwoSlots)
{
    const QString first = item(QStringLiteral("reports/May.doc"));
    const QString second = item(QStringLiteral("old/May.doc"));
    EXPECT_EQ(slot(first), 0);
    storeCopy(first, 0, d.path(QStringLiteral("reports")));
    EXPECT_EQ(slot(second), 1);
    storeCopy(second, 1, d.path(QStringLiteral("old")));
    countCommentsRead();
    EXPECT_EQ(slot(first), 0);
    EXPECT_EQ(slot(second), 1);
    // The first item matches at slot 0 after one comment. The second reads slot 0, finds another
    // folder there and matches at slot 1: 1 + 2 = 3. A search that went on past its match would
    // read more.
    EXPECT_EQ(commentsRead, 3); // one for each slot tried
}

TEST_F(SlotSearch, FolderIdentityCountsLetterCase)
{
    const QString upper = item(QStringLiteral("Data/May.doc"));
    const QString lower = item(QStringLiteral("data/May.doc"));
    storeCopy(upper, 0, d.path(QStringLiteral("Data")));
    // Data and data are two folders, so the comment in slot 0 does not match and the item takes
    // the next one. Ignoring case would mix their copies in one series.
    EXPECT_EQ(slot(lower), 1);
    EXPECT_EQ(slot(upper), 0);
}

TEST_F(SlotSearch, VanishedRecordedFolderMovesOnToTheNextMatchingOrFreeSlot)
{
    const QString kept = item(QStringLiteral("kept/May.doc"));
    const QString fresh = item(QStringLiteral("fresh/May.doc"));
    // This folder is never created, so the slot records a location that no longer exists. It
    // counts as taken and belongs to neither item.
    storeCopy(kept, 0, d.path(QStringLiteral("renamed-away")));
    storeCopy(kept, 1, d.path(QStringLiteral("kept")));
    EXPECT_EQ(slot(kept), 1);
    // Slot 0 is not handed out again although its folder is gone, because the copies in it may be
    // the last ones left.
    EXPECT_EQ(slot(fresh), 2);
}

TEST_F(SlotSearch, LocationsWithApostrophesOrForeignBytesFindTheirOwnSlot)
{
    // The second name holds bytes that are not valid UTF-8, apostrophes and a two-byte character,
    // so it passes through the encoding in several runs.
    for (const QString& folder : {QStringLiteral("Bob's"), pathFromBytes(QByteArrayLiteral("caf\xE9 'n' \xD8\xAA"))}) {
        const QString theItem = item(folder + QStringLiteral("/Notes"));
        const int given = slot(theItem);
        storeCopy(theItem, given, d.path(folder));
        // Before storing, the slot was free; now it has to be found by its comment. If encoding
        // and decoding did not agree, the item would be given a new slot on each run.
        EXPECT_EQ(slot(theItem), given) << folder.toStdString();
    }
    // Bob's has slot 0 and the second folder slot 1, so a third folder gets 2.
    EXPECT_EQ(slot(item(QStringLiteral("third/Notes"))), 2);
}

TEST_F(SlotSearch, RulesOnSameNamedFoldersGetSeparateSlots)
{
    d.file(QStringLiteral("p/Site/index.html"));
    d.file(QStringLiteral("q/Site/index.html"));
    const QString ruleP = d.path(QStringLiteral("p/Site/*"));
    const QString ruleQ = d.path(QStringLiteral("q/Site/*"));
    EXPECT_EQ(slot(ruleP), 0);
    // The recorded folder is the one that holds Site, not Site itself, just as a file's comment
    // records the folder around the file.
    storeCopy(ruleP, 0, d.path(QStringLiteral("p")));
    EXPECT_EQ(slot(ruleQ), 1);
    storeCopy(ruleQ, 1, d.path(QStringLiteral("q")));
    EXPECT_EQ(slot(ruleP), 0);
    EXPECT_EQ(slot(ruleQ), 1);
}

TEST_F(SlotSearch, DanglingLinkHoldsItsSlot)
{
    const QString theItem = item(QStringLiteral("a/May.doc"));
    d.link(t.list.destination + qs("/May«0001».doc"), d.path(QStringLiteral("nowhere")));
    // The target of the link does not exist, yet the name is in use. A test that followed the link
    // would call slot 0 free and the new copy would collide with it.
    EXPECT_EQ(slot(theItem), 1);
}

// A comment that cannot be read might name the item's own folder: the search
// stops there rather than start a second series in the next free slot.
TEST_F(SlotSearch, UnreadableCommentStopsTheSearch)
{
    const QString theItem = item(QStringLiteral("a/May.doc"));
    storeCopy(theItem, 0, d.path(QStringLiteral("a")));
    const QString comment = store::commentPathOf(store::copyPath(theItem, 1, 0, t.list.destination).value);
    // Just this one comment is unreadable; other operations run as usual.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "readFile") == 0 && path == comment ? FsError::fromErrno(EIO) : FsError{};
    };
    const Outcome<int> found = store::slotFor(t.fs, theItem, t.list.destination);
    // -1 has two meanings: with a failure the search broke off, without one the store is full.
    // Callers have to look at the failure to tell them apart.
    EXPECT_EQ(found.value, -1);
    EXPECT_EQ(found.failure.error.code, EIO);
}

TEST_F(SlotSearch, HundredTakenSlotsRefuseTheItem)
{
    const QString other = item(QStringLiteral("other/May.doc"));
    // The upper bound is included: slots 0 to 99 make a hundred copies.
    for (int slot = 0; slot <= store::kMaxSlot; ++slot)
        storeCopy(other, slot, d.path(QStringLiteral("other")));
    countCommentsRead();
    EXPECT_EQ(slot(item(QStringLiteral("new/May.doc"))), -1);
    // One comment is read for each slot, which shows that the whole range was tried before the
    // item was refused.
    EXPECT_EQ(commentsRead, 100);
}

} // namespace
