/*
 * Exercises the pane that lists stored items and their numbered copies, over a small store built
 * on disk for each test. PaneHarness owns both: a test fills the store first, then calls
 * setStoreFolder, which makes the pane read it, and goes on to drive the pane by direct calls,
 * clicks or keys. Deletions and restores are followed by waitForJob, so that lists and files are
 * checked only once the work has ended. Results are read from the rows in the views, from the
 * files on disk and from the message boxes and launched paths that the harness records.
 */
#include "StoreBuilder.h"
#include "TableCases.h"
#include "WindowHarness.h"

#include "core/restore/StoredItems.h"
#include "core/store/CommentFile.h"
#include "gui/ProgressDialog.h"
#include "gui/RestoreModels.h"
#include "gui/RestorePane.h"
#include "gui/TextDirection.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::day;
using test::StoreBuilder;
using test::TestDir;

// U+2066 opens a left-to-right isolate. Types, paths and dates are shown inside one, so that they
// keep their order within right-to-left text.
constexpr QChar kLri = QChar(0x2066);
// U+2069 closes the innermost isolate, whether U+2066 or the U+2068 used for names opened it.
constexpr QChar kPdi = QChar(0x2069);

// Drops the mnemonic markers of a caption, so "&Restore" compares equal to "Restore". Every
// ampersand goes, a literal one included.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The restore lists of one edition over a store built in code.
struct PaneHarness : test::WindowHarness {
    // The pane is made in the body because it needs the context and the jobs of the base class,
    // which are ready by then.
    explicit PaneHarness(Language language = Language::English) : WindowHarness(language)
    {
        pane = std::make_unique<RestorePane>(t.ctx, jobs, language);
        // Gives the pane the report of the harness's own dialog, the one a test can inspect
        // through windows.progressDialog().
        pane->setProgressReport(windows.progressReport());
        pane->resize(900, 600);
    }

    // Has to stay above store and docs: members are initialised in the order they are declared,
    // and both of those use this folder.
    TestDir src;
    StoreBuilder store{t, src};
    QString docs = src.folder("docs");
    // Declared last and so destroyed first, while the store, the folder and the base's context and
    // jobs still exist.
    std::unique_ptr<RestorePane> pane;

    // The pane's own model, before the view's sorting. Use it for row counts and captions; a row
    // number on screen belongs to shownItems() instead.
    StoredItemsModel& items() { return *pane->storedItems(); }
    StoredCopiesModel& copies() { return *pane->storedCopies(); }
    // The rows as the lists show them, in their sort order.
    QAbstractItemModel& shownItems() { return *pane->storedItemsView()->model(); }
    QAbstractItemModel& shownCopies() { return *pane->storedCopiesView()->model(); }
    // Keeps the direction marks, so an expected text must spell out its isolates; shownColumn()
    // strips them.
    QString itemText(int row, int column) { return shownItems().index(row, column).data().toString(); }
    QString copyText(int row, int column) { return shownCopies().index(row, column).data().toString(); }
    // Reads one column from top to bottom in the order of the model passed in. With a view's model
    // this is the sorted order, which is how the sort tests see their result.
    QStringList shownColumn(QAbstractItemModel& model, int column)
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.append(withoutIsolates(model.index(r, column).data().toString()));
        return out;
    }
    QStringList copyKeys() { return shownColumn(shownCopies(), StoredCopiesModel::No); }
    // An empty string stands for "no current copy", so a comparison fails with a readable message
    // instead of following a null pointer.
    QString currentKey() { return pane->currentCopy() ? pane->currentCopy()->key : QString(); }
    // Gives the file name with its extension, "May.doc", where the Name column shows just "May".
    QString currentItemName() { return pane->currentItem() ? pane->currentItem()->itemName : QString(); }

    // May.doc with three copies, Notes.txt with copies 2 and 3 only, and a
    // folder Site.
    void sampleStore()
    {
        // The content carries the copy number, "may 1" to "may 3", so a restored file tells which
        // copy it came from. A higher day number is a later date.
        for (int n = 1; n <= 3; ++n)
            store.fileCopy(QStringLiteral("May«000%1».doc").arg(n), "may " + QByteArray::number(n), day(n), docs);
        // Copy 1 is left out on purpose: this is the item for which the pane finds no current
        // copy.
        store.fileCopy("Notes«0002».txt", "n2", day(2), docs);
        store.fileCopy("Notes«0003».txt", "n3", day(1), docs);
        store.folderCopy("Site«0001»", {{"index.html", "<p>"}}, day(4), docs);
    }
    // Sends the key to the list itself and waits for the deletion to end. Answers to the question
    // must be queued before this call, as the box comes up during it.
    void pressDelete(QTreeView* list)
    {
        QTest::keyClick(list, Qt::Key_Delete);
        waitForJob();
    }
};

