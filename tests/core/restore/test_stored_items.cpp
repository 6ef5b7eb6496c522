#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/StoredItems.h"
#include "core/store/CommentFile.h"
#include "core/store/StoreLayout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace harbex {
namespace {

using restore::StoredCopy;
using restore::StoredItem;
using test::day;
using test::StoreBuilder;
using test::TestContext;
using test::TestDir;

// One entry of a store built for a case. recorded: the folder its comment
// names ("@x" stands for the existing folder x of the test tree, anything
// else is taken as it is); nullptr: no comment file of its own.
struct Entry {
    const char* name;
    bool folder;
    const char* recorded;
};

// A row as "name|type|location|slot", the location with "@x" as above.
struct ListingCase {
    const char* name;
    std::vector<Entry> entries;
    std::vector<const char*> commentsOnly; // comment files without their copies
    QStringList rows;
    QStringList firstItemKeys; // the copies of the first item, in listed order
};

class Listing : public ::testing::TestWithParam<ListingCase> {
protected:
    TestContext t;
    TestDir src;
    StoreBuilder store{t, src};

    QString resolve(const QString& text) const
    {
        return text.startsWith(QLatin1Char('@')) ? src.path(QStringLiteral("from/") + text.mid(1)) : text;
    }
};

TEST_P(Listing, RebuildsItemsAndCopiesFromNamesAndComments)
{
    const ListingCase& c = GetParam();
    src.folder("from/a");
    src.folder("from/b");
    int n = 0;
    for (const Entry& e : c.entries) {
        ++n;
        const std::optional<QString> recorded =
            e.recorded ? std::optional<QString>(resolve(QString::fromUtf8(e.recorded))) : std::nullopt;
        if (e.folder)
            store.folderCopy(QString::fromUtf8(e.name), {{"inner.txt", "x"}}, day(n), recorded);
        else
            store.fileCopy(QString::fromUtf8(e.name), "copy", day(n), recorded);
    }
    for (const char* name : c.commentsOnly)
        store.comment(QString::fromUtf8(name), day(1), src.path("from/a"));

    const QList<StoredItem> items = store.items();
    QStringList rows;
    for (const StoredItem& item : items) {
        QString location = item.location;
        if (location.startsWith(src.path("from/")))
            location = QLatin1Char('@') + location.mid(src.path("from/").size());
        rows.append(item.name + QLatin1Char('|') + item.type + QLatin1Char('|') + location + QLatin1Char('|')
                    + QString::number(item.slot));
    }
    EXPECT_EQ(rows, c.rows);
    if (!items.isEmpty()) {
        EXPECT_EQ(StoreBuilder::keys(store.copies(items.front())), c.firstItemKeys);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, Listing,
    ::testing::Values(
        ListingCase{"TwoSlotsOfOneName",
                    {{"May«0001».doc", false, "@a"}, {"May«0002».doc", false, "@a"}, {"May«0101».doc", false, "@b"}},
                    {},
                    {"May|.doc|@a|0", "May|.doc|@b|1"},
                    {"N01", "N02"}},
        ListingCase{"SafetyCopyListedAsU01AfterTheRegularCopies",
                    {{"May«0021».doc", false, "@a"}, {"May«0002».doc", false, "@a"}, {"May«0001».doc", false, "@a"}},
                    {},
                    {"May|.doc|@a|0"},
                    {"N01", "N02", "U01"}},
        ListingCase{"FolderNamedMySite",
                    {{"my«0001».site", true, "@a"}, {"my«0002».site", true, "@a"}, {"Site«0001»", true, "@b"}},
                    {},
                    {"my.site|Folder|@a|0", "Site|Folder|@b|0"},
                    {"N01", "N02"}},
        ListingCase{"FileWithoutExtension", {{"Notes«0001»", false, "@a"}}, {}, {"Notes||@a|0"}, {"N01"}},
        // Sorted by name the copies of the two items alternate; each item is
        // still one row with all its copies.
        ListingCase{"CopiesOfTwoItemsInterleaved",
                    {{"Notes«0001»", false, "@a"},
                     {"Notes«0001».txt", false, "@a"},
                     {"Notes«0002»", false, "@a"},
                     {"Notes«0002».txt", false, "@a"}},
                    {},
                    {"Notes||@a|0", "Notes|.txt|@a|0"},
                    {"N01", "N02"}},
        ListingCase{"TwoCopiesGivingTheSameKey",
                    {{"May«00ab».doc", false, "@a"}, {"May«00xy».doc", false, "@a"}},
                    {},
                    {"May|.doc|@a|0"},
                    {"N00"}},
        ListingCase{"NoCopyOne",
                    {{"May«0002».doc", false, "@a"}, {"May«0003».doc", false, "@a"}},
                    {},
                    {"May|.doc|@a|0"},
                    {"N02", "N03"}},
        ListingCase{"EmptyStore", {}, {}, {}, {}},
        ListingCase{"CommentFilesOnly", {}, {"May«0001».doc", "Site«0001»"}, {}, {}},
        // Written before every copy kept its own comment: only copy 1 has one.
        ListingCase{
            "OlderLayout",
            {{"May«0001».doc", false, "@a"}, {"May«0002».doc", false, nullptr}, {"May«0003».doc", false, nullptr}},
            {},
            {"May|.doc|@a|0"},
            {"N01", "N02", "N03"}},
        ListingCase{"OlderLayoutWithoutCopyOne",
                    {{"May«0002».doc", false, nullptr}, {"May«0003».doc", false, nullptr}},
                    {},
                    {"May|.doc|??|0"},
                    {"N02", "N03"}},
        ListingCase{
            "RecordedFolderGone", {{"May«0001».doc", false, "/no/such/folder"}}, {}, {"May|.doc|??|0"}, {"N01"}},
        ListingCase{"OtherNamesAreNoCopies",
                    {{"May«0001».doc", false, "@a"},
                     {"notes.txt", false, nullptr},
                     {".harbex-new-1-1", true, nullptr},
                     {"x«01».doc", false, nullptr}},
                    {},
                    {"May|.doc|@a|0"},
                    {"N01"}}),
    test::CaseName());

class StoredCopies : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    StoreBuilder store{t, src};
};

// A copy's date is the one its comment records; a copy of an older layout,
// without a comment of its own, is dated by itself (a folder by its newest
// entry). Sizes count a folder's whole tree.
TEST_F(StoredCopies, DatesAndSizesComeFromCommentsOrTheCopiesThemselves)
{
    src.folder("from");
    store.fileCopy("May«0001».doc", "12345", day(9), src.path("from"));
    store.fileCopy("May«0002».doc", "123", day(5), std::nullopt);
    store.comment("May«0001».doc", day(8), src.path("from")); // the item's date, not the copy's own
    store.folderCopy("Site«0001»", {{"a.txt", "aaaa"}, {"sub/b.txt", "bb"}}, day(3), std::nullopt);
    src.touch(store.inStore("Site«0001»/sub"), day(3));
    src.touch(store.inStore("Site«0001»/sub/b.txt"), day(4));

    const QList<StoredItem> items = store.items();
    ASSERT_EQ(items.size(), 2);
    const QList<StoredCopy> may = store.copies(items.at(0));
    ASSERT_EQ(StoreBuilder::keys(may), (QStringList{"N01", "N02"}));
    EXPECT_EQ(may.at(0).date, day(8));
    EXPECT_EQ(may.at(0).bytes, 5);
    EXPECT_EQ(may.at(1).date, day(5));
    EXPECT_EQ(may.at(0).path, store.inStore("May«0001».doc"));
    EXPECT_GE(may.at(0).bytes, 0);

    const QList<StoredCopy> site = store.copies(items.at(1));
    ASSERT_EQ(site.size(), 1);
    EXPECT_EQ(site.at(0).bytes, 6);
    EXPECT_EQ(site.at(0).date, day(4));
    EXPECT_EQ(items.at(1).location, QStringLiteral("??"));
}

TEST_F(StoredCopies, ListingAgainShowsWhatTheStoreHoldsNow)
{
    src.folder("from");
    store.fileCopy("May«0001».doc", "1", day(1), src.path("from"));
    store.fileCopy("May«0002».doc", "2", day(2), src.path("from"));
    const StoredItem item = store.items().at(0);
    ASSERT_EQ(::unlink(pathToBytes(store.inStore("May«0001».doc")).constData()), 0);
    store.fileCopy("May«0021».doc", "s", day(3), src.path("from"));
    EXPECT_EQ(StoreBuilder::keys(store.copies(item)), (QStringList{"N02", "U01"}));
}

// When a copy was made is the time its comment file was written; a copy
// without a comment of its own has none. Which of two copies is older
// follows those times, then the item dates, then the numbers.
TEST_F(StoredCopies, CopiedIsTheTimeOfTheCommentFile)
{
    src.folder("from");
    store.fileCopy("May«0001».doc", "1", day(9), src.path("from"));
    store.fileCopy("May«0002».doc", "2", day(5), src.path("from"));
    store.fileCopy("May«0003».doc", "3", day(4), std::nullopt);
    src.touch(store::commentPathOf(store.inStore("May«0001».doc")), day(20, 15));
    src.touch(store::commentPathOf(store.inStore("May«0002».doc")), day(12, 8));
    const QList<StoredCopy> copies = store.copies(store.items().at(0));
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies.at(0).copied, day(20, 15));
    EXPECT_EQ(copies.at(1).copied, day(12, 8));
    EXPECT_FALSE(copies.at(2).copied.isValid());
    EXPECT_EQ(copies.at(0).date, day(9)); // the item's date stays beside it

