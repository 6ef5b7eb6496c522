/*
 * Builds pairs of small trees on disk, compares them and checks the differences, the counts and
 * the failures that come back. The table cases describe both trees as lists of nodes, which
 * build() writes and then dates, and rowsOf() turns the result into short text rows. The fixture
 * tests cover what a table cannot say: hard links, file system errors made on purpose through
 * failWhen, a stop, and copies taken from a listed store. The restore counts at the end use the
 * same kind of trees to tell replaced files from added ones.
 */
#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/CopyComparison.h"
#include "core/runtime/CancelRequest.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using restore::Change;
using restore::CompareOptions;
using restore::compareTrees;
using restore::Comparison;
using test::day;

// One entry of a tree: a file (content), a folder ("/" at the end of its
// path) or a link ("->target" as its content), with its time.
struct Node {
    const char* path;
    const char* content = "";
    int second = 0; // seconds after noon of day 1
    int nsec = 0;   // nanoseconds within that second
};

// Sets only the modification time. A link gets the time itself instead of passing it on to its
// target, which matters here because targets such as "aa" do not exist and following them would
// fail.
void setTime(const QString& path, int second, int nsec)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; tv_sec is ignored for this entry.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(test::epochOfWallClock(day(1)) + second);
    times[1].tv_nsec = nsec;
    ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Makes the nodes in the order given. The root is made first and on its own, so an empty node list
// still gives an existing, empty tree, as the "after" side of FolderGone needs.
void build(test::TestDir& dir, const QString& root, const std::vector<Node>& nodes)
{
    dir.folder(root);
    for (const Node& n : nodes) {
        const QString rel = QString::fromUtf8(n.path);
        const QString content = QString::fromUtf8(n.content);
        const QString path = root + "/" + rel;
        if (rel.endsWith('/'))
            dir.folder(path.chopped(1));
        else if (content.startsWith("->"))
            dir.link(path, content.mid(2));
        else
            dir.file(path, content.toUtf8());
    }
    // Times last: writing into a folder changes its own.
    for (const Node& n : nodes) {
        // The "/" at the end only marks a folder in the table; it is cut off before the time is
        // set, as it was when the folder was made.
        QString path = dir.path(root + "/" + QString::fromUtf8(n.path));
        if (path.endsWith('/'))
            path.chop(1);
        setTime(path, n.second, n.nsec);
    }
}

// A difference as "A path", "R path" or "C path kind+size+date+content".
QStringList rowsOf(const Comparison& c)
{
    // The rows keep the order of the differences, so comparing them with a list also checks that
    // order. In the first table case the rows run by name, b, c, d, and are not grouped by kind of
    // change.
    QStringList rows;
    for (const restore::Difference& d : c.differences) {
        QString row = d.change == Change::Added ? "A " : d.change == Change::Removed ? "R " : "C ";
        // For an entry that changed its kind the slash follows the later tree: file "p" that
        // became a folder gives "C p/ kind".
        row += d.relPath + (d.isFolder() ? "/" : "");
        if (d.change == Change::Changed) {
            // Reasons are a set of bits, so one row can hold several, joined by "+" in the fixed
            // order below whatever order they were found in.
            QStringList why;
            if (d.reasons & restore::reason::kKind)
                why << "kind";
            if (d.reasons & restore::reason::kSize)
                why << "size";
            if (d.reasons & restore::reason::kDate)
                why << "date";
            if (d.reasons & restore::reason::kContent)
                why << "content";
            row += " " + why.join('+');
        }
        rows.append(row);
    }
    return rows;
}

struct CompareCase {
    const char* name;
    std::vector<Node> before;
    std::vector<Node> after;
    bool checkContent;
    // How far two times may lie apart and still be equal. With 0 the fractions of a second are
    // ignored, so 100 ns and 900 ns in the same second match; with -1 they differ. With
    // 2'000'000'000 the times 0.9 s and 2.0 s match, being 1.1 s apart.
    qint64 windowNs;
    // The expected text of rowsOf(), in order; empty when the trees count as the same.
    QStringList rows;
    // added, removed, changed, unchanged, folders added, folders removed
    std::array<int, 6> counts;
};

