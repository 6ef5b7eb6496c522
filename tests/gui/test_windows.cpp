#include "TableCases.h"
#include "TestContext.h"

#include "gui/BusyDialog.h"
#include "gui/TrayIconForm.h"
#include "gui/MainWindowLock.h"
#include "gui/WindowSet.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;

struct EditionCase {
    const char* name;
    bool arabic;
    Language language;
    Qt::LayoutDirection direction;
    QString mainCaption;
    QString busyCaption;
};

class WindowEditions : public ::testing::TestWithParam<EditionCase> {};

// Both editions in one table: the chosen language decides every window's
// edition, its captions and its direction.
TEST_P(WindowEditions, CreateFormsMakesTheSetOfTheChosenLanguage)
{
    const EditionCase& c = GetParam();
    TestContext t;
    WindowSet windows;
    t.app.bArabic = c.arabic;
    CreateForms(t.ctx, windows);
    ASSERT_NE(windows.frmMain, nullptr);
    ASSERT_NE(windows.frmBusyDialog, nullptr);
    ASSERT_NE(windows.frmTrayIcon, nullptr);
    ASSERT_NE(windows.frmAbout, nullptr);
    EXPECT_EQ(windows.language, c.language);
    EXPECT_EQ(windows.frmMain->windowTitle(), c.mainCaption);
    EXPECT_EQ(windows.frmMain->layoutDirection(), c.direction);
    EXPECT_EQ(windows.frmAbout->layoutDirection(), c.direction);
    // Creating the set loads and shows nothing.
    EXPECT_FALSE(windows.frmMain->isVisible());
    EXPECT_FALSE(windows.frmBusyDialog->isLoaded());
    EXPECT_FALSE(windows.frmTrayIcon->isLoaded());
    EXPECT_EQ(windows.frmBusyDialog->window()->windowTitle(), c.busyCaption);
    EXPECT_EQ(windows.frmBusyDialog->window()->layoutDirection(), c.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, WindowEditions,
    ::testing::Values(EditionCase{"English", false, Language::English, Qt::LeftToRight, "Harbex",
                                  QStringLiteral("Harbex \u2013 please wait:")},
                      EditionCase{"Arabic", true, Language::Arabic, Qt::RightToLeft, "هاربكس",
                                  "هاربكس - الرجاء الانتظار:"}),
    test::CaseName());

TEST(ComboSelect, SelectsTheExactEntryAndRunsItsHandling)
{
    QComboBox box;
    box.addItems({"/", "/media/usb", "/media/USB2"});
    QSignalSpy handled(&box, &QComboBox::activated);

    EXPECT_TRUE(ComboSelect(box, "/", false)); // the first entry, already current
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(handled.count(), 1);

    EXPECT_TRUE(ComboSelect(box, "/media/usb", true));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(handled.count(), 2);

    // Another letter case is another text: nothing is selected, and only a
    // search that must find reports it.
    EXPECT_TRUE(ComboSelect(box, "/media/usb2", false));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(handled.count(), 2);
    EXPECT_FALSE(ComboSelect(box, "/media/usb2", true));
}

TEST(Ready, LocksAndUnlocksTheMainWindowUnlessTheReportIsKeptOpen)
{
    TestContext t;
    WindowSet windows;
    CreateForms(t.ctx, windows);
    MainWindowLock lock(windows);
    t.ctx.lock = &lock;
    lock.Ready(false);
    EXPECT_FALSE(windows.frmMain->isEnabled());
    lock.Ready(true);
    EXPECT_TRUE(windows.frmMain->isEnabled());

    lock.Ready(false);
    windows.frmBusyDialog->showAndRun();
    windows.frmBusyDialog->window()->findChild<QCheckBox*>(QStringLiteral("chkDontHide"))->setChecked(true);
    lock.Ready(true);
    EXPECT_FALSE(windows.frmMain->isEnabled()); // stays locked until the dialog is closed
    windows.frmBusyDialog->unload(); // its close unticks the box, then unlocks
    EXPECT_FALSE(windows.frmBusyDialog->isLoaded());
    EXPECT_TRUE(windows.frmMain->isEnabled());
}

} // namespace
} // namespace harbex