// The store on disk already holds three items, yet a rebuild without a folder lists none. Setting
// the folder is enough to fill the list; no second rebuild is needed.
TEST(RestorePane, NothingIsListedBeforeAStoreIsSet)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->rebuildItems();
    EXPECT_EQ(h.items().rowCount(), 0);
    h.pane->setStoreFolder(h.store.store());
    EXPECT_EQ(h.items().rowCount(), 3);
}

// After a rebuild the first item (sorted by name) is current, its copies
// are listed, and copy 1 is current.
TEST(RestorePane, RebuildListsTheFirstItemsCopiesWithCopyOneCurrent)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    ASSERT_EQ(h.items().rowCount(), 3);
    // A name gets U+2068, which takes its direction from its first strong letter, while type and
    // location are forced left to right.
    EXPECT_EQ(h.itemText(0, StoredItemsModel::Name), QChar(0x2068) + QStringLiteral("May") + kPdi);
    EXPECT_EQ(h.itemText(0, StoredItemsModel::Type), kLri + QStringLiteral(".doc") + kPdi);
    EXPECT_EQ(h.itemText(0, StoredItemsModel::Location), kLri + h.docs + kPdi);
    // Sorted by name the rows are May, Notes, Site, so row 2 is the folder. Its type is a plain
    // word and carries no isolate.
    EXPECT_EQ(h.itemText(2, StoredItemsModel::Type), "Folder");
    EXPECT_EQ(h.currentItemName(), "May.doc");
    EXPECT_EQ(h.copyKeys(), (QStringList{"N01", "N02", "N03"}));
    EXPECT_EQ(h.currentKey(), "N01");
    EXPECT_EQ(h.copyText(0, StoredCopiesModel::BackupName), kLri + h.store.inStore("May«0001».doc") + kPdi);
    EXPECT_TRUE(h.copyText(0, StoredCopiesModel::Date).startsWith(kLri));
    // Hidden columns still deliver their data, which is why the backup name could be read from its
    // column above.
    EXPECT_TRUE(h.pane->storedItemsView()->isColumnHidden(StoredItemsModel::Slot));
    EXPECT_TRUE(h.pane->storedCopiesView()->isColumnHidden(StoredCopiesModel::BackupName));
    EXPECT_EQ(h.items().headerData(StoredItemsModel::Location, Qt::Horizontal).toString(), "Orginal Location");
}

// A mouse click makes the row current first and selects it afterwards; the
// copies follow the click all the same.
TEST(RestorePane, AClickOnAnItemListsItsCopies)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    h.pane->show();
    QTreeView* view = h.pane->storedItemsView();
    ASSERT_EQ(h.currentItemName(), "May.doc");
    const QStringList names = h.shownColumn(h.shownItems(), StoredItemsModel::Name);
    // Row 0 is current at the start, so it comes last: in the order 1, 2, 0 each click moves to a
    // different row.
    for (const int row : {1, 2, 0}) {
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view.
        const QRect cell = view->visualRect(h.shownItems().index(row, StoredItemsModel::Name));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_NE(h.pane->currentItem(), nullptr) << row;
        EXPECT_EQ(h.pane->currentItem()->name, names.at(row)) << row;
        EXPECT_EQ(h.copies().rowCount(), h.pane->currentItem()->copyNames.size()) << row;
    }
    EXPECT_EQ(h.copyKeys(), (QStringList{"N01", "N02", "N03"}));
}

