// The restore pane's views beside its lists: a folder copy's tree and the
// restore of parts of it, the comparisons, the search of every copy.

#include "StoreBuilder.h"
#include "TableCases.h"
#include "WindowHarness.h"

#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "gui/ComparisonDialog.h"
#include "gui/ComparisonModel.h"
#include "gui/CopyTreeDialog.h"
#include "gui/CopyTreeModel.h"
#include "gui/ListSortModel.h"
#include "gui/RestorePane.h"
#include "gui/SearchHitsModel.h"
#include "gui/TextDirection.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace harbex {
namespace {

using test::day;
using test::StoreBuilder;
using test::TestDir;
using Tester = QAbstractItemModelTester;

// The rows of a view's model, fetched as a view fetches them, by their paths
// inside the copy.
QModelIndex indexOfPath(QAbstractItemModel& model, const QString& relPath, const QModelIndex& parent = {})
{
    if (model.canFetchMore(parent))
        model.fetchMore(parent);
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex at = model.index(r, 0, parent);
        const QString path = at.data(CopyTreeModel::RelPathRole).toString();
        if (path == relPath)
            return at;
        if (relPath.startsWith(path + QLatin1Char('/')))
            return indexOfPath(model, relPath, at);
    }
    return {};
}

// The files under a folder by relative path, with their bytes.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.insert(path.mid(folder.size() + 1), file.readAll());
    }
    return out;
}

QStringList column(const QAbstractItemModel& model, int col)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(withoutIsolates(model.index(r, col).data().toString()));
    return out;
}

struct ViewsHarness : test::WindowHarness {
    ViewsHarness()
    {
        pane = std::make_unique<RestorePane>(t.ctx, jobs, Language::English);
        pane->setProgressReport(windows.progressReport());
        pane->resize(900, 600);
    }

    TestDir src;
    StoreBuilder store{t, src};
    QString docs = src.folder("docs");
    QString site = docs + "/Site";
    QString out = src.folder("out");
    std::unique_ptr<RestorePane> pane;