    EXPECT_TRUE(restore::isOlderCopy(copies.at(1), copies.at(0)));
    EXPECT_FALSE(restore::isOlderCopy(copies.at(0), copies.at(1)));
    EXPECT_TRUE(restore::isOlderCopy(copies.at(2), copies.at(1))); // by the item dates
    StoredCopy sameDates = copies.at(1);
    sameDates.copied = {};
    sameDates.date = copies.at(2).date;
    EXPECT_TRUE(restore::isOlderCopy(copies.at(2), sameDates)); // by the numbers
}

// On the command line an item is named by the path it was backed up from,
// also when that folder is gone: the comments still record it.
TEST_F(StoredCopies, AnItemIsFoundByItsRecordedFolderEvenWhenItIsGone)
{
    const QString from = src.folder("from");
    store.fileCopy("May«0001».doc", "1", day(1), from);
    store.fileCopy("Old«0001».doc", "1", day(1), src.path("gone"));
    store.fileCopy("Old«0002».doc", "2", day(1), std::nullopt);
    const QList<StoredItem> items = store.items();
    ASSERT_EQ(items.size(), 2);
    ASSERT_EQ(items.at(1).location, QStringLiteral("??"));
    const QString storeFolder = store.store();
    EXPECT_EQ(restore::indexOfItemRecordedFor(t.fs, storeFolder, items, from + "/May.doc"), 0);
    EXPECT_EQ(restore::indexOfItemRecordedFor(t.fs, storeFolder, items, src.path("gone") + "/Old.doc"), 1);
    EXPECT_EQ(restore::indexOfItemRecordedFor(t.fs, storeFolder, items, from + "/Old.doc"), -1);
    EXPECT_EQ(restore::indexOfItemRecordedFor(t.fs, storeFolder, items, src.path("gone") + "/May.doc"), -1);
}