// The list shows copies 2 and 3, but neither becomes current in place of the absent copy 1. A
// restore then ends in a message and writes no file.
TEST(RestorePane, AnItemWithoutCopyOneHasNoCurrentCopy)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    h.pane->selectItemFor(h.docs + "/Notes.txt");
    EXPECT_EQ(h.currentItemName(), "Notes.txt");
    EXPECT_EQ(h.copyKeys(), (QStringList{"N02", "N03"}));
    EXPECT_EQ(h.pane->currentCopy(), nullptr);
    // The commands then act as if nothing were selected.
    h.pane->restoreToOriginalLocation();
    h.waitForJob();
    EXPECT_EQ(h.t.dialogs.texts(), QStringList{"There are no files in the restore list"});
    EXPECT_FALSE(h.src.exists(h.docs + "/Notes.txt"));
}

// One backup-list entry and the item expected to be current after it is selected.
struct SelectCase {
    const char* name;
    const char* entry; // "@" stands for the docs folder
    const char* current;
};

class SelectItem : public ::testing::TestWithParam<SelectCase> {};

// A click on a backup-list entry selects its stored item; an entry without
// copies changes nothing.
TEST_P(SelectItem, FollowsTheBackupList)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // Starts away from May.doc, the item current after loading. An entry that matches nothing must
    // leave Notes.txt, which tells "unchanged" apart from a fall back to the first row.
    h.pane->selectItemFor(h.docs + "/Notes.txt");
    QString entry = QString::fromUtf8(GetParam().entry);
    entry.replace(QLatin1Char('@'), h.docs);
    h.pane->selectItemFor(entry);
    EXPECT_EQ(h.currentItemName(), QString::fromUtf8(GetParam().current));
}

INSTANTIATE_TEST_SUITE_P(Entries, SelectItem,
                         ::testing::Values(SelectCase{"File", "@/May.doc", "May.doc"},
                                           SelectCase{"Folder", "@/Site/", "Site"},
                                           SelectCase{"Rule", "@/Site/*", "Site"},
                                           SelectCase{"NoCopies", "@/June.doc", "Notes.txt"},
                                           SelectCase{"OtherFolder", "/elsewhere/May.doc", "Notes.txt"}),
                         test::CaseName());

