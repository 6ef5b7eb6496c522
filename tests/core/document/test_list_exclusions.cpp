// The "Exclude:" lines of a list: read by the list's reader like the other
// header lines, kept by a load and a save, and left out of a folder entry's
// size as the backup run leaves them out of the copy.

#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/SettingKeys.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ListExclusionsTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    BackupList& list = t.list;

    void load(const QByteArray& bytes)
    {
        dir.file("list.hxl", bytes);
        LoadedList loaded = ListFile::load(t.ctx, dir.path("list.hxl"), list.destination, list.copies);
        for (const Failure& f : loaded.failures)
            ADD_FAILURE() << errorBoxText(f).toStdString();
        ListFile::adopt(list, std::move(loaded));
    }
};

TEST(ListExclusionLines, AreHeaderLinesInAnyLetterCaseWithTheirValueTrimmed)
{
    for (const char* text : {"Exclude: *.tmp", "exclude:*.tmp", "EXCLUDE: \t*.tmp \t"}) {
        const ListLine line = classifyListLine(QString::fromUtf8(text));
        EXPECT_EQ(line.kind, ListLine::Kind::Exclude) << text;
        EXPECT_EQ(line.value, QStringLiteral("*.tmp")) << text;
    }
    // A blank at the end that a "\" escapes belongs to the pattern; one after
    // an escaped "\" does not.
    EXPECT_EQ(classifyListLine(QStringLiteral("Exclude: name\\  ")).value, QStringLiteral("name\\ "));
    EXPECT_EQ(classifyListLine(QStringLiteral("Exclude: name\\\\ ")).value, QStringLiteral("name\\\\"));
    // Without the colon right after the key, the line is an item.
    EXPECT_EQ(classifyListLine(QStringLiteral("Exclude *.tmp")).kind, ListLine::Kind::Item);
    EXPECT_EQ(classifyListLine(QStringLiteral("Excludes: *.tmp")).kind, ListLine::Kind::Item);
}

// The window's loader keeps every pattern as written, in order, even one the
// run cannot use; the save writes them after the two header lines.
TEST_F(ListExclusionsTest, ALoadAndASaveKeepThem)
{
    const QString folder = dir.file("Projects/a.txt", "x").chopped(6);
    const QByteArray badBytes = "caf\xe9 [old]/";
    load("exclude: *.tmp\r\nBackupTo: /store\r\n" + pathToBytes(folder) + "/\r\nEXCLUDE:  My Music/  \r\nExclude: !\r\n"
         "Exclude:\r\nBackages: 4\r\nExclude: " + badBytes + "\r\nExclude: name\\ \r\n");
    EXPECT_EQ(list.exclusions,
              (QStringList{QStringLiteral("*.tmp"), QStringLiteral("My Music/"), QStringLiteral("!"),
                           pathFromBytes(badBytes), QStringLiteral("name\\ ")}));
    list.changed = true;
    ASSERT_FALSE(ListFile::save(t.ctx, list));
    const QByteArray written =
        "BackupTo: /store\r\nBackages: 4\r\nExclude: *.tmp\r\nExclude: My Music/\r\n"
        "Exclude: !\r\nExclude: "
        + badBytes + "\r\nExclude: name\\ \r\n" + pathToBytes(folder) + "/\r\n";
    EXPECT_EQ(dir.read("list.hxl"), written);

    // Read again, they are the same; and another list has none of them.
    const QStringList first = list.exclusions;
    load(written);
    EXPECT_EQ(list.exclusions, first);
    load("BackupTo: /store\r\n");
    EXPECT_TRUE(list.exclusions.isEmpty());
}

// A folder entry's size leaves out what the run leaves out of its copy.
TEST_F(ListExclusionsTest, AFolderEntrysSizeLeavesOutWhatTheRunLeavesOut)
{
    dir.file("Projects/keep.txt", "12345");
    dir.file("Projects/big.iso", QByteArray(4000, 'x'));
    dir.file("Projects/cache/CACHEDIR.TAG", kCacheTagSignature);
    dir.file("Projects/cache/blob", QByteArray(3000, 'x'));
    const QByteArray item = pathToBytes(dir.path("Projects")) + "/\r\n";
    load("Exclude: *.iso\r\n" + item);
    ASSERT_EQ(list.entries.count(), 1);
    EXPECT_EQ(list.entries.at(0).size, 5);
    // A pattern below the item does not apply to it, as in the run.
    load(item + "Exclude: *.iso\r\n");
    EXPECT_EQ(list.entries.at(0).size, 5 + 4000);

    t.settings.values.insert(setting::kExcludeCacheFolders.name(), QStringLiteral("0"));
    load("Exclude: *.iso\r\n" + item);
    EXPECT_EQ(list.entries.at(0).size, 5 + 43 + 3000);
}

} // namespace
} // namespace harbex
