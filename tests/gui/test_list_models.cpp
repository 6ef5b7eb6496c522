// The models of the windows' lists, checked as Qt checks a model
// (QAbstractItemModelTester) while their rows change, and sorted by their
// values through the views' sort model.

#include "TableCases.h"

#include "core/document/ListEntries.h"
#include "core/util/DateValues.h"
#include "gui/BackupListModel.h"
#include "gui/ListSortModel.h"
#include "gui/RestoreModels.h"
#include "gui/TextDirection.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QIcon>

#include <gtest/gtest.h>

#include <memory>

namespace harbex {
namespace {

using Kind = BackupEntry::Kind;
using Tester = QAbstractItemModelTester;

// Builds an entry from the path text alone; no file is needed on disk. "/d/f1.bin" gives the name
// "f1", cut at the first dot, and the location "/d". The suffix is ".bin" whatever the path ends
// in.
BackupEntry fileEntry(const QString& path, qint64 size, const QDateTime& date = {}, int slot = 0)
{
    BackupEntry e;
    e.path = path;
    e.kind = Kind::File;
    e.name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    e.suffix = QStringLiteral(".bin");
    e.location = path.section(QLatin1Char('/'), 0, -2);
    e.size = size;
    e.date = date;
    e.slot = slot;
    return e;
}

// The model and its sorted view, each under the tester, over one list of
// entries.
struct Models {
    // The order of the members matters: the model refers to the entries, the sorted view to the
    // model, and the testers to both models. Members are destroyed in reverse, so each goes before
    // what it refers to.
    ListEntries entries;
    BackupListModel model{entries};
    ListSortModel sorted{&model, BackupListModel::SortRole};
    Tester modelTester{&model, Tester::FailureReportingMode::Fatal};
    Tester sortedTester{&sorted, Tester::FailureReportingMode::Fatal};

