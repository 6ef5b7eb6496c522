#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/StoreSearch.h"
#include "core/runtime/CancelRequest.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace harbex {
namespace {

using restore::SearchHit;
using restore::SearchOutcome;
using test::day;

// A store of three items: two folders named Docs from two places, with two
// generations of the first, and a file item with a safety copy.
class SearchFixture : public test::StoreFixture {
protected:
    QString other = src.folder("other");

    void SetUp() override
    {
        store.folderCopy(
            "Docs«0001»",
            {{"report.ODS", "r1"}, {"notes.txt", "n"}, {"sub/Report-old.ods", "old"}, {"sub/deep/img.png", "png"}},
            day(2), docs);
        store.folderCopy("Docs«0002»", {{"report.ods", "r0"}, {"sub/keep.txt", "k"}}, day(1), docs);
        store.folderCopy("Docs«0101»", {{"REPORT.ods", "x"}}, day(1), other);
        store.fileCopy("May«0001».doc", "v1", day(3), docs);
        store.fileCopy("May«0021».doc", "mine", day(4), docs);
        // A link inside a copy leads out of the store: never searched.
        src.file("outside/report-outside.ods", "no");
        src.link(store.inStore("Docs«0001»/elsewhere"), src.path("outside"));
    }

    // Each hit as "key|item folder|path inside|size", sorted (the order of
    // entries inside one folder is the file system's).
    QStringList search(const QString& pattern, SearchOutcome* outcome = nullptr, const CancelRequest* cancel = nullptr)
    {
        QStringList rows;
        const auto onHit = [&](const SearchHit& hit) {
            const QString folder = hit.item.location == docs ? "docs" : hit.item.location == other ? "other" : "?";
            rows.append(hit.copyKey + "|" + hit.item.itemName + "@" + folder + "|" + hit.relPath
                        + (hit.info.isFolder() ? "/" : "") + "|" + QString::number(hit.size()));
            EXPECT_TRUE(src.exists(hit.storedPath())) << hit.storedPath().toStdString();
        };
        const SearchOutcome found = restore::searchStore(t.fs, store.store(), pattern, onHit, cancel);
        EXPECT_EQ(found.hits, rows.size());
        if (outcome)
            *outcome = found;
        rows.sort();
        return rows;
    }
};

struct SearchCase {
    const char* name;
    const char* pattern;
    QStringList hits;
};

class SearchTable : public SearchFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTable, FindsNamesInEveryCopyOfEveryItem)
{
    const SearchCase& c = GetParam();
    SearchOutcome outcome;
    EXPECT_EQ(search(QString::fromUtf8(c.pattern), &outcome), c.hits);
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_EQ(outcome.copiesSearched, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SearchTable,
    ::testing::Values(SearchCase{"StarAndCase",
                                 "report*.ods",
                                 {"N01|Docs@docs|report.ODS|2", "N01|Docs@docs|sub/Report-old.ods|3",
                                  "N01|Docs@other|REPORT.ods|1", "N02|Docs@docs|report.ods|2"}},
                      SearchCase{"QuestionMarkOnFileCopies", "?AY.doc", {"N01|May.doc@docs||2", "U01|May.doc@docs||4"}},
                      SearchCase{"Deep", "*.png", {"N01|Docs@docs|sub/deep/img.png|3"}},
                      SearchCase{"Folders", "SUB", {"N01|Docs@docs|sub/|0", "N02|Docs@docs|sub/|0"}},
                      SearchCase{"ExactName", "notes.txt", {"N01|Docs@docs|notes.txt|1"}},
                      SearchCase{"QuestionMarkIsOneCharacter", "report.od", {}},
                      SearchCase{"NothingOutsideTheStore", "*outside*", {}}),
    test::CaseName());

// Hits arrive as they are found; a stop asked for from there ends the
// search at once.
TEST_F(SearchFixture, StopsWhenCancelled)
{
    CancelRequest cancel;
    int seen = 0;
    const SearchOutcome found = restore::searchStore(
        t.fs, store.store(), "*",
        [&](const SearchHit&) {
            ++seen;
            cancel.request(CancelRequest::Cause::ProgressClosed);
        },
        &cancel);
    EXPECT_TRUE(found.cancelled);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(found.hits, 1);
}

// A folder inside a copy that cannot be listed is reported; the rest of the
// store is still searched.
TEST_F(SearchFixture, AnUnreadableFolderIsReportedAndTheRestSearched)
{
    const QString hidden = store.inStore("Docs«0001»/sub");
    t.fs.failWhen = [hidden](const char* op, const QString& path) {
        return qstrcmp(op, "list") == 0 && path == hidden ? FsError::fromErrno(EACCES) : FsError{};
    };
    SearchOutcome outcome;
    EXPECT_EQ(search("*.ods", &outcome),
              (QStringList{"N01|Docs@docs|report.ODS|2", "N01|Docs@other|REPORT.ods|1", "N02|Docs@docs|report.ods|2"}));
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.front().error.code, EACCES);
    EXPECT_FALSE(outcome.storeUnreadable);
}

TEST_F(SearchFixture, AStoreThatCannotBeListedEndsTheSearch)
{
    const QString missing = src.path("no-store");
    const SearchOutcome found = restore::searchStore(t.fs, missing, "*", {}, nullptr);
    EXPECT_TRUE(found.storeUnreadable);
    EXPECT_EQ(found.hits, 0);
    EXPECT_EQ(found.failures.size(), 1);
}

} // namespace
} // namespace harbex