class CompareTable : public ::testing::TestWithParam<CompareCase> {
protected:
    test::TestContext t;
    test::TestDir dir;
};

TEST_P(CompareTable, FindsWhatWasAddedRemovedAndChanged)
{
    const CompareCase& c = GetParam();
    build(dir, "before", c.before);
    build(dir, "after", c.after);
    CompareOptions options;
    options.checkContent = c.checkContent;
    options.timeWindowNs = c.windowNs;
    const Comparison result = compareTrees(t.fs, dir.path("before"), dir.path("after"), options, nullptr);
    EXPECT_EQ(rowsOf(result), c.rows);
    const restore::ComparisonCounts& n = result.counts;
    // Packed into one array so that a single check compares the six counts, in the order given at
    // CompareCase::counts.
    EXPECT_EQ((std::array<int, 6>{n.added, n.removed, n.changed, n.unchanged, n.foldersAdded, n.foldersRemoved}),
              c.counts);
    EXPECT_TRUE(result.failures.isEmpty());
}

const std::vector<Node> kThree{{"a", "1"}, {"b", "2"}, {"c", "3"}};

// In the first case "a" is unchanged, "b" grows from one byte to two, "c" is gone and "d" is new,
// hence one of each count. Entries of a folder found on one side only get rows of their own below
// the folder's. A file that became a folder is one change, not a removal and an addition, and does
// not count as a folder added; only "q" inside it is added. Folders present on both sides are in
// no count, and their dates are not compared.
INSTANTIATE_TEST_SUITE_P(
    Trees, CompareTable,
    ::testing::Values(
        CompareCase{"AddedRemovedChanged",
                    kThree,
                    {{"a", "1"}, {"b", "22"}, {"d", "4"}},
                    false,
                    0,
                    {"C b size", "R c", "A d"},
                    {1, 1, 1, 1, 0, 0}},
        CompareCase{"SameTrees", kThree, kThree, true, 0, {}, {0, 0, 0, 3, 0, 0}},
        CompareCase{"DateOnly", {{"a", "1", 0}}, {{"a", "1", 60}}, false, 0, {"C a date"}, {0, 0, 1, 0, 0, 0}},
        CompareCase{"SameSizeAndDateLooksTheSame", {{"a", "abc"}}, {{"a", "xyz"}}, false, 0, {}, {0, 0, 0, 1, 0, 0}},
        CompareCase{
            "ContentCheckFindsIt", {{"a", "abc"}}, {{"a", "xyz"}}, true, 0, {"C a content"}, {0, 0, 1, 0, 0, 0}},
        CompareCase{"ContentCheckOfEqualFiles", {{"a", "abc"}}, {{"a", "abc"}}, true, 0, {}, {0, 0, 0, 1, 0, 0}},
        CompareCase{
            "LinkTargetByContentCheck", {{"l", "->aa"}}, {{"l", "->bb"}}, true, 0, {"C l content"}, {0, 0, 1, 0, 0, 0}},
        CompareCase{"FolderOnOneSide",
                    {{"a", "1"}},
                    {{"a", "1"}, {"new/"}, {"new/x", "x"}},
                    false,
                    0,
                    {"A new/", "A new/x"},
                    {1, 0, 0, 1, 1, 0}},
        CompareCase{"FolderGone", {{"old/"}, {"old/x", "x"}}, {}, false, 0, {"R old/", "R old/x"}, {0, 1, 0, 0, 0, 1}},
        CompareCase{"FolderDatesAreNoChange",
                    {{"f/", "", 0}, {"f/x", "x"}},
                    {{"f/", "", 500}, {"f/x", "x"}},
                    false,
                    0,
                    {},
                    {0, 0, 0, 1, 0, 0}},
        CompareCase{"FileBecameFolder",
                    {{"p", "p"}},
                    {{"p/"}, {"p/q", "q"}},
                    false,
                    0,
                    {"C p/ kind", "A p/q"},
                    {1, 0, 1, 0, 0, 0}},
        CompareCase{"WithinTheSecond", {{"a", "1", 0, 100}}, {{"a", "1", 0, 900}}, false, 0, {}, {0, 0, 0, 1, 0, 0}},
        CompareCase{
            "ToTheNanosecond", {{"a", "1", 0, 100}}, {{"a", "1", 0, 900}}, false, -1, {"C a date"}, {0, 0, 1, 0, 0, 0}},
        CompareCase{"AcrossASecondWithinTheWindow",
                    {{"a", "1", 0, 900'000'000}},
                    {{"a", "1", 2, 0}},
                    false,
                    2'000'000'000,
                    {},
                    {0, 0, 0, 1, 0, 0}}),
    test::CaseName());

