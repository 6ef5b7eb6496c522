/*
 * Checks the wording of error boxes, the settings file, the memory of recently opened lists and
 * the requests for file dialogs. Code under test works through the ctx of a TestContext, which
 * carries folders, settings and dialogs; boxes are recorded in t.dialogs, where the tests count
 * and compare them. Most settings go into the context's own store, and the test about the settings
 * file puts a QtSettingsStore in its place. The recent-list tests depend on the order of their
 * open calls, as a new entry shifts the stored ones.
 */
#include "TestContext.h"

#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/FileDialogKinds.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/SettingsStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;

// Code and message come from the FsError, the line from the Failure, and the procedure and module
// from the site. The parts are separated by CRLF, on Linux too.
TEST(ErrorBox, TextHasTheCommonForm)
{
    const Failure failure =
        Failure::at(ErrorSite::ProgramStart, 150, FsError::make(4008, QStringLiteral("Path not found")));
    EXPECT_EQ(errorBoxText(failure),
              QStringLiteral("Error 4008 in line 150\r\nPath not found\r\nin procedure Main of Module MHarbex"));
}

TEST(ErrorBox, IsAnOkBoxWithTheProductTitle)
{
    TestContext t;
    showFailure(t.dialogs, Failure::at(ErrorSite::CopyFile, 10, FsError::make(1000, QStringLiteral("x"))));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(t.dialogs.messages[0].title.isEmpty()); // the product name is filled in by the box
    EXPECT_TRUE(
        t.dialogs.messages[0].text.endsWith(QStringLiteral("in procedure BackupFile of Class Module CPackage")));
    // The count stays at 1 from the first failure; a box for an empty Failure would make it 2.
    showFailure(t.dialogs, Failure{}); // nothing failed: no box
    EXPECT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(productName(), QStringLiteral("Harbex"));
}

TEST(Settings, MissingKeyReadsAsDefaultAndWritesGoToTheFile)
{
    TestContext t;
    QtSettingsStore store(t.ctx.folders.settingsFile);
    t.ctx.settings = &store;
    EXPECT_EQ(settingText(t.ctx, QStringLiteral("Backages"), QStringLiteral("3")), QStringLiteral("3"));
    saveSetting(t.ctx, QStringLiteral("Backages"), QStringLiteral("5"));
    // A second store object on the same file has to give the saved 5 and not the default 3, so the
    // value does not live in the first object alone.
    QtSettingsStore again(t.ctx.folders.settingsFile);
    t.ctx.settings = &again;
    EXPECT_EQ(settingText(t.ctx, QStringLiteral("Backages"), QStringLiteral("3")), QStringLiteral("5"));
    EXPECT_TRUE(t.ctx.folders.settingsFile.startsWith(t.home.path() + QStringLiteral("/.config/")));
    EXPECT_TRUE(t.ctx.folders.settingsFile.endsWith(QStringLiteral("/harbex.conf")));
}

// The default is for a missing key. A failed read gives empty text instead of "N/A", and one box
// tells of the error.
TEST(Settings, UnreadableStoreShowsTheErrorAndGivesEmptyText)
{
    TestContext t;
    t.settings.failing = true;
    EXPECT_EQ(settingText(t.ctx, QStringLiteral("Arabic"), QStringLiteral("N/A")), QString());
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].text.contains(QStringLiteral("in procedure GetSetting of Module MRecentFiles")));
}

class RecentFiles : public ::testing::Test {
protected:
    TestContext t;
    void open(const QString& path) { pushRecentFile(t.ctx, 1, path, path); }
    // Positions count from 1, and a free position reads as an empty string.
    QStringList stored()
    {
        QStringList out;
        for (int i = 1; i <= setting::kRecentFiles; ++i)
            out.append(recentFile(t.ctx, i));
        return out;
    }
};

TEST_F(RecentFiles, RotateMostRecentFirstAndMoveAReopenedListUp)
{
    // Five opens for four places: E pushes A out. The menu shows the first three, so B is stored
    // without a caption.
    for (const char* name : {"A", "B", "C", "D", "E"})
        open(QStringLiteral("/lists/%1.hxl").arg(QLatin1String(name)));
    EXPECT_EQ(stored(), (QStringList{"/lists/E.hxl", "/lists/D.hxl", "/lists/C.hxl", "/lists/B.hxl"}));
    EXPECT_EQ(recentMenuCaptions(t.ctx), (QStringList{"E", "D", "C"}));

    // C moves from place 3 to 1, E and D go down by one, and B stays at 4; no second C is left.
    open(QStringLiteral("/lists/C.hxl"));
    EXPECT_EQ(stored(), (QStringList{"/lists/C.hxl", "/lists/E.hxl", "/lists/D.hxl", "/lists/B.hxl"}));
    EXPECT_EQ(recentPosition(t.ctx, QStringLiteral("/lists/D.hxl")), 3);
    // 0 means not in the list, as places start at 1.
    EXPECT_EQ(recentPosition(t.ctx, QStringLiteral("/lists/A.hxl")), 0);
}

TEST_F(RecentFiles, DefaultListNeverEnters)
{
    open(QStringLiteral("/lists/A.hxl"));
    open(t.ctx.folders.defaultList());
    EXPECT_EQ(stored(), (QStringList{"/lists/A.hxl", "", "", ""}));
}

TEST_F(RecentFiles, OnlyPositionOneIsWritten)
{
    // Position 2 is refused with a box, and all four places stay empty.
    pushRecentFile(t.ctx, 2, QStringLiteral("/lists/A.hxl"), QStringLiteral("/lists/A.hxl"));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].text,
              QStringLiteral("Error 4000 in line 10\r\nIndex <> 1\r\nin procedure RecentFile of Module MRecentFiles"));
    EXPECT_EQ(stored(), (QStringList{"", "", "", ""}));
}

TEST_F(RecentFiles, CaptionsHideEmptyEntriesAndKeepNamesWithoutExtension)
{
    open(QStringLiteral("/lists/plain"));
    // Free places keep an empty caption, so the result still has three entries.
    EXPECT_EQ(recentMenuCaptions(t.ctx), (QStringList{"plain", "", ""}));
}

TEST(FileDialogKinds, PrepareEachKindAndRefuseOthers)
{
    const Outcome<FileDialogRequest> add = fileDialogRequest(kAddFiles, QString());
    ASSERT_TRUE(add.ok());
    EXPECT_EQ(add.value.mode, FileDialogRequest::Mode::OpenFiles);
    EXPECT_EQ(add.value.title, QStringLiteral("Add"));
    const Outcome<FileDialogRequest> list = fileDialogRequest(kNewList, QString());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value.mode, FileDialogRequest::Mode::SaveFile);
    EXPECT_TRUE(list.value.confirmOverwrite);
    const Outcome<FileDialogRequest> rule = fileDialogRequest(kAddRule, QString());
    ASSERT_TRUE(rule.ok());
    EXPECT_EQ(rule.value.mode, FileDialogRequest::Mode::ChooseFolder);
    EXPECT_EQ(rule.value.title, QStringLiteral("Choose a folder: (adds all the files in the opened folder)"));
    // 5 is none of the kinds above; the refusal comes back in the Outcome, not as a box.
    const Outcome<FileDialogRequest> refused = fileDialogRequest(5, QString());
    EXPECT_TRUE(errorBoxText(refused.failure).startsWith(QStringLiteral("Error 1000 in line 10")));
}

} // namespace
} // namespace harbex
