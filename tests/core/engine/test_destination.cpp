/*
 * Checks how a backup destination is chosen, read from a list file and tested for existence. The
 * default comes from the BackupTo setting, or from Backup in the home when that folder cannot be
 * made. A list's own destination is read separately as an optional, empty when the list names
 * none. Each test builds its own TestContext, so a setting or a recorded dialog does not carry
 * over to the next.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/Destination.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

TEST(DefaultDestination, CreatesTheDefaultFolderInTheHome)
{
    TestContext t;
    const QString expected = t.home.path() + QStringLiteral("/Backup");
    // Without this, a folder already there would satisfy the isDir check below even if the call
    // created nothing.
    QDir(expected).removeRecursively();
    EXPECT_EQ(defaultDestination(t.ctx), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(DefaultDestination, TakesTheSettingAndFallsBackWhenItCannotBeMade)
{
    TestContext t;
    TestDir dir;
    t.settings.values.insert(QStringLiteral("BackupTo"), dir.path("store"));
    EXPECT_EQ(defaultDestination(t.ctx), dir.path("store"));
    EXPECT_TRUE(QFileInfo(dir.path("store")).isDir());

    // A folder two levels below a missing one cannot be made in one step.
    t.settings.values.insert(QStringLiteral("BackupTo"), dir.path("missing/store"));
    const QString fallback = t.home.path() + QStringLiteral("/Backup");
    EXPECT_EQ(defaultDestination(t.ctx), fallback);
    // The failed attempt must not leave the missing parent behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path("missing")));
}

struct ListDestinationCase {
    const char* name;
    QByteArray list;
    QString expectedRelative; // "" keeps the value before
};

class ListDestination : public ::testing::TestWithParam<ListDestinationCase> {};

TEST_P(ListDestination, ReadsTheListsFirstDestination)
{
    TestContext t;
    TestDir dir;
    dir.folder("store");
    dir.folder("Backup");
    QByteArray bytes = GetParam().list;
    // The temporary folder's path is known only at run time, so the cases write "@" for it:
    // "@/store" becomes dir.path("store").
    bytes.replace("@", dir.path().toUtf8());
    dir.file("list.hxl", bytes);
    const Outcome<std::optional<QString>> read = listDestination(t.ctx, dir.path("list.hxl"));
    EXPECT_TRUE(read.ok());
    const QString rel = GetParam().expectedRelative;
    // "/before" stands in for a caller's earlier value: a list without a destination line gives
    // nullopt, so value_or returns it unchanged.
    EXPECT_EQ(read.value.value_or(QStringLiteral("/before")),
              rel.isEmpty() ? QStringLiteral("/before") : dir.path(rel));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

// The first case also shows that the key matches in any letter case and that the later "/x" does
// not override the first line.
INSTANTIATE_TEST_SUITE_P(Cases, ListDestination,
                         ::testing::Values(ListDestinationCase{"FirstDestinationLine",
                                                               "a\r\nbackupto: @/store\r\nBackupTo: /x\r\n", "store"},
                                           ListDestinationCase{"NoDestinationLine", "Backages: 3\r\n/data/a.txt\r\n",
                                                               ""}),
                         test::CaseName());

TEST(ListDestinationShort, CompletesAShortDestination)
{
    TestContext t;
    TestDir dir;
    dir.file("list.hxl", "BackupTo: /\r\n");
    EXPECT_EQ(listDestination(t.ctx, dir.path("list.hxl")).value, std::optional<QString>(QStringLiteral("/Backup")));
}

TEST(ListDestinationMissing, CreatesAnEmptyListFile)
{
    TestContext t;
    TestDir dir;
    const Outcome<std::optional<QString>> read = listDestination(t.ctx, dir.path("new.hxl"));
    EXPECT_TRUE(dir.exists("new.hxl"));
    EXPECT_EQ(read.value, std::nullopt);
    EXPECT_TRUE(read.ok());
}

TEST(CheckDestination, PassesAnExistingFolderAndWarnsOfAMissingOne)
{
    TestContext t;
    TestDir dir;
    EXPECT_TRUE(checkDestination(t.ctx, dir.path()));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
    EXPECT_FALSE(checkDestination(t.ctx, dir.path("gone")));
    // ASSERT rather than EXPECT, since messages[0] below needs an entry.
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].icon, MsgIcon::Warning);
}

} // namespace
} // namespace harbex