TEST(CopyKeys, NumbersAndKeysMatch)
{
    EXPECT_EQ(restore::copyKey(1), QStringLiteral("N01"));
    EXPECT_EQ(restore::copyKey(20), QStringLiteral("N20"));
    EXPECT_EQ(restore::copyKey(21), QStringLiteral("U01"));
    EXPECT_EQ(restore::copyKey(0), QStringLiteral("N00"));
    EXPECT_EQ(restore::copyNumberOfKey(QStringLiteral("N01")), 1);
    EXPECT_EQ(restore::copyNumberOfKey(QStringLiteral("U03")), 23);
    EXPECT_EQ(restore::copyNumberOfKey(QStringLiteral("X03")), 0);
    EXPECT_EQ(restore::copyNumberOfKey(QStringLiteral("U")), 0);
}

struct EntryCase {
    const char* name;
    const char* entry; // "@" stands for the test tree's folder "from"
    int index;
};

class ItemOfEntry : public ::testing::TestWithParam<EntryCase> {};

// The stored item a backup-list entry was stored as: same name, same
// recorded folder, letter case counting.
TEST_P(ItemOfEntry, FindsTheItemOfTheSameNameAndFolder)
{
    TestContext t;
    TestDir src;
    StoreBuilder store{t, src};
    const QString from = src.folder("from");
    src.folder("other");
    store.fileCopy("May«0001».doc", "1", day(1), from);
    store.fileCopy("May«0101».doc", "1", day(1), src.path("other"));
    store.folderCopy("Site«0001»", {{"a", "a"}}, day(1), from);
    store.fileCopy("Gone«0001».doc", "1", day(1), std::nullopt);
    const QList<StoredItem> items = store.items();
    ASSERT_EQ(items.size(), 4);
    QString entry = QString::fromUtf8(GetParam().entry);
    entry.replace(QLatin1Char('@'), from);
    const int index = restore::indexOfItemFor(items, entry);
    EXPECT_EQ(index, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Entries, ItemOfEntry,
                         ::testing::Values(EntryCase{"File", "@/May.doc", 1}, EntryCase{"Folder", "@/Site/", 3},
                                           EntryCase{"Rule", "@/Site/*", 3}, EntryCase{"OtherCase", "@/may.doc", -1},
                                           EntryCase{"NoPackages", "@/June.doc", -1},
                                           EntryCase{"LocationUnknown", "?\?/Gone.doc", -1}),
                         test::CaseName());

} // namespace
} // namespace harbex
