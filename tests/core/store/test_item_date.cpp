/*
 * Checks the date that store::itemDate() gives a file, a folder tree or a stored copy. For a tree
 * it is the newest time found on the way down, counting the folders as well as the files, which is
 * how additions and removals are noticed. The tests build real files in a TestDir and set their
 * times by hand. Creating or removing an entry changes the time of its folder, so folder times
 * have to be set after the contents are in place.
 */
#include "TestContext.h"
#include "TestDir.h"

#include "core/runtime/ErrorBox.h"
#include "core/store/ItemDate.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace harbex;
using harbex::test::qs;
using harbex::test::TestContext;
using harbex::test::TestDir;

namespace {

// --- Dates ---

// The item's date; a failure on the way fails the test.
QDateTime date(TestContext& t, const QString& path)
{
    // Tests that expect a failure call store::itemDate() directly, since this check would fail
    // them.
    const Outcome<QDateTime> d = store::itemDate(t.fs, path);
    EXPECT_TRUE(d.ok()) << errorBoxText(d.failure).toStdString();
    return d.value;
}

// Three fixed times in rising order, all well before the day of the run, so a folder changed
// during a test is newer than any of them.
const QDateTime kOld = makeDate(2010, 3, 4, 12, 0, 0);
const QDateTime kMid = makeDate(2015, 6, 7, 12, 30, 0);
const QDateTime kLate = makeDate(2020, 9, 10, 12, 45, 5);

TEST(ItemDate, MissingPathAndFailedWalkHaveTheirOwnDates)
{
    TestContext t;
    TestDir d;
    // A missing path is an answer, not a failure: date() also requires the outcome to be ok.
    EXPECT_EQ(date(t, d.path(QStringLiteral("nothing"))), dateMissing());

    d.file(QStringLiteral("tree/sub/a"), "a", kMid);
    const QString sub = d.path(QStringLiteral("tree/sub"));
    // The hook is asked before a file operation; a filled FsError makes that operation fail and an
    // empty one lets it through. Here just the listing of the inner folder breaks.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return std::strcmp(op, "list") == 0 && path == sub ? FsError::fromErrno(EIO) : FsError{};
    };
    const Outcome<QDateTime> failed = store::itemDate(t.fs, d.path(QStringLiteral("tree")));
    // dateZero() with a failure marks a walk that broke off, as distinct from dateMissing() for a
    // path that is not there.
    EXPECT_EQ(failed.value, dateZero());
    EXPECT_TRUE(errorBoxText(failed.failure).endsWith(QStringLiteral("in procedure PathDate of Module MFileDosShell")));
}

TEST(ItemDate, FileIsItsOwnTimeAndEmptyFolderItsFolderTime)
{
    TestContext t;
    TestDir d;
    EXPECT_EQ(date(t, d.file(QStringLiteral("a.txt"), "x", kMid)), kMid);
    d.folder(QStringLiteral("empty"), kOld);
    EXPECT_EQ(date(t, d.path(QStringLiteral("empty"))), kOld);
    d.folder(QStringLiteral("shell/inner/innermost"), kMid);
    // Making the inner folders gave the outer ones the current time. Both are set back so that
    // innermost holds the newest time, two levels down.
    d.touch(QStringLiteral("shell/inner"), kOld);
    d.touch(QStringLiteral("shell"), kOld);
    EXPECT_EQ(date(t, d.path(QStringLiteral("shell"))), kMid);
}

TEST(ItemDate, FileAddedWithAnOldTimeOrRemovedChangesTheDate)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("photos/a.jpg"), "a", kMid);
    d.folder(QStringLiteral("photos"), kMid);
    const QString tree = d.path(QStringLiteral("photos"));
    ASSERT_EQ(date(t, tree), kMid);

    // The new file is older than the tree, so its own time cannot raise the date. The folder's
    // time does, as adding an entry sets it to now.
    d.file(QStringLiteral("photos/from-camera.jpg"), "b", kOld);
    const QDateTime afterAdding = date(t, tree);
    EXPECT_GT(afterAdding, kMid);

    // Sets the folder back so that the removal below is the one change left to notice.
    d.touch(QStringLiteral("photos"), kMid);
    ASSERT_EQ(date(t, tree), kMid);
    ASSERT_EQ(::unlink(pathToBytes(d.path(QStringLiteral("photos/a.jpg"))).constData()), 0);
    EXPECT_GT(date(t, tree), kMid);
}

TEST(ItemDate, PackageIsDatedByItsCommentWhateverItsOwnTime)
{
    TestContext t;
    TestDir d;
    const QString package = d.file(qs("store/May«0001».doc"), "x", kLate);
    d.file(qs("store/May«0001».doc.hxc"),
           "Backed Files Date Last Modified:05/04/2005-14:03:27+Original Location:/data\r\n", kLate);
    // The comment writes the day first: 05/04/2005 is 5 April. The package and its comment file
    // both carry kLate, which must not win.
    EXPECT_EQ(date(t, package), makeDate(2005, 4, 5, 14, 3, 27));
}

// A folder inside a listed tree whose name looks like a stored copy (one
// dragged back from the store) is the user's folder like any other: its
// contents date the tree, and a comment beside it means nothing.
TEST(ItemDate, CopyLookingFolderInsideATreeIsAnOrdinaryFolder)
{
    TestContext t;
    TestDir d;
    d.file(QStringLiteral("tree/plain.txt"), "p", kMid);
    d.file(qs("tree/Site«0001»/newest.html"), "n", kLate);
    d.folder(qs("tree/Site«0001»"), kOld);
    d.file(qs("tree/Site«0001».hxc"), "Backed Files Date Last Modified:04/03/2010-12:00:00+Original Location:/w\r\n",
           kOld);
    // Comes last because writing the comment file changed the time of the tree folder. Now
    // newest.html is the one thing dated kLate; following the comment would give kOld.
    d.touch(QStringLiteral("tree"), kOld);
    EXPECT_EQ(date(t, d.path(QStringLiteral("tree"))), kLate);
}

} // namespace