// Clicking a header sorts by that column, then the other way round; the
// current item stays current.
TEST(RestorePane, ClickingAHeaderSortsAndKeepsTheCurrentItem)
{
    // The order by type, c.doc, a.txt, b.zip, differs from the order by name, so a click that
    // sorted nothing would show.
    PaneHarness h;
    h.store.fileCopy("b«0001».zip", "b", day(1), h.docs);
    h.store.fileCopy("a«0001».txt", "a", day(1), h.docs);
    h.store.fileCopy("c«0001».doc", "c", day(1), h.docs);
    h.pane->setStoreFolder(h.store.store());
    h.pane->show();
    QTreeView* view = h.pane->storedItemsView();
    h.pane->selectItemFor(h.docs + "/b.zip");
    auto types = [&] { return h.shownColumn(h.shownItems(), StoredItemsModel::Type); };
    QHeaderView* header = view->header();
    // A point a few pixels inside the Type section, halfway down the header, in the coordinates of
    // the header's viewport.
    const QPoint typeHeader(header->sectionViewportPosition(StoredItemsModel::Type) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, typeHeader);
    EXPECT_EQ(types(), (QStringList{".doc", ".txt", ".zip"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, typeHeader);
    EXPECT_EQ(types(), (QStringList{".zip", ".txt", ".doc"}));
    EXPECT_EQ(h.currentItemName(), "b.zip");
    // b.zip was the last row in ascending order and is the first in descending order: the current
    // index moved along with its item.
    EXPECT_EQ(view->currentIndex().row(), 0);
}

// Dates and sizes sort by their values, not by their texts.
TEST(RestorePane, CopiesSortByDateAndSizeValues)
{
    // Copy 2 has the earliest date, in December 2023. Written month first, 12/2/2023 would sort
    // after 1/10/2024, so an order by such text would differ from the one expected.
    PaneHarness h;
    h.store.fileCopy("May«0001».doc", QByteArray(900, 'x'), makeDate(2024, 1, 10), h.docs);
    h.store.fileCopy("May«0002».doc", QByteArray(90, 'x'), makeDate(2023, 12, 2), h.docs);
    h.store.fileCopy("May«0003».doc", QByteArray(9000, 'x'), makeDate(2024, 2, 1), h.docs);
    h.pane->setStoreFolder(h.store.store());
    QTreeView* view = h.pane->storedCopiesView();
    view->sortByColumn(StoredCopiesModel::Date, Qt::AscendingOrder);
    EXPECT_EQ(h.copyKeys(), (QStringList{"N02", "N01", "N03"}));
    // Sorting moved copy 1 to the second row, and it is still the current one.
    EXPECT_EQ(h.currentKey(), "N01");
    view->sortByColumn(StoredCopiesModel::Size, Qt::DescendingOrder);
    EXPECT_EQ(h.copyKeys(), (QStringList{"N03", "N01", "N02"}));
}

// "Copied" shows when each copy was committed (its comment file's own
// time), beside the item's date, and sorts by that moment.
TEST(RestorePane, TheCopiedColumnShowsWhenEachCopyWasCommitted)
{
    PaneHarness h;
    h.store.fileCopy("May«0001».doc", "a", day(1), h.docs);
    h.store.fileCopy("May«0002».doc", "b", day(2), h.docs);
    h.store.fileCopy("May«0003».doc", "c", day(3), h.docs);
    // Without a comment file there is no commit time to show, so this copy's Copied cell stays
    // empty.
    h.store.fileCopy("May«0004».doc", "d", day(4), std::nullopt); // an older version's copy: no comment
    // Copy 2 was committed last, though its item is older than copy 3's.
    h.src.touch(store::commentPathOf(h.store.inStore("May«0001».doc")), day(20));
    // Moves only the time of the comment file: copy 2 keeps its item date, day 2, but counts as
    // committed on day 25. The two columns therefore sort differently.
    h.src.touch(store::commentPathOf(h.store.inStore("May«0002».doc")), day(25));
    h.src.touch(store::commentPathOf(h.store.inStore("May«0003».doc")), day(10));
    h.pane->setStoreFolder(h.store.store());
    QTreeView* view = h.pane->storedCopiesView();
    EXPECT_FALSE(view->isColumnHidden(StoredCopiesModel::Copied));
    EXPECT_EQ(h.copies().headerData(StoredCopiesModel::Copied, Qt::Horizontal).toString(), "Copied");
    EXPECT_EQ(h.copyText(0, StoredCopiesModel::Copied), kLri + formatGeneralDate(day(20)) + kPdi);
    EXPECT_EQ(h.copyText(0, StoredCopiesModel::Date), kLri + formatGeneralDate(day(1)) + kPdi);
    EXPECT_EQ(h.copyText(3, StoredCopiesModel::Copied), QString());
    // The copy without a commit time comes first when ascending, followed by days 10, 20 and 25.
    // Descending is the exact reverse, with the empty cell last.
    view->sortByColumn(StoredCopiesModel::Copied, Qt::AscendingOrder);
    EXPECT_EQ(h.copyKeys(), (QStringList{"N04", "N03", "N01", "N02"}));
    view->sortByColumn(StoredCopiesModel::Copied, Qt::DescendingOrder);
    EXPECT_EQ(h.copyKeys(), (QStringList{"N02", "N01", "N03", "N04"}));
}

TEST(RestorePane, TheDeleteKeyInTheCopiesListDeletesTheCurrentCopy)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // Row 1 is copy 2. The flags select the whole row and make it current in one step, as a user's
    // click would leave it.
    h.pane->storedCopiesView()->selectionModel()->setCurrentIndex(
        h.shownCopies().index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(h.currentKey(), "N02");
    h.pressDelete(h.pane->storedCopiesView());
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.at(0).text.contains("[N02]"));
    EXPECT_FALSE(h.src.exists(h.store.inStore("May«0002».doc")));
    EXPECT_EQ(h.copyKeys(), (QStringList{"N01", "N03"})); // the gap stays
    // With copy 2 gone the current copy is copy 1 again, and the item stays current because it
    // still has copies.
    EXPECT_EQ(h.currentKey(), "N01");
    EXPECT_EQ(h.currentItemName(), "May.doc");
}

TEST(RestorePane, DeletingTheOnlyCopyRebuildsBothLists)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // Site has a single copy, so deleting it takes the item away too. The list drops from 3 to 2
    // rows and the first item becomes current.
    h.pane->selectItemFor(h.docs + "/Site/");
    h.pane->deleteSelectedCopy();
    h.waitForJob();
    EXPECT_EQ(h.items().rowCount(), 2);
    EXPECT_EQ(h.currentItemName(), "May.doc");
}