    // Reads the column through the sort model, so the texts come in the order a view would show,
    // not in the order of the entries.
    QStringList shown(int column) const
    {
        QStringList out;
        for (int r = 0; r < sorted.rowCount(); ++r)
            out.append(sorted.index(r, column).data().toString());
        return out;
    }
};

TEST(BackupListModel, FollowsEveryChangeOfTheEntriesAsQtExpects)
{
    Models m;
    m.sorted.sort(BackupListModel::Size, Qt::AscendingOrder);
    // The sizes fall from 10 for f0 to 6 for f4, so the ascending size sort shows the reverse of
    // the order of adding.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m.entries.add(fileEntry(QStringLiteral("/d/f%1.bin").arg(i), 10 - i)));
    // The second f1 has size 1 where the first has 9, and is still refused.
    EXPECT_FALSE(m.entries.add(fileEntry(QStringLiteral("/d/f1.bin"), 1))); // listed already
    EXPECT_EQ(m.model.rowCount(), 5);
    EXPECT_EQ(m.shown(BackupListModel::Name), (QStringList{"f4", "f3", "f2", "f1", "f0"}));
    m.entries.remove(2);
    // After f2 is gone, four rows are left in their order of adding: f0, f1, f3, f4. The sorted
    // view has not moved them; only this call reverses the entries themselves.
    m.entries.reorder({3, 2, 1, 0});
    EXPECT_EQ(m.entries.paths(), (QStringList{"/d/f4.bin", "/d/f3.bin", "/d/f1.bin", "/d/f0.bin"}));
    // Four numbers for four rows, but 0 stands twice and 3 is absent, so it is no permutation.
    m.entries.reorder({0, 0, 1, 2}); // no order of the rows: nothing changes
    EXPECT_EQ(m.entries.at(0).path, QStringLiteral("/d/f4.bin"));
    // One row comes and one goes while the display is suspended. The model has to match the
    // entries again after resumeDisplay: 4 + 1 - 1 = 4 rows.
    m.entries.suspendDisplay();
    m.entries.add(fileEntry(QStringLiteral("/d/g.bin"), 99));
    m.entries.remove(0);
    m.entries.resumeDisplay();
    EXPECT_EQ(m.model.rowCount(), 4);
    m.entries.assign({fileEntry(QStringLiteral("/e/x.bin"), 1)});
    EXPECT_EQ(m.shown(BackupListModel::Path), QStringList{"/e/x.bin"});
    m.entries.clear();
    EXPECT_EQ(m.sorted.rowCount(), 0);
}

TEST(BackupListModel, LetsGoOfEntriesThatGoFirst)
{
    // The list is held by pointer so that it can be destroyed while the model and its tester still
    // live. The model must then report no rows instead of reading a list that is gone.
    auto entries = std::make_unique<ListEntries>();
    entries->add(fileEntry(QStringLiteral("/d/a.bin"), 1));
    BackupListModel model(*entries);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 1);
    entries.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

struct TextCase {
    const char* name;
    BackupEntry entry;
    QStringList texts; // Name, Type, Size, Date, Location, Path, SP
};

class BackupListTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(BackupListTexts, ShowEachKindsCells)
{
    const TextCase& c = GetParam();
    QStringList texts;
    // Walks all the columns, so a column added to the model also fails here until each case names
    // its text.
    for (int column = 0; column < BackupListModel::ColumnCount; ++column)
        texts.append(BackupListModel::displayText(c.entry, column));
    EXPECT_EQ(texts, c.texts);
}

// Leaves suffix, size, date and slot as a new BackupEntry has them; the cases built from this
// alone expect empty Size, Date and slot cells.
BackupEntry entryOf(Kind kind, const char* path, const char* name, const char* location, bool missing = false)
{
    BackupEntry e;
    e.kind = kind;
    e.path = QString::fromUtf8(path);
    e.name = QString::fromUtf8(name);
    e.location = QString::fromUtf8(location);
    e.missing = missing;
    return e;
}

// Takes the entry by value and returns the changed copy, so it can be wrapped around entryOf
// within a table row.
BackupEntry withFacts(BackupEntry e, const char* suffix, qint64 size, const QDateTime& date, int slot)
{
    e.suffix = QString::fromUtf8(suffix);
    e.size = size;
    e.date = date;
    e.slot = slot;
    return e;
}

const QDateTime kDay = makeDate(2024, 3, 5, 14, 30, 0);

// Slots are padded to two digits, 7 to "07", while 100 keeps its three. 2048 bytes read
// "2.0KByte", as 2048 / 1024 = 2. A missing file shows "Missing" in place of its type.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupListTexts,
    ::testing::Values(TextCase{"File",
                               withFacts(entryOf(Kind::File, "/d/report.doc", "report", "/d"), ".doc", 5, kDay, 7),
                               {"report", ".doc", "5Byte", formatGeneralDate(kDay), "/d", "/d/report.doc", "07"}},
                      TextCase{"Folder",
                               withFacts(entryOf(Kind::Folder, "/d/Site/", "Site", "/d"), "", 2048, kDay, 100),
                               {"Site", "Folder", "2.0KByte", formatGeneralDate(kDay), "/d", "/d/Site/", "100"}},
                      TextCase{"Rule",
                               entryOf(Kind::Rule, "/d/Mail/*", "Mail", "/d/Mail"),
                               {"files in Mail", "Rule", "", "", "/d/Mail", "/d/Mail/*", ""}},
                      TextCase{"NoUsableKind",
                               entryOf(Kind::Other, "/d/Site", "Site", "/d"),
                               {"Site", "", "", "", "/d", "/d/Site", ""}},
                      TextCase{"Missing",
                               entryOf(Kind::File, "/media/usb/notes.txt", "notes", "/media/usb", true),
                               {"notes", "Missing", "", "", "/media/usb", "/media/usb/notes.txt", ""}}),
    test::CaseName());

TEST(BackupListModel, AMissingEntryIsGreyedAndSaysWhy)
{
    Models m;
    m.entries.add(entryOf(Kind::File, "/media/usb/notes.txt", "notes", "/media/usb", true));
    m.entries.add(fileEntry(QStringLiteral("/d/a.bin"), 1));
    const QModelIndex missing = m.model.index(0, BackupListModel::Name);
    EXPECT_TRUE(missing.data(Qt::ForegroundRole).canConvert<QBrush>());
    EXPECT_TRUE(missing.data(Qt::ToolTipRole).toString().contains(leftToRightIsolate("/media/usb/notes.txt")));
    // An entry that is present returns an invalid value for both roles, which leaves the view its
    // normal colour and no tip.
    EXPECT_FALSE(m.model.index(1, BackupListModel::Name).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m.model.index(1, BackupListModel::Name).data(Qt::ToolTipRole).isValid());
}

struct SortCase {
    const char* name;
    int column;
    QStringList shownAscending;
};

class BackupListSort : public ::testing::TestWithParam<SortCase> {};

// Sizes, dates and slots sort by value; their texts would sort otherwise.
TEST_P(BackupListSort, SortsByTheValuesOfTheColumn)
{
    const SortCase& c = GetParam();
    Models m;
    // As texts, "293.0KByte" would come before "5Byte" and slot "100" before "20". The entry
    // without a date shows an empty cell and sorts first.
    m.entries.add(fileEntry(QStringLiteral("/d/b.bin"), 95, makeDate(2024, 1, 10), 20));
    m.entries.add(fileEntry(QStringLiteral("/d/C.bin"), 5, makeDate(2023, 12, 31), 3));
    m.entries.add(fileEntry(QStringLiteral("/d/a.bin"), 51, QDateTime(), 100));
    m.entries.add(fileEntry(QStringLiteral("/d/d.bin"), 293 * 1024, makeDate(2024, 1, 9), 0));
    m.sorted.sort(c.column, Qt::AscendingOrder);
    EXPECT_EQ(m.shown(c.column), c.shownAscending);
    m.sorted.sort(c.column, Qt::DescendingOrder);
    // The plain reversal holds because no two entries share a value in a tested column; with a tie
    // the expected order would have to be spelled out.
    QStringList descending = c.shownAscending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(m.shown(c.column), descending);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, BackupListSort,
    ::testing::Values(SortCase{"Size", BackupListModel::Size, {"5Byte", "51Byte", "95Byte", "293.0KByte"}},
                      SortCase{"Date",
                               BackupListModel::Date,
                               {"", formatGeneralDate(makeDate(2023, 12, 31)), formatGeneralDate(makeDate(2024, 1, 9)),
                                formatGeneralDate(makeDate(2024, 1, 10))}},
                      SortCase{"Slot", BackupListModel::Slot, {"00", "03", "20", "100"}},
                      SortCase{"NameIgnoringCase", BackupListModel::Name, {"a", "b", "C", "d"}}),
    test::CaseName());

TEST(BackupListModel, HeadersStartAscending)
{
    Models m;
    // QHeaderView asks the model for this role to choose the direction when a new column is
    // clicked.
    for (int c = 0; c < BackupListModel::ColumnCount; ++c)
        EXPECT_EQ(m.model.headerData(c, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(), int(Qt::AscendingOrder));
}

restore::StoredCopy storedCopy(int number, qint64 bytes, const QDateTime& date)
{
    restore::StoredCopy c;
    c.number = number;
    c.key = restore::copyKey(number);
    // The number is padded to four digits between the guillemets: 2 gives "May«0002».doc".
    c.path = QStringLiteral("/store/May\u00ab%1\u00bb.doc").arg(number, 4, 10, QLatin1Char('0'));
    c.bytes = bytes;
    c.date = date;
    return c;
}

TEST(RestoreModels, CopiesFollowTheStoreAsQtExpectsAndSortByValue)
{
    StoredCopiesModel copies;
    ListSortModel sorted(&copies, RestoreListModel::SortRole);
    Tester tester(&copies, Tester::FailureReportingMode::Fatal);
    Tester sortedTester(&sorted, Tester::FailureReportingMode::Fatal);
    sorted.sort(StoredCopiesModel::No, Qt::AscendingOrder);
    // Number 21 is shown as "U01" and still sorts after 10, shown as "N10". The size -1 gives an
    // empty cell and comes before 5.
    copies.setCopies({storedCopy(21, 95, makeDate(2024, 1, 3)), storedCopy(2, 5, makeDate(2024, 1, 1)),
                      storedCopy(10, 51, makeDate(2023, 5, 1)), storedCopy(1, 293 * 1024, makeDate(2024, 2, 1)),
                      storedCopy(3, -1, makeDate(2024, 1, 2))});
    // Strips the direction isolates from the cells, so that they compare with plain texts.
    auto shown = [&](int column) {
        QStringList out;
        for (int r = 0; r < sorted.rowCount(); ++r)
            out.append(withoutIsolates(sorted.index(r, column).data().toString()));
        return out;
    };
    EXPECT_EQ(shown(StoredCopiesModel::No), (QStringList{"N01", "N02", "N03", "N10", "U01"}));
    sorted.sort(StoredCopiesModel::Size, Qt::AscendingOrder);
    EXPECT_EQ(shown(StoredCopiesModel::Size), (QStringList{"", "5Byte", "51Byte", "95Byte", "293.0KByte"}));
    sorted.sort(StoredCopiesModel::Date, Qt::DescendingOrder);
    // Sorted by date but read by number, which identifies the rows: 1 February 2024 (N01) comes
    // first and May 2023 (N10) last.
    EXPECT_EQ(shown(StoredCopiesModel::No), (QStringList{"N01", "U01", "N03", "N02", "N10"}));
    EXPECT_EQ(copies.headerData(StoredCopiesModel::Size, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
              int(Qt::AscendingOrder));
    copies.setCopies({});
    EXPECT_EQ(sorted.rowCount(), 0);
}

TEST(RestoreModels, ItemsFollowTheStoreAsQtExpectsAndSortSlotsByValue)
{
    StoredItemsModel items;
    ListSortModel sorted(&items, RestoreListModel::SortRole);
    Tester tester(&items, Tester::FailureReportingMode::Fatal);
    Tester sortedTester(&sorted, Tester::FailureReportingMode::Fatal);
    items.setIcons(QIcon(), QIcon());
    QList<restore::StoredItem> list;
    // As texts the slots would sort 1, 10, 2. This model shows them without the padding of the
    // backup list.
    for (const int slot : {10, 2, 1}) {
        restore::StoredItem item;
        item.name = QStringLiteral("May");
        item.type = QStringLiteral(".doc");
        item.location = QStringLiteral("/docs/%1").arg(slot);
        item.slot = slot;
        list.append(item);
    }
    items.setItems(list);
    sorted.sort(StoredItemsModel::Slot, Qt::AscendingOrder);
    QStringList slotTexts;
    for (int r = 0; r < sorted.rowCount(); ++r)
        slotTexts.append(sorted.index(r, StoredItemsModel::Slot).data().toString());
    EXPECT_EQ(slotTexts, (QStringList{"1", "2", "10"}));
    items.setItems({});
    EXPECT_EQ(sorted.rowCount(), 0);
}

} // namespace
} // namespace harbex
