/*
 * Runs the backup engine on real temporary folders and checks what the store holds, which lines
 * the progress received and which status came back. A test writes sources with fixed times, has a
 * list file written that names the store and the items, runs it, and reads the store back. The
 * status is replaced by each run, but progress lines add up, so a test that judges one run's lines
 * clears them first. Stored names carry four digits between « and »: two for the slot, two for the
 * copy number, with 1 the newest. Failures, vanishing files and stops come from callbacks that
 * fire while the run works.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/engine/TreeCopy.h"
#include "core/restore/DeleteCopies.h"
#include "core/restore/StoredItems.h"
#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

// The tests use the day as the generation number: day(3) is 03/03/2024 at 12:00:00, which is how
// the date then reads in a comment file. A higher generation is therefore also a later date.
QDateTime day(int d, int hour = 12)
{
    return makeDate(2024, 3, d, hour, 0, 0);
}

// Holds the context with the store and a separate folder for the sources. Several runs in one test
// work on the same store, which is how generations build up.
class BackupRunTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;

    // Written by run() and overwritten by the next one, so after several runs it tells about the
    // last alone.
    RunResult result;

    QString store() const { return t.list.destination; }
    QString inStore(const QString& name) const { return store() + QLatin1Char('/') + name; }

    // The names in the store, sorted, without the runs' lock file.
    QStringList storeNames() const
    {
        // Hidden entries must be listed: the names a run uses while it works begin with
        // ".harbex-", and without QDir::Hidden the checks that none are left would pass whatever
        // the store held.
        QStringList names =
            QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".harbex-lock"));
        names.sort();
        return names;
    }

    QByteArray readStore(const QString& name) const { return src.read(inStore(name)); }

    void runList(const QList<QString>& items, int copies = 3)
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: " + QByteArray::number(copies) + "\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        src.file("list.hxl", bytes);
        run(src.path("list.hxl"));
    }
    // A new BackupRun is built for each call, so nothing is carried from one run to the next
    // inside that object; what lasts is the store, the context, the progress and the cancel
    // request.
    void run(const QString& listPath) { result = BackupRun(t.ctx, t.progress, t.cancel).run({listPath, store(), 3}); }

    // Compares whole lines, so the leading tab of lines such as "\tDone." has to be given.
    bool reported(const QString& line) const { return t.progress.lines.contains(line); }
};

TEST_F(BackupRunTest, FirstRunCopiesAndWritesTheComment)
{
    const QString file = src.file("docs/May.doc", "v1", day(1));
    runList({file});
    EXPECT_EQ(storeNames(), (QStringList{"May«0001».doc", "May«0001».doc.hxc"}));
    EXPECT_EQ(readStore("May«0001».doc"), "v1");
    // The comment records the folder the file came from, not the file's own path, and ends with
    // CRLF. Later runs use that folder to tell items of the same name apart.
    EXPECT_EQ(readStore("May«0001».doc.hxc"),
              "Backed Files Date Last Modified:01/03/2024-12:00:00+Original Location:" + pathToBytes(src.path("docs"))
                  + "\r\n");
    EXPECT_TRUE(reported(QStringLiteral("Backing: ") + file));
    EXPECT_TRUE(reported(QStringLiteral("\tDone.")));
    EXPECT_EQ(t.progress.finishes, 1);
    EXPECT_EQ(result.status, RunStatus::Ok);
    struct stat st {};
    // Checks that the copy carries the source's time and not the time of the run. The comparison
    // is in whole seconds.
    ASSERT_EQ(::stat(pathToBytes(inStore("May«0001».doc")).constData(), &st), 0);
    EXPECT_EQ(qint64(st.st_mtim.tv_sec), test::epochOfWallClock(day(1)));
}

TEST_F(BackupRunTest, UnchangedItemIsSkipped)
{
    const QString file = src.file("a.txt", "v1", day(1));
    runList({file});
    t.progress.lines.clear();
    runList({file});
    // The full list of lines is compared, so an unchanged item may report these two lines and
    // nothing more.
    EXPECT_EQ(t.progress.lines, (QStringList{"No change since last backup for the path:", file}));
    EXPECT_EQ(storeNames(), (QStringList{"a«0001».txt", "a«0001».txt.hxc"}));
}

// One row of the renumbering table: how many copies to keep, how many changed versions to back up,
// and what must then be found, newest first.
struct RenumberCase {
    const char* name;
    int copies;
    int runs;
    QStringList contents; // of copy 1, 2, ... after the runs
};

class Renumbering : public BackupRunTest, public ::testing::WithParamInterface<RenumberCase> {};

// Each run stores a new version with a later date. For three copies and four runs, v1 to v3 fill
// the numbers, then v4 takes number 1, v3 and v2 move up, and v1 goes.
TEST_P(Renumbering, KeepsTheNewestCopies)
{
    const RenumberCase& c = GetParam();
    for (int run = 1; run <= c.runs; ++run) {
        const QString file = src.file("a.txt", "v" + QByteArray::number(run), day(run));
        runList({file}, c.copies);
    }
    QStringList found;
    // Looks past the highest count in the table, so a copy moved to a number above the count, such
    // as v1 at number 4, would appear as an extra entry and fail the comparison.
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("a«00%1».txt").arg(n, 2, 10, QLatin1Char('0'));
        if (src.exists(inStore(name)))
            found.append(QString::fromLatin1(readStore(name)));
    }
    EXPECT_EQ(found, c.contents);
}

INSTANTIATE_TEST_SUITE_P(Cases, Renumbering,
                         ::testing::Values(RenumberCase{"OneCopy", 1, 3, {"v3"}},
                                           RenumberCase{"ThreeCopiesFourthRun", 3, 4, {"v4", "v3", "v2"}},
                                           RenumberCase{"TwoRuns", 3, 2, {"v2", "v1"}}),
                         test::CaseName());

// Five runs leave v5 to v1 at numbers 1 to 5. With the count lowered to 3, v6 takes number 1, v5
// and v4 move to 2 and 3, and v3 is the one dropped; v2 and v1 lie above the count and stay where
// they are.
TEST_F(BackupRunTest, LoweringTheCopiesCountLeavesHigherCopiesAlone)
{
    QString file;
    for (int run = 1; run <= 5; ++run) {
        file = src.file("a.txt", "v" + QByteArray::number(run), day(run));
        runList({file}, 5);
    }
    file = src.file("a.txt", "v6", day(6));
    runList({file}, 3);
    EXPECT_EQ(readStore("a«0001».txt"), "v6");
    EXPECT_EQ(readStore("a«0002».txt"), "v5");
    EXPECT_EQ(readStore("a«0003».txt"), "v4");
    EXPECT_EQ(readStore("a«0004».txt"), "v2"); // untouched
    EXPECT_EQ(readStore("a«0005».txt"), "v1");
}

// Each comment file moves with its copy: every stored copy keeps its own date
// and recorded folder, the oldest's comment goes with it.
TEST_F(BackupRunTest, EveryCopyKeepsItsOwnComment)
{
    QList<QByteArray> comments;
    for (int run = 1; run <= 4; ++run) {
        runList({src.file("docs/a.txt", "v" + QByteArray::number(run), day(run))});
        // Prepending keeps the newest comment first, so comments[n - 1] belongs to copy n. After
        // four runs the last entry is the comment of the first version, which the store no longer
        // has.
        comments.prepend(readStore("a«0001».txt.hxc"));
    }
    EXPECT_EQ(storeNames(),
              (QStringList{"a«0001».txt", "a«0001».txt.hxc", "a«0002».txt", "a«0002».txt.hxc", "a«0003».txt",
                           "a«0003».txt.hxc"}));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(readStore(QStringLiteral("a«000%1».txt.hxc").arg(n)), comments[n - 1]);
        // Copy n was made by run 5 - n: copy 1 carries day 4 and copy 3 carries day 2.
        EXPECT_TRUE(comments[n - 1].startsWith("Backed Files Date Last Modified:0" + QByteArray::number(5 - n)
                                               + "/03/2024-12:00:00+Original Location:"));
    }
}

// A store written before comments moved: older copies without a comment of
// their own, and a comment left without its copy. Renumbering moves what is
// there and never gives a copy a comment that is not its own.
TEST_F(BackupRunTest, StoreWrittenBeforeCommentsMovedStillWorks)
{
    const QString file = src.file("docs/a.txt", "v3", day(3));
    runList({file});
    const QByteArray first = readStore("a«0001».txt.hxc");
    src.file(inStore("a«0002».txt"), "v2", day(2)); // no comment of its own
    // This comment stands where v2 will arrive. If it stayed when v2 moves from number 2 to 3, v2
    // would take on a date and a folder that are not its own.
    src.file(inStore("a«0003».txt.hxc"), "Backed Files Date Last Modified:01/02/2003-04:05:06+Original Location:/old");
    runList({src.file("docs/a.txt", "v4", day(4))});
    EXPECT_EQ(readStore("a«0001».txt"), "v4");
    EXPECT_EQ(readStore("a«0002».txt"), "v3");
    EXPECT_EQ(readStore("a«0002».txt.hxc"), first);
    EXPECT_EQ(readStore("a«0003».txt"), "v2");
    EXPECT_FALSE(src.exists(inStore("a«0003».txt.hxc"))); // the stray comment is not v2's
    EXPECT_EQ(storeNames().filter(QStringLiteral(".harbex-")), QStringList());

    // The copy without a comment is dated by its own time and its folder is
    // unknown; the item still finds its slot through copy 1.
    t.progress.lines.clear();
    runList({src.path("docs/a.txt")});
    EXPECT_TRUE(reported(QStringLiteral("No change since last backup for the path:")));
}

// The store numbers its copies 1 to 20: a list asking for more keeps the
// count it had, with a line naming the list's line; a count from elsewhere
// (the settings) above 20 keeps 20, with a line; the safety copies from 21
// on are never renumbered into.
TEST_F(BackupRunTest, CopiesCountAboveTwentyNeverReachesSafetyCopies)
{
    const QString file = src.file("a.txt", "v1", day(1));
    // The list's 25 is refused, so the count stays at the 3 that run() passes.
    runList({file}, 25);
    EXPECT_TRUE(reported(QStringLiteral(
        "The copies count of the line \"Backages: 25\" is not a number from 1 to 20; the count stays 3.")));
    src.file(inStore("a«0021».txt"), "safety");
    for (int run = 2; run <= 22; ++run) {
        src.file("a.txt", "v" + QByteArray::number(run), day(run));
        // This list has no "Backages:" line, so the 25 given with the job below is the count that
        // gets judged. The fixture's run() would pass 3, hence the direct call.
        src.file("list.hxl", "BackupTo: " + pathToBytes(store()) + "\r\n" + pathToBytes(file) + "\r\n");
        t.progress.lines.clear();
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), 25});
    }
    EXPECT_TRUE(reported(QStringLiteral("The copies count 25 is not a number from 1 to 20; 20 copies are kept.")));
    EXPECT_EQ(readStore("a«0021».txt"), "safety");
    // Twenty-two versions were stored and twenty are kept, so copy n holds version 23 - n: copy 20
    // holds v3, and v1 and v2 are gone. The file placed at number 21 was neither moved nor
    // overwritten.
    EXPECT_EQ(readStore("a«0020».txt"), "v3");
    EXPECT_EQ(readStore("a«0001».txt"), "v22");
}

TEST_F(BackupRunTest, FolderTreeIsCopiedWithLinksAsLinksAndTimesKept)
{
    src.file("Site/index.html", "<html>", day(1));
    src.file("Site/css/main.css", "body{}", day(2));
    src.folder("Site/empty");
    // Following this link would lead back to the folder above Site, and so into Site again without
    // end. It has to be stored as a link.
    src.link("Site/loop", QStringLiteral(".."));
    src.link("Site/outside", QStringLiteral("/etc"));
    ASSERT_EQ(::mkfifo(pathToBytes(src.path("Site/pipe")).constData(), 0600), 0);
    // The folder times are set after all entries are made, because making an entry in a folder
    // changes that folder's time.
    src.touch("Site/css", day(3));
    src.touch("Site", day(4));
    runList({src.path("Site") + QStringLiteral("/")});

    const QString package = inStore("Site«0001»");
    EXPECT_EQ(src.read(package + QStringLiteral("/css/main.css")), "body{}");
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/empty")).isDir());
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/loop")).isSymLink());
    EXPECT_EQ(QFileInfo(package + QStringLiteral("/outside")).symLinkTarget(), QStringLiteral("/etc"));
    EXPECT_FALSE(src.exists(package + QStringLiteral("/pipe")));
    EXPECT_TRUE(reported(QStringLiteral("\tSkipped, not a file or folder: ") + src.path("Site/pipe")));
    struct stat st {};
    ASSERT_EQ(::stat(pathToBytes(package + QStringLiteral("/css")).constData(), &st), 0);
    EXPECT_EQ(qint64(st.st_mtim.tv_sec), test::epochOfWallClock(day(3)));
    // The same holds in the store: writing entries into the package changes its time, so day 4 is
    // found here only if the run sets the time after the content is in place.
    ASSERT_EQ(::stat(pathToBytes(package).constData(), &st), 0);
    EXPECT_EQ(qint64(st.st_mtim.tv_sec), test::epochOfWallClock(day(4)));
}

// The rule stores the files directly in Mail, but its date takes in the sub-folders too. A change
// in Mail/old therefore makes a new generation although the copy does not contain that file.
TEST_F(BackupRunTest, RuleCopiesTopFilesButIsDatedByTheWholeTree)
{
    src.file("Mail/inbox.txt", "in", day(1));
    src.file("Mail/old/archive.txt", "arch", day(1));
    src.touch("Mail/old", day(1));
    src.touch("Mail", day(1));
    const QString rule = src.path("Mail") + QStringLiteral("/*");
    runList({rule});
    EXPECT_EQ(src.names(inStore("Mail«0001»")), (QStringList{"inbox.txt"}));

    // A change below the top level changes the rule's date.
    src.file("Mail/old/archive.txt", "arch2", day(5));
    src.touch("Mail/old", day(5));
    t.progress.lines.clear();
    runList({rule});
    EXPECT_TRUE(reported(QStringLiteral("Backing: ") + src.path("Mail")));
    EXPECT_TRUE(src.exists(inStore("Mail«0002»")));
}

TEST_F(BackupRunTest, AFileAddedWithAnOldTimeIsAChange)
{
    src.file("Photos/a.jpg", "a", day(5));
    src.touch("Photos", day(5));
    runList({src.path("Photos") + QStringLiteral("/")});
    // The file's own date of day 1 is below the date already stored, so the files' dates alone
    // would show no change. Making the file moves the time of Photos to the present, and that
    // reveals it.
    src.file("Photos/camera.jpg", "b", day(1)); // older than everything; the folder's time moves
    t.progress.lines.clear();
    runList({src.path("Photos") + QStringLiteral("/")});
    EXPECT_TRUE(src.exists(inStore("Photos«0001»/camera.jpg")));
    EXPECT_FALSE(src.exists(inStore("Photos«0002»/camera.jpg")));
}

// The folder Backup2 must not count as part of the store because its path begins with similar
// text; its file is copied. The other two items are refused: a folder within the store, and the
// home folder, whose copy would have to take in the store itself.
TEST_F(BackupRunTest, InsideTheDestinationIsAComponentTest)
{
    const QString sibling = t.home.path() + QStringLiteral("/Backup2/x.doc");
    src.file(sibling, "x", day(1));
    const QString inner = src.file(store() + QStringLiteral("/Notes/n.txt"), "n", day(1));
    runList({sibling, store() + QStringLiteral("/Notes/"), t.home.path() + QStringLiteral("/")});
    EXPECT_TRUE(src.exists(inStore("x«0001».doc")));
    EXPECT_EQ(t.progress.lines.count(QStringLiteral("This path cannot be copied to the chosen folder:")), 2);
    EXPECT_TRUE(reported(store() + QStringLiteral("/Notes/")));
    EXPECT_FALSE(src.exists(inStore("Notes«0001»")));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    Q_UNUSED(inner);
}

// As text, the item's path lies outside the store. It is refused only if the link is resolved
// before the two paths are compared.
TEST_F(BackupRunTest, DestinationReachedThroughALinkIsStillRefused)
{
    src.link("store-link", store());
    src.file(store() + QStringLiteral("/Notes/n.txt"), "n", day(1));
    runList({src.path("store-link/Notes") + QStringLiteral("/")});
    EXPECT_TRUE(reported(QStringLiteral("This path cannot be copied to the chosen folder:")));
}

TEST_F(BackupRunTest, MissingItemIsReportedAndTheRunGoesOn)
{
    const QString there = src.file("there.txt", "x", day(1));
    runList({src.path("gone.txt"), there});
    // The report of the missing item comes first because items are handled in the list's order.
    // The later item is still stored, but the run as a whole ends as ItemFailed.
    EXPECT_EQ(t.progress.lines.mid(0, 2), (QStringList{"Make sure this folder is there:", src.path("gone.txt")}));
    EXPECT_TRUE(src.exists(inStore("there«0001».txt")));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
}

TEST_F(BackupRunTest, EmptyListEndsAtOnce)
{
    src.file("list.hxl", QByteArray());
    // Calls run() directly because runList() would write header lines, and the list has to be
    // without a single byte.
    run(src.path("list.hxl"));
    EXPECT_TRUE(t.progress.lines.isEmpty());
    EXPECT_TRUE(storeNames().isEmpty());
}

TEST_F(BackupRunTest, LineWithCommasAndQuotesIsOneItem)
{
    const QString odd = src.file(QStringLiteral("a, \"b\" c.txt"), "x", day(1));
    runList({odd});
    EXPECT_TRUE(src.exists(inStore(QStringLiteral("a, \"b\" c«0001».txt"))));
}

// Both files want the name May, and the folder in the comment shows that they differ, so the
// second gets slot 01. When the first one changes, its folder leads back to slot 00, and its old
// copy moves from 0001 to 0002 without touching the other series.
TEST_F(BackupRunTest, SameNameFromTwoFoldersGetsTwoSlots)
{
    const QString first = src.file("one/May.doc", "1", day(1));
    const QString second = src.file("two/May.doc", "2", day(1));
    runList({first, second});
    EXPECT_EQ(readStore("May«0001».doc"), "1");
    EXPECT_EQ(readStore("May«0101».doc"), "2");
    runList({src.file("one/May.doc", "1b", day(2))});
    EXPECT_EQ(readStore("May«0001».doc"), "1b");
    EXPECT_EQ(readStore("May«0002».doc"), "1");
}

// --- Slots and gaps ------------------------------------------------------------

struct DeletionCase {
    const char* name;
    bool byCommand; // "Delete selected backup"; otherwise by hand
};

// Sets up two folders that are both named Site, below "one" and "two", so that they compete for
// the same stored name. Contents such as "one 3" tell the folder and the generation, which shows
// at once if the two series mix.
class DeletedCopyOne : public BackupRunTest, public ::testing::WithParamInterface<DeletionCase> {
protected:
    QString site(const char* folder) const { return src.path(QString::fromUtf8(folder)) + QStringLiteral("/Site/"); }
    void write(const char* folder, int g)
    {
        src.file(QStringLiteral("%1/Site/f.txt").arg(QLatin1String(folder)),
                 QByteArray(folder) + " " + QByteArray::number(g), day(g));
        src.touch(QStringLiteral("%1/Site").arg(QLatin1String(folder)), day(g));
    }
    // The slot and the number are padded to two digits each: copyOf(1, 2) reads Site«0102»/f.txt.
    QByteArray copyOf(int slot, int n) const
    {
        return readStore(
            QStringLiteral("Site«%1%2»/f.txt").arg(slot, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0')));
    }
    // Removes the newest copy together with its comment, in the way the case asks for. A failed
    // ASSERT leaves only this function, and the test that called it goes on.
    void deleteCopyOne()
    {
        if (!GetParam().byCommand) {
            ASSERT_TRUE(QDir(inStore("Site«0001»")).removeRecursively());
            ASSERT_TRUE(QFile::remove(inStore("Site«0001».hxc")));
            return;
        }
        const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
        ASSERT_EQ(items.size(), 1);
        const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), items.at(0)).value;
        ASSERT_EQ(copies.size(), 3);
        const restore::DeleteResult r =
            restore::CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items.at(0), &copies.at(0), false);
        // Confirms that the first entry of the copies listed was number 1, the one this test is
        // about.
        ASSERT_EQ(r.deleted, QStringList{inStore("Site«0001»")});
    }
};

// Copy 1 of a folder deleted, then another folder of the same name backed
// up: the slot still belongs to the first folder, which its other copies
// record, so the second takes a slot of its own and the series never mix.
// The first folder's next run fills the free number 1 and drops nothing; only
// once every number up to the count is taken does its oldest copy go.
TEST_P(DeletedCopyOne, KeepsTheSlotAndDropsNothingWhileANumberIsFree)
{
    // Leaves "one 3", "one 2" and "one 1" at numbers 1 to 3, so the deletion below takes "one 3"
    // and frees number 1.
    for (int g = 1; g <= 3; ++g) {
        write("one", g);
        runList({site("one")});
    }
    deleteCopyOne();

    write("two", 1);
    runList({site("two")});
    EXPECT_EQ(copyOf(1, 1), "two 1");
    EXPECT_FALSE(src.exists(inStore("Site«0001»")));
    EXPECT_EQ(copyOf(0, 2), "one 2");
    EXPECT_EQ(copyOf(0, 3), "one 1");

    // Number 1 is free, so "one 4" goes straight into it and the copies at 2 and 3 do not move.
    write("one", 4);
    runList({site("one")});
    EXPECT_EQ(copyOf(0, 1), "one 4");
    EXPECT_EQ(copyOf(0, 2), "one 2");
    EXPECT_EQ(copyOf(0, 3), "one 1");

    write("two", 2);
    runList({site("two")});
    EXPECT_EQ(copyOf(1, 1), "two 2");
    EXPECT_EQ(copyOf(1, 2), "two 1");
    EXPECT_EQ(copyOf(0, 1), "one 4");

    // Now numbers 1 to 3 are all taken: "one 4" and "one 2" move up by one and "one 1" is dropped.
    write("one", 5);
    runList({site("one")});
    EXPECT_EQ(copyOf(0, 1), "one 5");
    EXPECT_EQ(copyOf(0, 2), "one 4");
    EXPECT_EQ(copyOf(0, 3), "one 2");
    EXPECT_FALSE(src.exists(inStore("Site«0004»")));
    EXPECT_EQ(storeNames().filter(QStringLiteral("«01")),
              (QStringList{"Site«0101»", "Site«0101».hxc", "Site«0102»", "Site«0102».hxc"}));
    EXPECT_EQ(result.status, RunStatus::Ok);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeletedCopyOne,
                         ::testing::Values(DeletionCase{"ByHand", false}, DeletionCase{"ByTheDeleteCommand", true}),
                         test::CaseName());

// A gap in the middle of the series: the copies below it move up into it,
// the ones above stay, and nothing is dropped.
TEST_F(BackupRunTest, GapInTheSeriesIsFilledBeforeTheOldestGoes)
{
    for (int g = 1; g <= 4; ++g)
        runList({src.file("a.txt", "v" + QByteArray::number(g), day(g))}, 4);
    // The store held v4, v3, v2 and v1 at numbers 1 to 4, so this takes out v3. The next run moves
    // v4 into the gap and leaves v2 and v1 where they are.
    ASSERT_TRUE(QFile::remove(inStore("a«0002».txt")));
    ASSERT_TRUE(QFile::remove(inStore("a«0002».txt.hxc")));
    runList({src.file("a.txt", "v5", day(5))}, 4);
    EXPECT_EQ(readStore("a«0001».txt"), "v5");
    EXPECT_EQ(readStore("a«0002».txt"), "v4");
    EXPECT_EQ(readStore("a«0003».txt"), "v2");
    EXPECT_EQ(readStore("a«0004».txt"), "v1");
    // The comment moved along with v4: its date is day 4, not that of the deleted copy.
    EXPECT_TRUE(readStore("a«0002».txt.hxc").startsWith("Backed Files Date Last Modified:04/03/2024"));
    runList({src.file("a.txt", "v6", day(6))}, 4);
    EXPECT_EQ(readStore("a«0004».txt"), "v2"); // every number taken: the oldest went
    EXPECT_FALSE(src.exists(inStore("a«0005».txt")));
}

TEST_F(BackupRunTest, FailedCopyLeavesEveryOlderCopyAsItWas)
{
    runList({src.file("a.txt", "v1", day(1))});
    runList({src.file("a.txt", "v2", day(2))});
    const QString file = src.file("a.txt", "v3", day(3));
    t.progress.lines.clear();
    // The callback sees the name and the path of an operation before it is carried out. Returning
    // an error makes that operation fail; an empty FsError lets it go ahead. Here the copy of the
    // changed source file fails with an input/output error.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return QByteArray(op) == "copyFile" && path == file ? FsError::fromErrno(EIO) : FsError{};
    };
    runList({file});
    // v2 is still number 1, so a copy that fails leaves no trace of renumbering: neither a gap at
    // 1 nor a copy at 3.
    EXPECT_EQ(readStore("a«0001».txt"), "v2");
    EXPECT_EQ(readStore("a«0002».txt"), "v1");
    EXPECT_FALSE(src.exists(inStore("a«0003».txt")));
    EXPECT_EQ(storeNames().filter(QStringLiteral(".harbex")), QStringList());
    EXPECT_FALSE(reported(QStringLiteral("\tDone.")));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
}

// A copy that lacks an unreadable file is a generation like any other, with
// the item's real date; while the file stays unreadable and nothing else
// changes, no run makes another one, and each says again what it cannot
// read. Every older generation stays as it was.
TEST_F(BackupRunTest, CopyWithAnUnreadableFileIsAGenerationAndTheNextRunsAddNone)
{
    src.file("Docs/a.txt", "a", day(1));
    src.touch("Docs", day(1));
    const QString item = src.path("Docs") + QStringLiteral("/");
    runList({item});
    src.file("Docs/a.txt", "a2", day(2));
    runList({item});
    const QString bad = src.file("Docs/b.txt", "b", day(3));
    src.touch("Docs", day(3));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        // Both operations have to fail. The second and third run store nothing new and still must
        // report the file, so copying cannot be the one place where its unreadability shows.
        const bool reads = QByteArray(op) == "copyFile" || QByteArray(op) == "checkReadable";
        return reads && path == bad ? FsError::fromErrno(EACCES) : FsError{};
    };
    const QString failedLine =
        QStringLiteral("\tFailed: ") + bad + QStringLiteral(" - ") + FsError::fromErrno(EACCES).text;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        t.progress.lines.clear();
        runList({item});
        // The first run with the bad file stores a generation, so it must not report "No change";
        // the two after it must.
        EXPECT_EQ(reported(QStringLiteral("No change since last backup for the path:")), run > 1);
        EXPECT_TRUE(reported(failedLine));
        EXPECT_EQ(src.names(inStore("Docs«0001»")), (QStringList{"a.txt"}));
        EXPECT_TRUE(readStore("Docs«0001».hxc").startsWith("Backed Files Date Last Modified:03/03/2024-12:00:00+"));
        EXPECT_EQ(src.read(inStore("Docs«0002»/a.txt")), "a2");
        EXPECT_EQ(src.read(inStore("Docs«0003»/a.txt")), "a");
        // Closing texts are kept apart from the progress lines and are not cleared in this loop,
        // so the last one belongs to the run just made.
        EXPECT_EQ(t.progress.closings.back(),
                  QStringLiteral("Not everything was backed up: 1 items and 1 files failed"));
        EXPECT_EQ(result.status, RunStatus::ItemFailed);
    }

    // Readable again: the file the copy lacks is a change, stored as a new
    // generation.
    t.fs.failWhen = {};
    // No date in the source has changed since the last run; the file missing from copy 1 is what
    // makes this a change. The incomplete copy moves to 2, "a2" moves to 3, and the oldest, "a",
    // is dropped.
    runList({item});
    EXPECT_EQ(src.names(inStore("Docs«0001»")), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(src.names(inStore("Docs«0002»")), (QStringList{"a.txt"}));
    EXPECT_EQ(src.read(inStore("Docs«0003»/a.txt")), "a2");
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_EQ(t.progress.closings.back(), QStringLiteral("Done"));
    t.progress.lines.clear();
    runList({item});
    EXPECT_TRUE(reported(QStringLiteral("No change since last backup for the path:")));
}

// A file that vanishes between the walk and its copy (a lock file, an
// editor's scratch file), over five runs with another file changing each
// time: one new generation per run, every older one intact, status 1 at
// every run, and the item's real date in every comment.
TEST_F(BackupRunTest, VanishingFileOverFiveRunsCostsNoHistory)
{
    const QString item = src.path("Docs") + QStringLiteral("/");
    const QString lock = src.path("Docs/.~lock.keep.txt#");
    // The callback reports no error of its own. It removes the file and lets the real copy run
    // into the missing path, which gives the genuine ENOENT expected below.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        if (QByteArray(op) == "copyFile" && path == lock)
            ::unlink(pathToBytes(lock).constData()); // gone when its copy begins
        return FsError{};
    };
    auto copyOf = [&](int n) { return inStore(QStringLiteral("Docs«00%1»").arg(n, 2, 10, QLatin1Char('0'))); };
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE("run " + std::to_string(g));
        src.file("Docs/keep.txt", "v" + QByteArray::number(g), day(g));
        src.file(lock, "lock", day(g));
        src.touch("Docs", day(g));
        t.progress.lines.clear();
        // A count of 10 is above the five runs, so no generation is dropped because of the count
        // and any missing one is a real loss.
        runList({item}, 10);
        EXPECT_EQ(result.status, RunStatus::ItemFailed);
        EXPECT_TRUE(
            reported(QStringLiteral("\tFailed: ") + lock + QStringLiteral(" - ") + FsError::fromErrno(ENOENT).text));
        EXPECT_FALSE(src.exists(copyOf(g + 1)));
        for (int n = 1; n <= g; ++n) {
            // After run g, copy n holds version g - n + 1: after run 5, copy 2 holds v4.
            EXPECT_EQ(src.read(copyOf(n) + "/keep.txt"), "v" + QByteArray::number(g - n + 1));
            EXPECT_EQ(src.names(copyOf(n)), QStringList{"keep.txt"});
            // Removing the lock file during the run changes the time of Docs to the present. The
            // comment must still show day g, so the item's date has to come from before the
            // copying.
            EXPECT_TRUE(src.read(copyOf(n) + ".hxc")
                            .startsWith("Backed Files Date Last Modified:0" + QByteArray::number(g - n + 1)
                                        + "/03/2024-12:00:00+"));
        }
    }
}

TEST_F(BackupRunTest, CancelDuringAFolderCopyKeepsTheStoreAndEndsTheRun)
{
    for (int i = 1; i <= 5; ++i)
        src.file(QStringLiteral("Docs/%1.txt").arg(i), "v1", day(1));
    src.touch("Docs", day(1));
    const QString item = src.path("Docs") + QStringLiteral("/");
    runList({item});
    src.file("Docs/1.txt", "v2", day(2));
    const QString later = src.file("later.txt", "l", day(1));
    t.progress.lines.clear();
    // Stop as soon as the first file of the new copy is announced.
    t.progress.onLine = [&](const QString& line) {
        // The double colon marks the line for a file inside a folder; the line for an item has a
        // single one and does not match. The stop is therefore asked for when the folder's copy is
        // already under way.
        if (line.startsWith(QStringLiteral("Backing:: ")))
            t.cancel.request(CancelRequest::Cause::TrayCancel);
    };
    runList({item, later});
    EXPECT_FALSE(reported(QStringLiteral("\tDone.")));
    EXPECT_EQ(t.progress.lines.filter(QStringLiteral("Backing:: ")).size(), 1); // stopped after that file
    // The older copy is still number 1, so the stop came before any renumbering, and the half-made
    // copy was not left under a numbered name.
    EXPECT_EQ(src.read(inStore("Docs«0001»/1.txt")), "v1");
    EXPECT_FALSE(src.exists(inStore("Docs«0002»")));
    EXPECT_FALSE(src.exists(inStore("later«0001».txt")));
    EXPECT_EQ(storeNames().filter(QStringLiteral(".harbex")), QStringList());
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    EXPECT_EQ(t.progress.closings.back(),
              QStringLiteral("The run was stopped before its end; the copy it was making was removed."));
}

TEST_F(BackupRunTest, StopAskedForDuringTheSlotSearchIsKept)
{
    const QString first = src.file("first.txt", "1", day(1));
    const QString second = src.file("second.txt", "2", day(1));
    bool firstDone = false;
    // Stays true once the first item is done. Without it, a comment read earlier in the run could
    // trigger the stop, and the search for the second item's slot would not be what is tested.
    t.progress.onLine = [&](const QString& line) { firstDone = firstDone || line == QStringLiteral("\tDone."); };
    // The slot search of the second item looks at the comments of the
    // store's copies of that name: "Close" comes while it does.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        // Asks for the stop but lets the read succeed, so the search can finish normally. The
        // point is that its success must not wipe out the request.
        if (firstDone && std::strcmp(op, "readFile") == 0 && path.endsWith(QStringLiteral(".hxc")))
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
        return FsError{};
    };
    src.file(inStore("second«0001».txt"), "from elsewhere", day(1));
    // The comment records another folder, so slot 00 is taken by a different item. The search has
    // to read this comment and would go on to slot 01.
    ASSERT_FALSE(
        store::writeComment(t.fs, inStore("second«0001».txt"), store::commentLine(day(1), src.path("elsewhere"))));
    runList({first, second});
    t.fs.failWhen = {};
    EXPECT_TRUE(src.exists(inStore("first«0001».txt")));
    EXPECT_FALSE(src.exists(inStore("second«0101».txt"))); // its slot was found, and the stop kept
}

TEST_F(BackupRunTest, NameTooLongForTheFileSystemFailsItsItemOnly)
{
    // The source name just fits a limit of 255 bytes. The stored name adds « and », two bytes each
    // in UTF-8, and four digits, which makes 263 bytes.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".txt"); // 255 bytes
    const QString tooLong = src.file(longName, "x", day(1));
    const QString fine = src.file("fine.txt", "y", day(1));
    runList({tooLong, fine});
    EXPECT_TRUE(reported(QStringLiteral("The name of the copy is too long for the destination's file system:")));
    EXPECT_TRUE(src.exists(inStore("fine«0001».txt")));
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
}

TEST_F(BackupRunTest, LeftoverOfAnEndedRunIsRemoved)
{
    // A process id that cannot be running, and this process's own.
    src.folder(inStore(".harbex-new-999999999-1"));
    // The comment beside the unfinished copy has to go as well; the exact list of names below
    // would show it.
    src.file(inStore(".harbex-new-999999999-1.hxc"), "c");
    runList({src.file("a.txt", "x", day(1))});
    EXPECT_EQ(storeNames(), (QStringList{"a«0001».txt", "a«0001».txt.hxc"}));
}

TEST_F(BackupRunTest, MissingDestinationStopsTheRunAfterItsMessage)
{
    const QString file = src.file("a.txt", "x", day(1));
    // The list's destination is missing while the one run() passes exists. The run has to stop on
    // the list's and must not fall back to the other.
    src.file("list.hxl", "BackupTo: " + pathToBytes(src.path("nowhere")) + "\r\n" + pathToBytes(file) + "\r\n");
    run(src.path("list.hxl"));
    EXPECT_TRUE(result.destinationMissing); // the program ends with status 2
    EXPECT_EQ(result.status, RunStatus::Unusable);
    EXPECT_EQ(t.progress.finishes, 0);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].text,
              QStringLiteral("The run failed because the destination folder is not there:\r\n") + src.path("nowhere"));
    EXPECT_EQ(t.dialogs.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(t.dialogs.messages[0].isRightToLeft()); // the English edition's text reads left to right
}

TEST_F(BackupRunTest, OnePathFromTheCommandLineByItsKind)
{
    const QString file = src.file("one.txt", "1", day(1));
    for (const char* tree : {"Tree", "Rule"}) {
        src.file(QStringLiteral("%1/sub/deep.txt").arg(QLatin1String(tree)), "d", day(1));
        src.file(QStringLiteral("%1/top.txt").arg(QLatin1String(tree)), "t", day(1));
    }
    for (const QString& path : {file, src.path("Tree"), src.path("Rule") + QStringLiteral("/*")})
        EXPECT_EQ(backUpOnePath(t.ctx, t.progress, t.cancel, path, store(), 3).status, RunStatus::Ok);
    EXPECT_EQ(readStore("one«0001».txt"), "1");
    EXPECT_EQ(src.read(inStore("Tree«0001»/sub/deep.txt")), "d");          // a folder, with its sub-folders
    EXPECT_EQ(src.names(inStore("Rule«0001»")), (QStringList{"top.txt"})); // a rule: the top files
}

TEST_F(BackupRunTest, BackupNowSavesTheListAndGivesItsRun)
{
    BackupList& list = t.list;
    // An empty list gives no job, and the user is told why in a message.
    EXPECT_FALSE(backupNowJob(t.ctx, list));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].text, QStringLiteral("Nothing is selected in the backup list"));

    const QString file = src.file("a.txt", "a", day(1));
    // The path has to be set before the job is asked for: the list is saved there first, and the
    // run reads its items from that file, not from memory.
    list.path = src.path("list.hxl");
    EXPECT_TRUE(addToList(t.ctx, list, file).isEmpty());
    list.changed = true;
    const std::optional<BackupJob> job = backupNowJob(t.ctx, list);
    ASSERT_TRUE(job);
    EXPECT_TRUE(src.read("list.hxl").endsWith(pathToBytes(file) + "\r\n")); // saved before the run
    EXPECT_EQ(job->listPath, list.path);
    EXPECT_EQ(job->destination, list.destination);
    EXPECT_EQ(job->copies, list.copies);
    // Runs the job exactly as it was given, not through the fixture's run(), which would put in
    // its own destination and count.
    result = BackupRun(t.ctx, t.progress, t.cancel).run(*job);
    EXPECT_EQ(readStore("a«0001».txt"), "a");
    EXPECT_EQ(t.progress.finishes, 1); // the run ends its report once
    EXPECT_EQ(t.progress.pauses, QList<bool>{true});
}

} // namespace
} // namespace harbex
