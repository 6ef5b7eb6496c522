#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/CPackage.h"
#include "core/engine/Destination.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::ExitCalled;
using test::TestContext;
using test::TestDir;

TEST(BackupToDefault, CreatesTheDefaultFolderInTheHome)
{
    TestContext t;
    const QString expected = t.home.path() + QStringLiteral("/Backup");
    QDir(expected).removeRecursively();
    EXPECT_EQ(BackupToDefault(t.ctx), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(BackupToDefault, TakesTheSettingAndFallsBackWhenItCannotBeMade)
{
    TestContext t;
    TestDir dir;
    t.settings.values.insert(QStringLiteral("BackupTo"), dir.path("store"));
    EXPECT_EQ(BackupToDefault(t.ctx), dir.path("store"));
    EXPECT_TRUE(QFileInfo(dir.path("store")).isDir());

    // A folder two levels below a missing one cannot be made in one step.
    t.settings.values.insert(QStringLiteral("BackupTo"), dir.path("missing/store"));
    const QString fallback = t.home.path() + QStringLiteral("/Backup");
    EXPECT_EQ(BackupToDefault(t.ctx), fallback);
    EXPECT_FALSE(QFileInfo::exists(dir.path("missing")));
}

struct GetBackupToCase {
    const char* name;
    QByteArray list;
    QString expectedRelative; // "" keeps the value before
};

class GetBackupTo : public ::testing::TestWithParam<GetBackupToCase> {};

TEST_P(GetBackupTo, ReadsTheListsDestination)
{
    TestContext t;
    TestDir dir;
    dir.folder("store");
    dir.folder("Backup");
    QByteArray bytes = GetParam().list;
    bytes.replace("@", dir.path().toUtf8());
    dir.file("list.hxl", bytes);
    t.app.sListFile = dir.path("list.hxl");
    t.app.sBackupTo = QStringLiteral("/before");
    CPackage(t.ctx).GetBackupTo();
    const QString rel = GetParam().expectedRelative;
    EXPECT_EQ(t.app.sBackupTo, rel.isEmpty() ? QStringLiteral("/before") : dir.path(rel));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetBackupTo,
    ::testing::Values(GetBackupToCase{"FirstDestinationLine", "a\r\nbackupto: @/store\r\nBackupTo: /x\r\n", "store"},
                      GetBackupToCase{"NoDestinationLine", "Backages: 3\r\n/data/a.txt\r\n", ""}),
    test::CaseName());

TEST(GetBackupToShort, CompletesAShortDestination)
{
    TestContext t;
    TestDir dir;
    dir.file("list.hxl", "BackupTo: /\r\n");
    t.app.sListFile = dir.path("list.hxl");
    try {
        CPackage(t.ctx).GetBackupTo();
    } catch (const ExitCalled&) {
        // "/Backup" is missing on this machine, and the guard ended the program.
    }
    EXPECT_EQ(t.app.sBackupTo, QStringLiteral("/Backup"));
}

TEST(GetBackupToMissing, CreatesAnEmptyListFile)
{
    TestContext t;
    TestDir dir;
    t.app.sListFile = dir.path("new.hxl");
    t.app.sBackupTo = QStringLiteral("/before");
    CPackage(t.ctx).GetBackupTo();
    EXPECT_TRUE(dir.exists("new.hxl"));
    EXPECT_EQ(t.app.sBackupTo, QStringLiteral("/before"));
}

TEST(ErrorOnBackupFolderNotExists, ReturnsForAnExistingFolder)
{
    TestContext t;
    EXPECT_NO_THROW(CPackage(t.ctx).ErrorOnBackupFolderNotExists());
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
}

} // namespace
} // namespace harbex
