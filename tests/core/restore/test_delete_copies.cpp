/*
 * Deletes stored copies from a store built on disk and checks the result, the dialogs shown and
 * the names left behind. A test writes copies with store, reads them into the shared items and
 * copies with list(), then passes rows of those lists to a new CopyDeletion. The store must be
 * filled before list() runs, and the lists describe the store only as of that call, so a test that
 * looks at the rows afterwards lists again. Answers and file system failures are set on t before
 * the deletion starts.
 */
#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/DeleteCopies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace harbex {
namespace {

using restore::CopyDeletion;
using restore::DeleteResult;
using restore::StoredCopy;
using restore::StoredItem;
using test::day;
using test::StoreBuilder;
using test::TestContext;
using test::TestDir;
using Status = DeleteResult::Status;

class DeleteTest : public test::StoreFixture {
protected:
    // May.doc with copies N01, N02, N03 (each with its comment).
    void threeCopies()
    {
        // Only the last digit varies, so n = 2 gives May«0002».doc; a number above 9 would make
        // the field five digits wide.
        for (int n = 1; n <= 3; ++n)
            store.fileCopy(QStringLiteral("May«000%1».doc").arg(n), "v", day(n), docs);
    }
};

TEST_F(DeleteTest, DeletingACopyLeavesAGapAndAsksFirst)
{
    threeCopies();
    list();
    // The item goes in as a pointer into items, so the lists must not be refilled until the call
    // returns.
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], copyOf("N02"), true);
    EXPECT_EQ(r.status, Status::Done);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).text,
              QStringLiteral("Do you really want to delete copy number [N02] of the file:\r\nMay"));
    EXPECT_EQ(t.dialogs.messages.at(0).buttons, MsgButtons::YesNo);
    EXPECT_FALSE(t.dialogs.messages.at(0).isRightToLeft()); // the English edition's text reads left to right
    // Three copies with a comment each make six names; deleting N02 takes two of them, and copy 3
    // keeps its number.
    EXPECT_EQ(store.names(), (QStringList{"May«0001».doc", "May«0001».doc.hxc", "May«0003».doc", "May«0003».doc.hxc"}));
    list();
    EXPECT_EQ(StoreBuilder::keys(copies), (QStringList{"N01", "N03"}));
}

TEST_F(DeleteTest, DeletingTheOnlyCopyRemovesTheItem)
{
    store.folderCopy("Site«0001»", {{"a/b.txt", "b"}}, day(1), docs);
    store.fileCopy("May«0001».doc", "v", day(1), docs);
    // The argument picks the row whose copies are listed: Site was stored first, but May sorts
    // before it, so Site is row 1.
    list(1);
    ASSERT_EQ(items.at(1).name, "Site");
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[1], copyOf("N01"), true);
    // The result names the copy alone, not the comment file that goes with it.
    EXPECT_EQ(r.deleted, QStringList{store.inStore("Site«0001»")});
    EXPECT_EQ(t.dialogs.messages.at(0).text,
              QStringLiteral("Do you really want to delete copy number [N01] of the folder:\r\nSite"));
    list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).name, "May");
}

TEST_F(DeleteTest, DeletingAllCopiesAsksOnceAndTakesSafetyCopiesToo)
{
    for (int n = 1; n <= 5; ++n)
        store.fileCopy(QStringLiteral("May«000%1».doc").arg(n), "v", day(n), docs);
    // Number 21 belongs to the safety copies, well above the regular 1 to 5, yet it is a copy of
    // the same item.
    store.fileCopy("May«0021».doc", "s", day(9), docs);
    store.fileCopy("June«0001».doc", "j", day(1), docs);
    list(1);
    ASSERT_EQ(items.at(1).name, "May");
    // Five regular copies and one safety copy; the comment files are not rows.
    ASSERT_EQ(copies.size(), 6);
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(&items[1], copies);
    EXPECT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.deleted.size(), 6);
    EXPECT_EQ(r.deleted.front(), store.inStore("May«0021».doc")); // the last row first
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).text,
              QStringLiteral("Do you really want to delete all the backups of the file:\r\nMay"));
    EXPECT_EQ(store.names(), (QStringList{"June«0001».doc", "June«0001».doc.hxc"}));
}