class CompareFixture : public test::StoreFixture {};

// Generations share unchanged files: two names of one file are the same
// without reading them (the content check here could read nothing).
TEST_F(CompareFixture, ContentCheckDoesNotReadSharedFiles)
{
    src.file("one/a", "same", day(1));
    src.folder("two");
    // A hard link, not a copy: both paths name the same file on disk, which is how the comparison
    // can know them equal without reading.
    ASSERT_EQ(::link(pathToBytes(src.path("one/a")).constData(), pathToBytes(src.path("two/a")).constData()), 0);
    // Fails only the content check and lets other operations through. If the comparison did read
    // the files, the error would be recorded as a failure and same() would be false.
    t.fs.failWhen = [](const char* op, const QString&) {
        return qstrcmp(op, "sameContent") == 0 ? FsError::fromErrno(EIO) : FsError{};
    };
    CompareOptions options;
    options.checkContent = true;
    const Comparison result = compareTrees(t.fs, src.path("one"), src.path("two"), options, nullptr);
    EXPECT_TRUE(result.same());
    EXPECT_EQ(result.counts.unchanged, 1);
}

// A file the content check cannot read is no difference seen: it is
// reported as a failure and counted unchanged.
TEST_F(CompareFixture, AnUnreadableFileIsAFailureNotADifference)
{
    // Equal size and equal date, so only reading the content could tell these two apart.
    src.file("one/a", "abc", day(1));
    src.file("two/a", "xyz", day(1));
    t.fs.failWhen = [](const char* op, const QString&) {
        return qstrcmp(op, "sameContent") == 0 ? FsError::fromErrno(EACCES) : FsError{};
    };
    CompareOptions options;
    options.checkContent = true;
    const Comparison result = compareTrees(t.fs, src.path("one"), src.path("two"), options, nullptr);
    EXPECT_TRUE(result.differences.isEmpty());
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures.front().error.code, EACCES);
    // Having no differences is not enough for same(): a failure means that part of the trees was
    // not really compared.
    EXPECT_FALSE(result.same());
}

// A folder that cannot be listed on one side hides nothing as "removed":
// what lies in it is not known there.
TEST_F(CompareFixture, AnUnlistedFolderClaimsNoDifferences)
{
    src.file("one/sub/a", "a", day(1));
    src.file("one/b", "b", day(1));
    src.file("two/sub/a", "a", day(1));
    src.file("two/c", "c", day(1));
    // Only the second tree's folder fails to list. The first tree's sub/a could then look removed,
    // but gives no row; "b" and "c" lie outside the folder and are still compared, and the folder
    // itself counts as one failure.
    const QString hidden = src.path("two/sub");
    t.fs.failWhen = [hidden](const char* op, const QString& path) {
        return qstrcmp(op, "list") == 0 && path == hidden ? FsError::fromErrno(EACCES) : FsError{};
    };
    const Comparison result = compareTrees(t.fs, src.path("one"), src.path("two"), {}, nullptr);
    EXPECT_EQ(rowsOf(result), (QStringList{"R b", "A c"}));
    EXPECT_EQ(result.failures.size(), 1);
}

