#include "TestContext.h"

#include "core/runtime/ErrorBox.h"
#include "core/settings/FileDialogFilter.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/Settings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;

TEST(ErrorBox, TextHasTheCommonForm)
{
    const ErrorInfo info{4008, 150, QStringLiteral("Path not found"), QStringLiteral("Main"), ErrorInfo::kModule,
                         QStringLiteral("MHarbex")};
    EXPECT_EQ(errorBoxText(info),
              QStringLiteral("Error 4008 in line 150\r\nPath not found\r\nin procedure Main of Module MHarbex"));
}

TEST(ErrorBox, IsAnOkBoxWithTheProductTitle)
{
    TestContext t;
    showErrorBox(t.ctx, ErrorInfo{1000, 10, QStringLiteral("x"), QStringLiteral("P"), ErrorInfo::kClass,
                                  QStringLiteral("CPackage")});
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(t.dialogs.messages[0].title.isEmpty()); // the product name is filled in by the box
    EXPECT_TRUE(t.dialogs.messages[0].text.endsWith(QStringLiteral("in procedure P of Class Module CPackage")));
    EXPECT_EQ(productName(), QStringLiteral("هاربكس"));
}

TEST(Settings, MissingKeyReadsAsDefaultAndWritesGoToTheFile)
{
    TestContext t;
    QtSettingsStore store(t.ctx.folders.settingsFile);
    t.ctx.settings = &store;
    EXPECT_EQ(GetSetting(t.ctx, QStringLiteral("Backages"), QStringLiteral("3")), QStringLiteral("3"));
    SaveSetting(t.ctx, QStringLiteral("Backages"), QStringLiteral("5"));
    QtSettingsStore again(t.ctx.folders.settingsFile);
    t.ctx.settings = &again;
    EXPECT_EQ(GetSetting(t.ctx, QStringLiteral("Backages"), QStringLiteral("3")), QStringLiteral("5"));
    EXPECT_TRUE(t.ctx.folders.settingsFile.startsWith(t.home.path() + QStringLiteral("/.config/")));
    EXPECT_TRUE(t.ctx.folders.settingsFile.endsWith(QStringLiteral("/harbex.conf")));
}

TEST(Settings, UnreadableStoreShowsTheErrorAndGivesEmptyText)
{
    TestContext t;
    t.settings.failing = true;
    EXPECT_EQ(GetSetting(t.ctx, QStringLiteral("Arabic"), QStringLiteral("N/A")), QString());
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].text.contains(QStringLiteral("in procedure GetSetting of Module MRecentFiles")));
}

class RecentFiles : public ::testing::Test {
protected:
    TestContext t;
    QStringList shown;
    void SetUp() override
    {
        t.ctx.recentFilesMenu = [this](const QStringList& captions) { shown = captions; };
    }
    void open(const QString& path)
    {
        t.app.sListFile = path;
        RecentFile(t.ctx, 1, path);
    }
    QStringList stored()
    {
        QStringList out;
        for (int i = 1; i <= kRecentFiles; ++i)
            out.append(RecentFile(t.ctx, i));
        return out;
    }
};

TEST_F(RecentFiles, RotateMostRecentFirstAndMoveAReopenedListUp)
{
    for (const char* name : {"A", "B", "C", "D", "E"})
        open(QStringLiteral("/lists/%1.hxl").arg(QLatin1String(name)));
    EXPECT_EQ(stored(), (QStringList{"/lists/E.hxl", "/lists/D.hxl", "/lists/C.hxl", "/lists/B.hxl"}));
    EXPECT_EQ(shown, (QStringList{"E", "D", "C"}));

    open(QStringLiteral("/lists/C.hxl"));
    EXPECT_EQ(stored(), (QStringList{"/lists/C.hxl", "/lists/E.hxl", "/lists/D.hxl", "/lists/B.hxl"}));
    EXPECT_EQ(IsRecentFile(t.ctx, QStringLiteral("/lists/D.hxl")), 3);
    EXPECT_EQ(IsRecentFile(t.ctx, QStringLiteral("/lists/A.hxl")), 0);
}

TEST_F(RecentFiles, DefaultListNeverEnters)
{
    open(QStringLiteral("/lists/A.hxl"));
    open(t.ctx.folders.defaultList());
    EXPECT_EQ(stored(), (QStringList{"/lists/A.hxl", "", "", ""}));
}

TEST_F(RecentFiles, OnlyPositionOneIsWritten)
{
    RecentFile(t.ctx, 2, QStringLiteral("/lists/A.hxl"));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages[0].text,
              QStringLiteral("Error 4000 in line 10\r\nIndex <> 1\r\nin procedure RecentFile of Module MRecentFiles"));
    EXPECT_EQ(stored(), (QStringList{"", "", "", ""}));
}

TEST_F(RecentFiles, CaptionsHideEmptyEntriesAndKeepNamesWithoutExtension)
{
    open(QStringLiteral("/lists/plain"));
    EXPECT_EQ(UpdateRecentFiles(t.ctx), (QStringList{"plain", "", ""}));
}

TEST(FileDialogFilter, PreparesEachKindAndRefusesOthers)
{
    TestContext t;
    FileDialogRequest d;
    ASSERT_TRUE(Filter(t.ctx, d, kAddFiles));
    EXPECT_EQ(d.mode, FileDialogRequest::Mode::OpenFiles);
    EXPECT_EQ(d.title, QStringLiteral("إضافة"));
    ASSERT_TRUE(Filter(t.ctx, d, kNewList));
    EXPECT_EQ(d.mode, FileDialogRequest::Mode::SaveFile);
    EXPECT_TRUE(d.confirmOverwrite);
    ASSERT_TRUE(Filter(t.ctx, d, kAddRule));
    EXPECT_EQ(d.mode, FileDialogRequest::Mode::ChooseFolder);
    EXPECT_EQ(d.title, QStringLiteral("اختر مجلداً: (إضافة جميع الملفات الموجودة في المجلد المفتوح)"));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
    EXPECT_FALSE(Filter(t.ctx, d, 5));
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].text.startsWith(QStringLiteral("Error 1000 in line 10")));
}

} // namespace
} // namespace harbex