TEST(RestorePane, TheDeleteKeyInTheItemsListDeletesAllCopiesOfTheItem)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // May.doc is current after loading, so the key removes its three copies at once, and Notes.txt
    // moves up to be the first item.
    h.pressDelete(h.pane->storedItemsView());
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.at(0).text.endsWith("\r\nMay"));
    EXPECT_EQ(h.items().rowCount(), 2);
    EXPECT_EQ(h.currentItemName(), "Notes.txt");
    EXPECT_FALSE(h.src.exists(h.store.inStore("May«0001».doc")));
}

TEST(RestorePane, AnsweringNoKeepsEverything)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    const QStringList before = h.store.names();
    // One answer for each of the two deletions below.
    h.t.dialogs.answers = {MsgAnswer::No, MsgAnswer::No};
    h.pressDelete(h.pane->storedCopiesView());
    h.pressDelete(h.pane->storedItemsView());
    EXPECT_EQ(h.store.names(), before);
    EXPECT_EQ(h.copyKeys(), (QStringList{"N01", "N02", "N03"}));
}

// After a restore the last copy row is current; a safety copy made by it is
// listed at once.
TEST(RestorePane, RestoringSelectsTheLastCopyAndListsTheSafetyCopy)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // No file is in the way yet, so this restore makes no safety copy and the last row is still
    // N03.
    h.pane->restoreToOriginalLocation();
    h.waitForJob();
    EXPECT_EQ(h.src.read(h.docs + "/May.doc"), "may 1");
    EXPECT_EQ(h.currentKey(), "N03");

    // Now a different file stands at the original place. The next restore has to keep it as a
    // safety copy before replacing it.
    h.src.file(h.docs + "/May.doc", "mine", day(9));
    // The first restore left N03 current, so copy 2 is chosen explicitly.
    h.pane->storedCopiesView()->selectionModel()->setCurrentIndex(
        h.shownCopies().index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    h.pane->restoreToOriginalLocation();
    h.waitForJob();
    EXPECT_EQ(h.src.read(h.docs + "/May.doc"), "may 2");
    // The safety copy has the key U01 and lies in the store as number 0021, holding the replaced
    // content "mine". As the last row it is also the current one.
    EXPECT_EQ(h.copyKeys(), (QStringList{"N01", "N02", "N03", "U01"}));
    EXPECT_EQ(h.currentKey(), "U01");
    EXPECT_EQ(h.src.read(h.store.inStore("May«0021».doc")), "mine");
    EXPECT_TRUE(h.windows.progressDialog()->isClosingAfterPause()); // it closes after its pause
}

TEST(RestorePane, RestoringToASelectedLocationUsesTheTypedName)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    const QString elsewhere = h.src.folder("elsewhere");
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.paths = {elsewhere + "/Kept.doc"};
    // Queued before the command runs, because the file dialog is answered while the command is
    // under way.
    h.t.dialogs.fileAnswers.push_back(chosen);
    h.pane->restoreToSelectedLocation();
    h.waitForJob();
    EXPECT_EQ(h.src.read(elsewhere + "/Kept.doc"), "may 1");
    EXPECT_FALSE(h.src.exists(elsewhere + "/May.doc"));
}

TEST(RestorePane, OpeningACopyHandsItToTheDesktop)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    h.pane->openSelectedCopy();
    EXPECT_EQ(h.t.launcher.paths, QStringList{h.store.inStore("May«0001».doc")});
    h.pane->selectItemFor(h.docs + "/Notes.txt");
    h.pane->openSelectedCopy();
    // Notes.txt has no current copy, so the second call launches nothing: the one path is still
    // that of the first call, and a message is shown instead.
    EXPECT_EQ(h.t.launcher.paths.size(), 1);
    EXPECT_EQ(h.t.dialogs.texts(), QStringList{"There are no files in the restore list"});
}

// A copy nothing on the desktop can open is not a silent no-op: a box names
// it and says why.
TEST(RestorePane, ACopyTheDesktopCannotOpenIsNamedInAWarning)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    h.t.launcher.failure = FsError::make(ENOENT, QStringLiteral("The desktop has no program that opens it."));
    h.pane->openSelectedCopy();
    // The launcher records the path even when it is set to fail, so this proves that the copy was
    // handed over before the warning.
    EXPECT_EQ(h.t.launcher.paths.size(), 1);
    ASSERT_EQ(h.t.dialogs.texts().size(), 1);
    EXPECT_TRUE(h.t.dialogs.texts()[0].contains(h.store.inStore("May«0001».doc")));
    EXPECT_TRUE(h.t.dialogs.texts()[0].endsWith("The desktop has no program that opens it."));
}