TEST_F(CompareFixture, StopsWhenCancelled)
{
    src.file("one/a", "a", day(1));
    src.file("two/b", "b", day(1));
    CancelRequest cancel;
    // Asked for before the comparison starts, so it ends without a single row although "a" and "b"
    // would each have given one.
    cancel.request(CancelRequest::Cause::ProgressClosed);
    const Comparison result = compareTrees(t.fs, src.path("one"), src.path("two"), {}, &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.differences.isEmpty());
}

// Compared with the present, the copy is the earlier tree: what is new
// since is added, what is gone is removed.
TEST_F(CompareFixture, ACopyWithThePresentAndTwoCopies)
{
    src.folder("docs/Site");
    src.file("docs/Site/kept.txt", "k", day(1));
    src.file("docs/Site/new.txt", "n", day(2));
    // The higher number is the older copy: «0002» still holds gone.txt and lacks new.txt, and
    // after list() it is copies[1], behind «0001» at copies[0].
    store.folderCopy("Site«0002»", {{"kept.txt", "k"}, {"gone.txt", "g"}}, day(1), docs);
    store.folderCopy("Site«0001»", {{"kept.txt", "k"}, {"new.txt", "n"}}, day(1), docs);
    src.touch(store.inStore("Site«0001»/new.txt"), day(2));
    list();
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(copies.size(), 2);
    // The present tree is found from the item's recorded folder and name, here docs/Site.
    const Comparison present = restore::compareWithPresent(t.fs, items[0], copies[1], {}, nullptr);
    EXPECT_EQ(rowsOf(present), (QStringList{"R gone.txt", "A new.txt"}));
    EXPECT_EQ(present.counts.unchanged, 1);
    // Whichever order they are given in, the older copy is the earlier tree.
    EXPECT_EQ(rowsOf(restore::compareCopies(t.fs, copies[0], copies[1], {}, nullptr)),
              (QStringList{"R gone.txt", "A new.txt"}));
    EXPECT_EQ(rowsOf(restore::compareCopies(t.fs, copies[1], copies[0], {}, nullptr)),
              (QStringList{"R gone.txt", "A new.txt"}));

    // Without a known folder there is no present tree to look at. That must come back as a
    // failure, because an empty tree in its place would show each stored file as removed.
    restore::StoredItem unknown = items[0];
    unknown.location = store::kUnknownFolder;
    const Comparison none = restore::compareWithPresent(t.fs, unknown, copies[1], {}, nullptr);
    EXPECT_TRUE(none.differences.isEmpty());
    EXPECT_EQ(none.failures.size(), 1);
}

// The counts of the restore question: each stored file replaces what is at
// its place, or is added.
TEST_F(CompareFixture, RestoreCountsReplacedAndAdded)
{
    // Of the three stored files, "a" and "sub/c" have a file at their place in the target and
    // "sub/b" has none: two replaced, one added. The target's "extra" has no stored counterpart
    // and is not counted, as a restore leaves it alone.
    src.file("stored/a", "a", day(1));
    src.file("stored/sub/b", "b", day(1));
    src.file("stored/sub/c", "c", day(1));
    src.file("target/a", "old", day(2));
    src.file("target/sub/c", "old", day(2));
    src.file("target/extra", "stays", day(2));
    const Outcome<restore::RestoreCounts> counts = restore::restoreCounts(t.fs, src.path("stored"), src.path("target"));
    ASSERT_FALSE(counts.failure);
    EXPECT_EQ(counts.value.replaced, 2);
    EXPECT_EQ(counts.value.added, 1);
    // Full paths in the target, not paths relative to the stored tree.
    EXPECT_EQ(counts.value.replacedPaths, (QStringList{src.path("target/a"), src.path("target/sub/c")}));
    // A target that does not exist yet has nothing to replace, so all three files count as added.
    const auto toNowhere = restore::restoreCounts(t.fs, src.path("stored"), src.path("missing"));
    EXPECT_EQ(toNowhere.value.replaced, 0);
    EXPECT_EQ(toNowhere.value.added, 3);
}

} // namespace
} // namespace harbex