TEST_F(DeleteTest, DeletingAllOfAnItemWithoutListedCopiesStillAsks)
{
    threeCopies();
    list();
    // With an empty list the question still comes and the status is Done, but no file goes: three
    // copies and three comments remain.
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(&items[0], {});
    EXPECT_EQ(r.status, Status::Done);
    EXPECT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(store.names().size(), 6);
}

struct NoCase {
    const char* name;
    // Chooses deleteAllCopies when true, deleteCopy for N02 when false.
    bool all;
};

class AnsweringNo : public DeleteTest, public ::testing::WithParamInterface<NoCase> {};

TEST_P(AnsweringNo, ChangesNothing)
{
    threeCopies();
    list();
    const QStringList before = store.names();
    // Queued before the call because the question is answered inside it; the tests that queue
    // nothing see the deletion go ahead.
    t.dialogs.answers.push_back(MsgAnswer::No);
    const DeleteResult r = GetParam().all
        ? CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(&items[0], copies)
        : CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], copyOf("N02"), true);
    EXPECT_EQ(r.status, Status::Declined);
    EXPECT_EQ(store.names(), before);
}

INSTANTIATE_TEST_SUITE_P(Questions, AnsweringNo, ::testing::Values(NoCase{"OneCopy", false}, NoCase{"AllCopies", true}),
                         test::CaseName());

TEST_F(DeleteTest, ACopyThatVanishedMeanwhileCountsAsDeleted)
{
    threeCopies();
    list();
    // Removed after the listing, so the row for N02 still exists while its file does not; the
    // comment file stays behind for the deletion to clear.
    ASSERT_EQ(::unlink(pathToBytes(store.inStore("May«0002».doc")).constData()), 0);
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], copyOf("N02"), true);
    EXPECT_EQ(r.deleted, QStringList{store.inStore("May«0002».doc")});
    EXPECT_EQ(t.dialogs.messages.size(), 1); // the question only
    EXPECT_FALSE(src.exists(store.inStore("May«0002».doc.hxc")));
}

// A copy that cannot be deleted keeps its comment, and with it its date and
// recorded folder; the failure is shown as the system describes it.
TEST_F(DeleteTest, ACopyThatCannotBeDeletedKeepsItsComment)
{
    store.folderCopy("Site«0001»", {{"a.txt", "a"}, {"b.txt", "b"}}, day(1), docs);
    store.folderCopy("Site«0002»", {{"a.txt", "a"}}, day(2), docs);
    list();
    const QString locked = store.inStore("Site«0001»/b.txt");
    // The failure strikes one file inside copy 1, not its folder, which is enough for the whole
    // copy to count as kept, while copy 2 is still deleted.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return QByteArray(op) == "removeFile" && path == locked ? FsError::fromErrno(EBUSY) : FsError{};
    };
    const DeleteResult r = CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(&items[0], copies);
    EXPECT_EQ(r.kept, QStringList{store.inStore("Site«0001»")});
    EXPECT_EQ(r.deleted, QStringList{store.inStore("Site«0002»")});
    EXPECT_TRUE(src.exists(store.inStore("Site«0001».hxc")));
    EXPECT_FALSE(src.exists(store.inStore("Site«0002».hxc")));
    // Compared with the text FsError builds for the same errno, so the check doesn't depend on the
    // system's wording.
    EXPECT_TRUE(t.dialogs.texts().contains(FsError::fromErrno(EBUSY).text));
    list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).location, docs); // still known
}

TEST_F(DeleteTest, NothingSelectedSaysSo)
{
    threeCopies();
    list();
    // A null copy and a null item end alike, each with one message and no question, which is why
    // exactly two texts are expected below.
    EXPECT_EQ(CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items[0], nullptr, true).status,
              Status::NothingSelected);
    EXPECT_EQ(CopyDeletion(t.ctx, t.progress, t.cancel).deleteAllCopies(nullptr, copies).status,
              Status::NothingSelected);
    EXPECT_EQ(t.dialogs.texts(),
              (QStringList{"There are no files in the restore list", "There are no files in the restore list"}));
    EXPECT_EQ(store.names().size(), 6);
}

} // namespace
} // namespace harbex