    // Site as stored (copy 1) and as it is now, and a folder "out" to
    // restore to that holds some of the same names.
    void siteStore()
    {
        store.folderCopy("Site«0001»", {{"a.txt", "v1-a"}, {"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}}, day(1), docs);
        src.file(site + "/a.txt", "mine-a", day(9));
        src.file(site + "/sub/b.txt", "mine-b", day(9));
        src.file(out + "/b.txt", "out-b", day(8));
        src.file(out + "/sub/b.txt", "out-sub-b", day(8));
        pane->setStoreFolder(store.store());
    }

    template <typename Dialog>
    Dialog* dialog(const char* name)
    {
        return pane->findChild<Dialog*>(QString::fromLatin1(name));
    }
    void selectCopyRows(const QList<int>& rows)
    {
        QTreeView* copiesView = pane->storedCopiesView();
        copiesView->selectionModel()->clearSelection();
        for (const int r : rows)
            copiesView->selectionModel()->select(copiesView->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        copiesView->selectionModel()->setCurrentIndex(copiesView->model()->index(rows.front(), 0),
                                                      QItemSelectionModel::NoUpdate);
    }
};

// The tree of a folder copy is listed one folder at a time, as the view
// expands it: a deep copy shows its top level without reading the rest.
TEST(CopyTree, ListsEachFolderOnlyWhenItIsFetched)
{
    test::TestContext t;
    TestDir src;
    StoreBuilder store(t, src);
    const QString copy = store.folderCopy(
        "Big«0001»", {{"top.txt", "12345"}, {"Docs/deep/x.ods", "x"}, {"Docs/y.txt", "yy"}, {"Alpha/z", ""}}, day(2),
        std::nullopt);
    QStringList listed;
    t.fs.failWhen = [&listed](const char* op, const QString& path) {
        if (QByteArray(op) == "list")
            listed.append(path);
        return FsError{};
    };
    CopyTreeModel model(t.fs);
    model.setCopy(copy);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(listed, QStringList{copy});
    // Folders first, each group by name; a folder not listed yet can be
    // expanded.
    EXPECT_EQ(column(model, CopyTreeModel::Name), (QStringList{"Alpha", "Docs", "top.txt"}));
    EXPECT_EQ(column(model, CopyTreeModel::Size).at(2), path::sizeText(5));
    const QModelIndex docs = model.index(1, 0);
    EXPECT_EQ(model.rowCount(docs), 0);
    EXPECT_TRUE(model.hasChildren(docs));
    EXPECT_TRUE(model.canFetchMore(docs));
    EXPECT_FALSE(model.hasChildren(model.index(2, 0)));
    model.fetchMore(docs);
    EXPECT_EQ(listed, (QStringList{copy, copy + "/Docs"}));
    ASSERT_EQ(model.rowCount(docs), 2);
    EXPECT_EQ(model.index(0, 0, docs).data(CopyTreeModel::RelPathRole).toString(), "Docs/deep");
    EXPECT_EQ(model.index(1, 0, docs).data(CopyTreeModel::RelPathRole).toString(), "Docs/y.txt");
    // Qt's checks over the whole tree (they fetch every folder) and over
    // its sorted view.
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    ListSortModel sorted(&model, CopyTreeModel::SortRole);
    Tester sortedTester(&sorted, Tester::FailureReportingMode::Fatal);
    sorted.sort(CopyTreeModel::Size, Qt::DescendingOrder);
    EXPECT_EQ(withoutIsolates(sorted.index(0, 0).data().toString()), "top.txt");
}

// Enter on a folder copy opens its tree; on a file copy it hands the copy
// to its program, as before.
TEST(CopyTree, EnterOpensAFolderCopysTreeAndAFileCopyWithItsProgram)
{
    ViewsHarness h;
    h.store.fileCopy("May«0001».doc", "m", day(1), h.docs);
    h.siteStore();
    h.pane->show();
    h.pane->selectItemFor(h.site + "/");
    QTest::keyClick(h.pane->storedCopiesView(), Qt::Key_Return);
    auto* tree = h.dialog<CopyTreeDialog>("copyTreeDialog");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->copy().path, h.store.inStore("Site«0001»"));
    EXPECT_TRUE(h.t.launcher.paths.isEmpty());
    QTreeView* view = tree->findChild<QTreeView*>("copyTreeView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(column(*view->model(), CopyTreeModel::Name), (QStringList{"sub", "a.txt"}));
    // Nothing can be restored before something is selected.
    EXPECT_FALSE(tree->findChild<QPushButton*>("restorePartsButton")->isEnabled());

    h.pane->selectItemFor(h.docs + "/May.doc");
    QTest::keyClick(h.pane->storedCopiesView(), Qt::Key_Return);
    EXPECT_EQ(h.t.launcher.paths, QStringList{h.store.inStore("May«0001».doc")});
}

struct PartCase {
    const char* name;
    const char* part;
    bool toChosenFolder;
    QMap<QString, QByteArray> written; // under the place restored to
    const char* safetyCopy;            // in the store
    QMap<QString, QByteArray> kept;    // in the safety copy ("" for a file's own bytes)
};

class PartsFromTheTree : public ::testing::TestWithParam<PartCase> {};

// A file or a sub-folder selected in the tree goes back where it came from
// or into a chosen folder; what it replaces is asked about and kept first.
TEST_P(PartsFromTheTree, RestoresTheSelectionWithASafetyCopy)
{
    const PartCase& c = GetParam();
    ViewsHarness h;
    h.siteStore();
    h.pane->openCopy();
    auto* tree = h.dialog<CopyTreeDialog>("copyTreeDialog");
    ASSERT_NE(tree, nullptr);
    QTreeView* view = tree->findChild<QTreeView*>("copyTreeView");
    const QModelIndex row = indexOfPath(*view->model(), QString::fromUtf8(c.part));
    ASSERT_TRUE(row.isValid());
    view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(tree->selectedParts(), QStringList{QString::fromUtf8(c.part)});
    if (c.toChosenFolder) {
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.paths = {h.out};
        h.t.dialogs.fileAnswers.push_back(chosen);
    }
    const QMap<QString, QByteArray> otherSide = contentsOf(c.toChosenFolder ? h.site : h.out);
    QTest::mouseClick(tree->findChild<QPushButton*>(c.toChosenFolder ? "restorePartsToButton" : "restorePartsButton"),
                      Qt::LeftButton);
    h.waitForJob();

    if (c.toChosenFolder) {
        ASSERT_EQ(h.t.dialogs.fileRequests.size(), 1);
        EXPECT_EQ(h.t.dialogs.fileRequests.at(0).mode, FileDialogRequest::Mode::ChooseFolder);
    }
    ASSERT_EQ(h.t.dialogs.messages.size(), 1); // the question before replacing
    EXPECT_EQ(h.t.dialogs.messages.at(0).buttons, MsgButtons::YesNo);
    const QString place = c.toChosenFolder ? h.out : h.site;
    for (auto it = c.written.cbegin(); it != c.written.cend(); ++it)
        EXPECT_EQ(h.src.read(place + "/" + it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(contentsOf(c.toChosenFolder ? h.site : h.out), otherSide);
    const QString safety = h.store.inStore(QString::fromUtf8(c.safetyCopy));
    for (auto it = c.kept.cbegin(); it != c.kept.cend(); ++it)
        EXPECT_EQ(h.src.read(it.key().isEmpty() ? safety : safety + "/" + it.key()), it.value());
}

INSTANTIATE_TEST_SUITE_P(Parts, PartsFromTheTree,
                         ::testing::Values(PartCase{"AFileWhereItCameFrom",
                                                    "sub/b.txt",
                                                    false,
                                                    {{"sub/b.txt", "v1-b"}, {"a.txt", "mine-a"}},
                                                    "b«0021».txt",
                                                    {{"", "mine-b"}}},
                                           PartCase{"AFileToAChosenFolder",
                                                    "sub/b.txt",
                                                    true,
                                                    {{"b.txt", "v1-b"}, {"sub/b.txt", "out-sub-b"}},
                                                    "b«0021».txt",
                                                    {{"", "out-b"}}},
                                           PartCase{"ASubFolderWhereItCameFrom",
                                                    "sub",
                                                    false,
                                                    {{"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}, {"a.txt", "mine-a"}},
                                                    "sub«0021»",
                                                    {{"b.txt", "mine-b"}}},
                                           PartCase{"ASubFolderToAChosenFolder",
                                                    "sub",
                                                    true,
                                                    {{"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}, {"b.txt", "out-b"}},
                                                    "sub«0021»",
                                                    {{"b.txt", "out-sub-b"}}}),
                         test::CaseName());

// Choosing no folder restores nothing.
TEST(CopyTree, ACancelledFolderChoiceRestoresNothing)
{
    ViewsHarness h;
    h.siteStore();
    const QStringList before = h.store.names();
    h.pane->openCopy();
    auto* tree = h.dialog<CopyTreeDialog>("copyTreeDialog");
    QTreeView* view = tree->findChild<QTreeView*>("copyTreeView");
    view->selectionModel()->select(indexOfPath(*view->model(), "a.txt"),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    h.t.dialogs.fileAnswers.push_back(FileDialogResult{});
    tree->findChild<QPushButton*>("restorePartsToButton")->click();
    EXPECT_FALSE(h.jobs.isRunning());
    EXPECT_EQ(h.src.read(h.site + "/a.txt"), "mine-a");
    EXPECT_EQ(h.store.names(), before);
}

// Two copies of Site: the older one (2) and the newer one (1). a.txt grew,
// b.txt has other bytes of the same size and date, c.txt is gone, d.txt is
// new, and the folder "new" came with it.
struct CompareHarness : ViewsHarness {
    CompareHarness()
    {
        store.folderCopy("Site«0002»", {{"a.txt", "1"}, {"b.txt", "same"}, {"c.txt", "gone"}}, day(1), docs);
        store.folderCopy("Site«0001»", {{"a.txt", "22"}, {"b.txt", "SAME"}, {"d.txt", "new"}, {"new/e.txt", "e"}},
                         day(1), docs);
        pane->setStoreFolder(store.store());
    }

    ComparisonDialog* compareBoth()
    {
        selectCopyRows({0, 1});
        pane->compareCopies();
        ComparisonDialog* d = dialog<ComparisonDialog>("comparisonDialog");
        EXPECT_NE(d, nullptr);
        if (d)
            waitFor(d);
        return d;
    }
    void waitFor(ComparisonDialog* d)
    {
        EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isRunning(); }, 60000));
    }
    QStringList shownPaths(ComparisonDialog* d)
    {
        return column(*d->findChild<QTreeView*>("comparisonView")->model(), ComparisonModel::Path);
    }
};

TEST(Comparison, ListsWhatTwoCopiesDifferInWithTheCounts)
{
    CompareHarness h;
    ComparisonDialog* d = h.compareBoth();
    ASSERT_NE(d, nullptr);
    Tester tester(d->comparisonModel(), Tester::FailureReportingMode::Fatal);
    Tester filterTester(d->comparisonFilter(), Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(d->findChild<QLabel*>("comparisonSummary")->text(),
              "Files added: 2, removed: 1, changed: 1, unchanged: 1. Folders added: 1, removed: 0.");
    EXPECT_EQ(h.shownPaths(d), (QStringList{"a.txt", "c.txt", "d.txt", "new", "new/e.txt"}));
    QAbstractItemModel* shown = d->findChild<QTreeView*>("comparisonView")->model();
    EXPECT_EQ(column(*shown, ComparisonModel::Change), (QStringList{"Changed", "Removed", "Added", "Added", "Added"}));
    EXPECT_EQ(column(*shown, ComparisonModel::Reason).at(0), "size");

    // The content check finds b.txt, whose size and date are the same.
    d->findChild<QCheckBox*>("checkContentBox")->click();
    h.waitFor(d);
    EXPECT_EQ(d->summaryText(), "Files added: 2, removed: 1, changed: 2, unchanged: 0. Folders added: 1, removed: 0.");
    EXPECT_TRUE(h.shownPaths(d).contains("b.txt"));
    const int b = int(h.shownPaths(d).indexOf("b.txt"));
    EXPECT_EQ(withoutIsolates(shown->index(b, ComparisonModel::Reason).data().toString()), "content");

    // Sorted by the kind of change: added, removed, changed.
    d->findChild<QTreeView*>("comparisonView")->sortByColumn(ComparisonModel::Change, Qt::AscendingOrder);
    EXPECT_EQ(column(*shown, ComparisonModel::Change).first(), "Added");
    EXPECT_EQ(column(*shown, ComparisonModel::Change).last(), "Changed");
}

struct FilterCase {
    const char* name;
    int kind; // the entry of the kind box
    const char* pattern;
    QStringList shown;
};

class ComparisonFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ComparisonFilters, ShowTheRowsOfAKindAndName)
{
    const FilterCase& c = GetParam();
    CompareHarness h;
    ComparisonDialog* d = h.compareBoth();
    ASSERT_NE(d, nullptr);
    d->findChild<QComboBox*>("changeFilterBox")->setCurrentIndex(c.kind);
    d->findChild<QLineEdit*>("nameFilterEdit")->setText(QString::fromUtf8(c.pattern));
    QStringList shown = h.shownPaths(d);
    shown.sort();
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ComparisonFilters,
    ::testing::Values(FilterCase{"Everything", 0, "", {"a.txt", "c.txt", "d.txt", "new", "new/e.txt"}},
                      FilterCase{"Added", 1, "", {"d.txt", "new", "new/e.txt"}},
                      FilterCase{"Removed", 2, "", {"c.txt"}}, FilterCase{"Changed", 3, "", {"a.txt"}},
                      FilterCase{"WildcardIgnoringCase", 0, "?.TXT", {"a.txt", "c.txt", "d.txt", "new/e.txt"}},
                      FilterCase{"PlainTextWithin", 0, "ne", {"new"}},
                      FilterCase{"KindAndName", 1, "*.txt", {"d.txt", "new/e.txt"}}),
    test::CaseName());

// The copy against the item as it is now: the copy is the earlier side.
TEST(Comparison, ComparesACopyWithThePresentItem)
{
    ViewsHarness h;
    h.siteStore(); // now: a.txt and sub/b.txt changed, sub/c.txt gone
    h.pane->compareWithPresent();
    ComparisonDialog* d = h.dialog<ComparisonDialog>("comparisonDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isRunning(); }, 60000));
    EXPECT_EQ(d->summaryText(), "Files added: 0, removed: 1, changed: 2, unchanged: 0.");
}

// A file item's copy against the file as it is now: one row, named for the
// item.
TEST(Comparison, AFileCopyIsComparedWithTheFileNowAndNamedForTheItem)
{
    ViewsHarness h;
    h.store.fileCopy("May«0001».doc", "stored", day(1), h.docs);
    h.src.file(h.docs + "/May.doc", "now, longer", day(5));
    h.pane->setStoreFolder(h.store.store());
    h.pane->compareWithPresent();
    ComparisonDialog* d = h.dialog<ComparisonDialog>("comparisonDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isRunning(); }, 60000));
    QAbstractItemModel* shown = d->findChild<QTreeView*>("comparisonView")->model();
    EXPECT_EQ(column(*shown, ComparisonModel::Path), QStringList{"May.doc"});
    EXPECT_EQ(column(*shown, ComparisonModel::Reason), QStringList{"size, date"});
    d->findChild<QLineEdit*>("nameFilterEdit")->setText("may");
    EXPECT_EQ(shown->rowCount(), 1);
}

// An item whose folder is not known cannot be compared with the present.
TEST(Comparison, AnItemOfAnUnknownFolderIsNotComparedWithThePresent)
{
    ViewsHarness h;
    h.store.fileCopy("May«0001».doc", "stored", day(1), std::nullopt);
    h.pane->setStoreFolder(h.store.store());
    h.pane->compareWithPresent();
    EXPECT_EQ(h.dialog<ComparisonDialog>("comparisonDialog"), nullptr);
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.at(0).text.contains("not known"));
}

// A comparison stopped at once shows no rows and says so; it can be run
// again.
TEST(Comparison, StoppingKeepsTheViewEmptyAndCanBeComparedAgain)
{
    CompareHarness h;
    h.selectCopyRows({0, 1});
    h.pane->compareCopies();
    ComparisonDialog* d = h.dialog<ComparisonDialog>("comparisonDialog");
    ASSERT_NE(d, nullptr);
    d->findChild<QPushButton*>("stopCompareButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->backgroundWork()->isIdle(); }, 60000));
    EXPECT_EQ(d->comparisonModel()->rowCount(), 0);
    EXPECT_TRUE(d->summaryText().contains("stopped"));
    EXPECT_TRUE(d->findChild<QPushButton*>("compareAgainButton")->isEnabled());
    d->findChild<QPushButton*>("compareAgainButton")->click();
    h.waitFor(d);
    EXPECT_EQ(d->comparisonModel()->rowCount(), 5);
}

TEST(Comparison, CompareCopiesNeedsTwoSelectedCopies)
{
    CompareHarness h;
    h.selectCopyRows({0});
    h.pane->compareCopies();
    EXPECT_EQ(h.dialog<ComparisonDialog>("comparisonDialog"), nullptr);
    EXPECT_EQ(h.t.dialogs.texts(), QStringList{"Select two copies of the item to compare them."});
}

// A store of three items: Site with two copies, Notes.txt and May.doc.
struct SearchHarness : ViewsHarness {
    SearchHarness()
    {
        store.folderCopy("Site«0001»", {{"Report.TXT", "r1"}, {"sub/b1.txt", "b"}, {"sub/other.ods", "o"}}, day(2),
                         docs);
        store.folderCopy("Site«0002»", {{"report.txt", "r"}, {"sub/b2.txt", "bb"}}, day(1), docs);
        store.fileCopy("Notes«0001».txt", "n", day(3), docs);
        store.fileCopy("May«0001».doc", "m", day(3), docs);
        pane->setStoreFolder(store.store());
        pane->show();
    }
    void searchFor(const QString& pattern)
    {
        QLineEdit* field = pane->findChild<QLineEdit*>("restoreSearchField");
        field->setText(pattern);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void waitForSearch()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !pane->isSearching(); }, 60000));
    }
    // "item copy path" of each hit, sorted.
    QStringList hits()
    {
        QStringList found;
        for (const restore::SearchHit& hit : pane->searchHits()->hits())
            found.append(hit.item.itemName + " " + hit.copyKey + " " + hit.relPath);
        found.sort();
        return found;
    }
};

struct SearchCase {
    const char* name;
    const char* pattern;
    QStringList hits;
};

class StoreSearchView : public ::testing::TestWithParam<SearchCase> {};

TEST_P(StoreSearchView, ListsTheHitsOfEveryCopy)
{
    SearchHarness h;
    Tester tester(h.pane->searchHits(), Tester::FailureReportingMode::Fatal);
    h.searchFor(QString::fromUtf8(GetParam().pattern));
    EXPECT_TRUE(h.pane->isShowingSearch());
    h.waitForSearch();
    EXPECT_EQ(h.hits(), GetParam().hits);
    EXPECT_TRUE(h.pane->searchStatus().startsWith("Found " + QString::number(GetParam().hits.size()) + " entries"));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, StoreSearchView,
    ::testing::Values(SearchCase{"WildcardsIgnoringCase",
                                 "*.txt",
                                 {"Notes.txt N01 ", "Site N01 Report.TXT", "Site N01 sub/b1.txt", "Site N02 report.txt",
                                  "Site N02 sub/b2.txt"}},
                      SearchCase{"OneCharacter", "b?.TXT", {"Site N01 sub/b1.txt", "Site N02 sub/b2.txt"}},
                      SearchCase{"PlainTextWithin", "REPORT", {"Site N01 Report.TXT", "Site N02 report.txt"}},
                      SearchCase{"NothingFound", "*.pdf", {}}),
    test::CaseName());

// The hits' cells, and the hits restored and opened from the results.
TEST(StoreSearchView, AHitIsRestoredAndItsCopyOpened)
{
    SearchHarness h;
    h.searchFor("b2.txt");
    h.waitForSearch();
    QTreeView* view = h.pane->findChild<QTreeView*>("searchResultsView");
    ASSERT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(column(*view->model(), SearchHitsModel::Copy), QStringList{"N02"});
    EXPECT_EQ(column(*view->model(), SearchHitsModel::Path), QStringList{"sub/b2.txt"});
    EXPECT_EQ(column(*view->model(), SearchHitsModel::Size), QStringList{path::sizeText(2)});
    view->setCurrentIndex(view->model()->index(0, 0));
    h.pane->findChild<QAction*>("restoreHitAction")->trigger();
    h.waitForJob();
    EXPECT_EQ(h.src.read(h.site + "/sub/b2.txt"), "bb");
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty()); // nothing was there: nothing to ask

    h.pane->findChild<QAction*>("openHitCopyAction")->trigger();
    auto* tree = h.dialog<CopyTreeDialog>("copyTreeDialog");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->copy().key, "N02");
    EXPECT_EQ(tree->selectedParts(), QStringList{"sub/b2.txt"}); // the hit is selected in its tree

    h.pane->findChild<QAction*>("showHitCopyAction")->trigger();
    EXPECT_FALSE(h.pane->isShowingSearch());
    ASSERT_NE(h.pane->currentCopy(), nullptr);
    EXPECT_EQ(h.pane->currentCopy()->key, "N02");
}

// The hit of a file item is its copy itself: restoring it restores the
// whole copy, with the question and safety copy of a whole restore.
TEST(StoreSearchView, AFileItemsHitRestoresItsCopy)
{
    SearchHarness h;
    h.src.file(h.docs + "/Notes.txt", "mine", day(9));
    h.searchFor("notes*");
    h.waitForSearch();
    QTreeView* view = h.pane->findChild<QTreeView*>("searchResultsView");
    ASSERT_EQ(view->model()->rowCount(), 1);
    view->setCurrentIndex(view->model()->index(0, 0));
    h.pane->findChild<QAction*>("restoreHitAction")->trigger();
    h.waitForJob();
    EXPECT_EQ(h.src.read(h.docs + "/Notes.txt"), "n");
    EXPECT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_EQ(h.src.read(h.store.inStore("Notes«0021».txt")), "mine");
}

// Another destination closes the search of the one before.
TEST(StoreSearchView, AnotherStoreClosesTheSearch)
{
    SearchHarness h;
    h.searchFor("*.txt");
    h.waitForSearch();
    ASSERT_TRUE(h.pane->isShowingSearch());
    h.pane->setStoreFolder(h.src.folder("other"));
    EXPECT_FALSE(h.pane->isShowingSearch());
}

// A search that lists the folders of copy 2 only once the test lets it: the
// hits of copy 1 are shown while it runs.
struct HeldSearch : SearchHarness {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
    bool held = false;
    HeldSearch()
    {
        const QString second = store.inStore("Site«0002»");
        t.fs.failWhen = [this, second](const char* op, const QString& path) {
            if (QByteArray(op) == "list" && path == second) {
                std::unique_lock<std::mutex> hold(mutex);
                if (!held) {
                    held = true;
                    // Generous: a release that never comes fails the test, it does not hang it.
                    released.wait_for(hold, std::chrono::minutes(2), [this] { return free; });
                }
            }
            return FsError{};
        };
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            free = true;
        }
        released.notify_all();
    }
    ~HeldSearch() { release(); }
};

TEST(StoreSearchView, HitsAppearAsFoundAndEscStopsTheSearch)
{
    HeldSearch h;
    h.searchFor("*.txt");
    // Copy 1's hits arrive while the search waits at copy 2.
    EXPECT_TRUE(QTest::qWaitFor([&h] { return h.pane->searchHits()->rowCount() >= 2; }, 60000));
    EXPECT_TRUE(h.pane->isSearching());
    QTest::keyClick(h.pane->findChild<QLineEdit*>("restoreSearchField"), Qt::Key_Escape);
    EXPECT_FALSE(h.pane->isSearching());
    EXPECT_TRUE(h.pane->searchStatus().startsWith("The search was stopped"));
    h.release();
    // A second Esc goes back to the lists.
    QTest::keyClick(h.pane->findChild<QLineEdit*>("restoreSearchField"), Qt::Key_Escape);
    EXPECT_FALSE(h.pane->isShowingSearch());
}

// A new search stops the old one, and none of the old one's hits mix with
// the new ones.
TEST(StoreSearchView, ANewSearchReplacesTheOldOne)
{
    HeldSearch h;
    QSignalSpy ended(h.pane.get(), &RestorePane::searchEnded);
    h.searchFor("*.txt");
    EXPECT_TRUE(QTest::qWaitFor([&h] { return h.pane->searchHits()->rowCount() >= 2; }, 60000));
    h.searchFor("*.ods");
    h.release();
    h.waitForSearch();
    EXPECT_EQ(h.hits(), QStringList{"Site N01 sub/other.ods"});
    EXPECT_EQ(ended.size(), 1);
}

// The Arabic edition: every text of the new views is Arabic, and they read
// right to left.
TEST(RestoreViewsArabic, ShowEveryTextInArabic)
{
    test::WindowHarness h(Language::Arabic);
    restore::StoredItem item;
    item.itemName = QStringLiteral("Site");
    restore::StoredCopy copy;
    copy.key = QStringLiteral("N01");
    CopyTreeDialog tree(h.t.fs, item, copy, Language::Arabic);
    ComparisonDialog compare(
        QStringLiteral("عنوان"), QStringLiteral("مقدمة"), QStringLiteral("Site"),
        [](const restore::CompareOptions&, const CancelRequest&) { return restore::Comparison{}; }, Language::Arabic);
    RestorePane pane(h.t.ctx, h.jobs, Language::Arabic);
    QStringList english;
    auto check = [&english](const QString& where, QString text) {
        text = withoutIsolates(text).remove(QLatin1Char('&')).trimmed();
        if (!text.isEmpty() && !hasRightToLeftLetters(text))
            english.append(where + ": " + text);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{&tree, &compare, &pane}) {
        EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
        check("title", w->windowTitle());
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            check(b->objectName(), b->text());
        for (const QLabel* l : w->findChildren<QLabel*>())
            check(l->objectName(), l->text());
        for (const QCheckBox* c : w->findChildren<QCheckBox*>())
            check(c->objectName(), c->text());
        for (const QLineEdit* e : w->findChildren<QLineEdit*>())
            check(e->objectName(), e->placeholderText());
        for (const QComboBox* c : w->findChildren<QComboBox*>()) {
            for (int i = 0; i < c->count(); ++i)
                check(c->objectName(), c->itemText(i));
        }
        for (const QAction* a : w->findChildren<QAction*>())
            check(a->objectName(), a->text());
        for (const QTreeView* v : w->findChildren<QTreeView*>()) {
            // The restore lists keep their English captions in both editions.
            if (v->objectName() == "storedItemsView" || v->objectName() == "storedCopiesView")
                continue;
            for (int c = 0; c < v->model()->columnCount(); ++c)
                check(v->objectName(), v->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
    EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString();
}

} // namespace
} // namespace harbex