TEST(RestorePane, AStoredCopyPathSelectsItsItemAndCopy)
{
    PaneHarness h;
    h.sampleStore();
    h.pane->setStoreFolder(h.store.store());
    // Copy 3 of Notes.txt would not become current by selecting its item, so both the item and the
    // copy number must have been taken from the path.
    h.pane->selectCopy(h.store.inStore("Notes«0003».txt"));
    EXPECT_EQ(h.currentItemName(), "Notes.txt");
    EXPECT_EQ(h.currentKey(), "N03");
}

TEST(RestorePane, AnEmptyOrMissingStoreLeavesBothListsEmpty)
{
    PaneHarness h;
    h.pane->setStoreFolder(h.store.store());
    EXPECT_EQ(h.items().rowCount(), 0);
    EXPECT_EQ(h.copies().rowCount(), 0);
    // A folder that does not exist is treated like an empty store: no rows, and no message box
    // either.
    h.pane->setStoreFolder(h.src.path("no such store"));
    EXPECT_EQ(h.items().rowCount(), 0);
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
}

// What one edition must show. The caption texts are written without mnemonic markers, since
// plain() removes those before the comparison.
struct EditionCase {
    const char* name;
    Language language;
    Qt::LayoutDirection direction;
    QString restoreText;
    QString deleteAllText;
    QString noCopyText;
};

class PaneEditions : public ::testing::TestWithParam<EditionCase> {};

// Both editions: the commands in the edition's language and direction; the
// column captions are English in both.
TEST_P(PaneEditions, CommandsAndMessagesFollowTheEdition)
{
    const EditionCase& c = GetParam();
    PaneHarness h(c.language);
    // The store is left empty, so the deletion at the end finds no copy and brings up the
    // edition's message.
    h.pane->setStoreFolder(h.store.store());
    EXPECT_EQ(h.pane->layoutDirection(), c.direction);
    EXPECT_EQ(plain(h.pane->restoreAction()->text()), c.restoreText);
    EXPECT_EQ(plain(h.pane->deleteCopiesAction()->text()), c.deleteAllText);
    // The commands in their groups, the very actions the pane owns.
    const QList<QAction*> menu = h.pane->contextMenu()->actions();
    // QMenu::actions() counts separators as well, so adding a command or a separator shifts the
    // positions checked below.
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.at(0), h.pane->restoreAction());
    EXPECT_EQ(menu.at(3), h.pane->openCopyTreeAction());
    EXPECT_EQ(menu.at(5), h.pane->compareWithPresentAction());
    EXPECT_EQ(menu.at(6), h.pane->compareCopiesAction());
    EXPECT_EQ(menu.at(9), h.pane->deleteCopiesAction());
    // The column captions in the edition's language.
    const bool arabic = c.language == Language::Arabic;
    // The expected captions switch with the language, just as the commands do.
    EXPECT_EQ(h.items().headerData(StoredItemsModel::Name, Qt::Horizontal).toString(), arabic ? "الاسم" : "Name");
    EXPECT_EQ(h.copies().headerData(StoredCopiesModel::No, Qt::Horizontal).toString(), arabic ? "رقم" : "No");
    h.pane->deleteSelectedCopy();
    h.waitForJob();
    EXPECT_EQ(h.t.dialogs.texts(), QStringList{c.noCopyText});
}

INSTANTIATE_TEST_SUITE_P(
    Editions, PaneEditions,
    ::testing::Values(EditionCase{"English", Language::English, Qt::LeftToRight, "Restore to orginal location",
                                  "Delete all backup for selected file", "There are no files in the restore list"},
                      EditionCase{"Arabic", Language::Arabic, Qt::RightToLeft, "استعادة إلى الموقع الأصلي",
                                  "حذف النسخ الاحتياطية لملف محدد", "لا يوجد تحديد في قائمة الاستعادة"}),
    test::CaseName());

} // namespace
} // namespace harbex
