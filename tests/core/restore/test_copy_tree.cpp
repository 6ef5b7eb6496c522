/*
 * Lists a stored folder copy level by level and looks up paths inside it, checking that neither
 * way leads out of the copy. SetUp() builds one copy with nested folders and a link that points
 * outside, which the listing, lookup and file copy tests share. The path rules are checked twice:
 * as plain text with isPathInsideCopy, and on disk with pathInCopy and listCopyFolder.
 */
#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/CopyTree.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using restore::CopyEntry;
using restore::isPathInsideCopy;
using restore::listCopyFolder;
using restore::pathInCopy;
using test::day;

class CopyTreeTest : public test::StoreFixture {
protected:
    QString copy;

    void SetUp() override
    {
        copy = store.folderCopy("Site«0001»",
                                {{"b.txt", "bb"},
                                 {"A.txt", "a"},
                                 {"pages/index.html", "<html>"},
                                 {"pages/deep/x.css", "x"},
                                 {"Assets/logo.svg", "<svg/>"}},
                                day(3), docs);
        src.link(copy + "/outside", docs); // a link in the copy that leads out of the store
        // A date other than the copy's day(3), so the listing test can tell that the file's own
        // date is shown.
        src.touch(copy + "/b.txt", day(5));
    }

    // Uses relPath, so the expected names also show that paths count from the top of the copy, not
    // from the folder being listed: "pages/deep/", not "deep/".
    static QStringList names(const QList<CopyEntry>& entries)
    {
        QStringList out;
        for (const CopyEntry& e : entries)
            out.append(e.relPath + (e.isFolder() ? "/" : ""));
        return out;
    }
};

// A view expands one folder at a time: each listing holds that level only,
// folders first, each group by name ignoring letter case.
TEST_F(CopyTreeTest, ListsOneLevelAtATimeFoldersFirst)
{
    const auto top = listCopyFolder(t.fs, copy, QString());
    ASSERT_FALSE(top.failure);
    EXPECT_EQ(names(top.value), (QStringList{"Assets/", "pages/", "A.txt", "b.txt", "outside"}));
    const CopyEntry& b = top.value.at(3);
    EXPECT_EQ(b.kind(), EntryKind::File);
    EXPECT_EQ(b.size(), 2);
    EXPECT_EQ(b.modified(), day(5));
    // The link is listed as a link, not as the folder it leads to, and so stands among the files.
    EXPECT_EQ(top.value.at(4).kind(), EntryKind::Symlink);
    EXPECT_EQ(top.value.at(0).size(), 0);

    const auto pages = listCopyFolder(t.fs, copy, "pages");
    ASSERT_FALSE(pages.failure);
    EXPECT_EQ(names(pages.value), (QStringList{"pages/deep/", "pages/index.html"}));
    EXPECT_EQ(names(listCopyFolder(t.fs, copy, "pages/deep").value), QStringList{"pages/deep/x.css"});
}

struct WayCase {
    const char* name;
    const char* relPath;
    bool found;
};

class CopyTreeWay : public CopyTreeTest, public ::testing::WithParamInterface<WayCase> {};

// Nothing outside the copy is ever listed or handed out: not through a link
// inside it, not through "..".
TEST_P(CopyTreeWay, GoesThroughRealFoldersOfTheCopyOnly)
{
    const WayCase& c = GetParam();
    const Outcome<QString> found = pathInCopy(t.fs, copy, QString::fromUtf8(c.relPath));
    EXPECT_EQ(!found.failure, c.found);
    EXPECT_EQ(found.value, c.found ? copy + "/" + c.relPath : QString());
    // Only for refused paths: a path that is found may be a file or the link, which have no level
    // to list.
    if (!c.found) {
        const auto listed = listCopyFolder(t.fs, copy, QString::fromUtf8(c.relPath));
        EXPECT_TRUE(listed.failure && listed.value.isEmpty());
    }
}

// The link may be the last part of a path but not a step on the way. "outside/anything" and
// "pages/none" are well formed and fail only on disk; "..", ".", an empty name and a leading "/"
// are already wrong as text.
INSTANTIATE_TEST_SUITE_P(Paths, CopyTreeWay,
                         ::testing::Values(WayCase{"AFolder", "pages/deep", true},
                                           WayCase{"AFile", "pages/index.html", true},
                                           WayCase{"TheLinkItself", "outside", true},
                                           WayCase{"ThroughALink", "outside/anything", false},
                                           WayCase{"UpAndOut", "pages/../../..", false},
                                           WayCase{"Dot", "./pages", false}, WayCase{"EmptyName", "pages//deep", false},
                                           WayCase{"Missing", "pages/none", false}, WayCase{"Absolute", "/etc", false}),
                         test::CaseName());

// Looks at the text only, so nothing needs to exist. Dots are refused only when they are a whole
// name: "..a" and "b.." are ordinary names. The empty path is refused here, although
// listCopyFolder takes it as the top of the copy.
TEST(CopyPath, StaysInsideTheCopy)
{
    EXPECT_TRUE(isPathInsideCopy("a"));
    EXPECT_TRUE(isPathInsideCopy("a/b c/.hidden"));
    EXPECT_TRUE(isPathInsideCopy("..a/b.."));
    for (const char* p : {"", ".", "..", "a/..", "../a", "/a", "a/", "a//b", "a/./b"})
        EXPECT_FALSE(isPathInsideCopy(QString::fromUtf8(p))) << p;
}

// Even the empty path, which lists the top of a folder copy, must fail here; an empty list without
// a failure would look like an empty folder.
TEST_F(CopyTreeTest, AFileCopyHasNoInside)
{
    const QString file = store.fileCopy("May«0001».doc", "v1", day(1), docs);
    const auto listed = listCopyFolder(t.fs, file, QString());
    EXPECT_TRUE(listed.failure);
    EXPECT_TRUE(listed.value.isEmpty());
}

} // namespace
} // namespace harbex
