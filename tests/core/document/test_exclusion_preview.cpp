#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/ExclusionPreview.h"
#include "core/runtime/CancelRequest.h"
#include "core/util/ExcludePatterns.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace harbex {
namespace {

// The tree the preview looks into: names at two depths, a folder named as
// the patterns name folders, a link to a folder, a folder that cannot be
// listed.
class ExclusionPreviewTest : public ::testing::Test {
protected:
    ExclusionPreviewTest()
    {
        dir.file(QStringLiteral("top.tmp"), "t");
        dir.file(QStringLiteral("notes.txt"), "n");
        dir.file(QStringLiteral("build/out.tmp"), "o");
        dir.file(QStringLiteral("src/a.tmp"), "a");
        dir.file(QStringLiteral("src/deep/b.tmp"), "b");
        dir.file(QStringLiteral("locked/c.tmp"), "c");
        dir.link(QStringLiteral("elsewhere"), dir.path(QStringLiteral("src")));
        t.fs.failWhen = [this](const char* op, const QString& path) {
            return QByteArray(op) == "list" && path == dir.path(QStringLiteral("locked")) ? FsError::fromErrno(EACCES)
                                                                                          : FsError{};
        };
    }
    ExclusionPreview preview(const QString& pattern, const QString& itemLine, int limit = 100)
    {
        const std::optional<ExcludePattern> parsed = ExcludePattern::parse(pattern);
        EXPECT_TRUE(parsed.has_value()) << pattern.toStdString();
        return previewExclusion(t.fs, itemLine, *parsed, cancel, limit);
    }
    QString folderItem() const { return dir.path() + QLatin1Char('/'); }

    test::TestContext t;
    test::TestDir dir;
    CancelRequest cancel;
};

struct PreviewCase {
    const char* name;
    const char* pattern;
    bool rule; // the item is the folder's rule ("DIR/*"), not the folder
    QStringList shown;
};

class PreviewCases : public ExclusionPreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewCases, NamesWhatThePatternMatchesAsTheBackupWalksTheItem)
{
    const PreviewCase& c = GetParam();
    const ExclusionPreview p =
        preview(QString::fromUtf8(c.pattern), c.rule ? dir.path() + QStringLiteral("/*") : folderItem());
    EXPECT_EQ(p.shown, c.shown);
    EXPECT_EQ(p.matched, c.shown.size());
    EXPECT_FALSE(p.cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PreviewCases,
    ::testing::Values(
        // Walk order: a folder's own entries by name, then its sub-folders'
        // entries, one sub-folder after the other.
        PreviewCase{"NameAnywhere", "*.tmp", false, {"top.tmp", "build/out.tmp", "src/a.tmp", "src/deep/b.tmp"}},
        // A folder left out is named once and not entered; a link is no
        // folder, and nothing is looked for behind it.
        PreviewCase{"FolderOnly", "src/", false, {"src/"}},
        PreviewCase{"FolderOnlyNeverALink", "elsewhere/", false, {}},
        PreviewCase{"LinkByName", "elsewhere", false, {"elsewhere"}},
        PreviewCase{"FromTheTop", "src/*.tmp", false, {"src/a.tmp"}},
        PreviewCase{"InsideEveryFolder", "**/deep/**", false, {"src/deep/b.tmp"}},
        // A "!" pattern brings back: its folders are looked into.
        PreviewCase{"BringsBack", "!src", false, {"src/"}},
        PreviewCase{"BringsBackInside", "!b.tmp", false, {"src/deep/b.tmp"}},
        // A rule covers the folder's own entries only.
        PreviewCase{"RuleTopOnly", "*.tmp", true, {"top.tmp"}}, PreviewCase{"LetterCaseCounts", "*.TMP", false, {}}),
    test::CaseName());

TEST_F(ExclusionPreviewTest, CountsPastTheLimitAndNamesTheFoldersItCouldNotRead)
{
    const ExclusionPreview p = preview(QStringLiteral("*.tmp"), folderItem(), 2);
    EXPECT_EQ(p.shown, QStringList({QStringLiteral("top.tmp"), QStringLiteral("build/out.tmp")}));
    EXPECT_EQ(p.matched, 4);
    EXPECT_EQ(p.unreadable, QStringList{dir.path(QStringLiteral("locked"))});
}

TEST_F(ExclusionPreviewTest, AFileItemOrAMissingFolderGivesNothingAndAStopIsKept)
{
    EXPECT_EQ(preview(QStringLiteral("*"), dir.path(QStringLiteral("notes.txt"))).looked, 0);
    EXPECT_EQ(preview(QStringLiteral("*"), dir.path(QStringLiteral("gone/"))).looked, 0);
    cancel.request(CancelRequest::Cause::ProgressClosed);
    const ExclusionPreview p = preview(QStringLiteral("*.tmp"), folderItem());
    EXPECT_TRUE(p.cancelled);
    EXPECT_TRUE(p.shown.isEmpty());
}

} // namespace
} // namespace harbex
