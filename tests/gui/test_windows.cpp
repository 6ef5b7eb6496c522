#include "TableCases.h"
#include "TestContext.h"

#include "gui/AboutBox.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLock.h"
#include "gui/ProgressDialog.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;

struct EditionCase {
    const char* name;
    Language language;
    Qt::LayoutDirection direction;
    QString mainCaption;
    QString busyCaption;
};

class WindowEditions : public ::testing::TestWithParam<EditionCase> {};

// Both editions in one table: the chosen language decides every window's
// edition, its captions and its direction.
TEST_P(WindowEditions, CreateMakesTheSetOfTheChosenLanguage)
{
    const EditionCase& c = GetParam();
    TestContext t;
    WindowSet windows(t.cancel);
    windows.create(t.ctx, c.language);
    ASSERT_NE(windows.mainWindow, nullptr);
    ASSERT_NE(windows.progressDialog, nullptr);
    ASSERT_NE(windows.trayIcon, nullptr);
    ASSERT_NE(windows.aboutBox, nullptr);
    EXPECT_EQ(windows.language, c.language);
    EXPECT_EQ(windows.mainWindow->windowTitle(), c.mainCaption);
    EXPECT_EQ(windows.mainWindow->layoutDirection(), c.direction);
    EXPECT_EQ(windows.aboutBox->layoutDirection(), c.direction);
    // Creating the set loads and shows nothing.
    EXPECT_FALSE(windows.mainWindow->isVisible());
    EXPECT_FALSE(windows.progressDialog->isLoaded());
    EXPECT_FALSE(windows.trayIcon->isLoaded());
    EXPECT_EQ(windows.progressDialog->window()->windowTitle(), c.busyCaption);
    EXPECT_EQ(windows.progressDialog->window()->layoutDirection(), c.direction);
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowEditions,
                         ::testing::Values(EditionCase{"English", Language::English, Qt::LeftToRight, "Harbex",
                                                       QStringLiteral("Harbex \u2013 please wait:")},
                                           EditionCase{"Arabic", Language::Arabic, Qt::RightToLeft, "هاربكس",
                                                       "هاربكس - الرجاء الانتظار:"}),
                         test::CaseName());

TEST(SelectComboText, SelectsTheExactEntryAndRunsItsHandling)
{
    QComboBox box;
    box.addItems({"/", "/media/usb", "/media/USB2"});
    QSignalSpy handled(&box, &QComboBox::activated);

    EXPECT_TRUE(selectComboText(box, "/", false)); // the first entry, already current
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(handled.count(), 1);

    EXPECT_TRUE(selectComboText(box, "/media/usb", true));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(handled.count(), 2);

    // Another letter case is another text: nothing is selected, and only a
    // search that must find reports it.
    EXPECT_TRUE(selectComboText(box, "/media/usb2", false));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(handled.count(), 2);
    EXPECT_FALSE(selectComboText(box, "/media/usb2", true));
}

TEST(MainWindowLock, LocksAndUnlocksTheMainWindowUnlessTheReportIsKeptOpen)
{
    TestContext t;
    WindowSet windows(t.cancel);
    windows.create(t.ctx, Language::English);
    MainWindowLock lock(windows);
    t.ctx.lock = &lock;
    lock.setBusy(true);
    EXPECT_FALSE(windows.mainWindow->isEnabled());
    lock.setBusy(false);
    EXPECT_TRUE(windows.mainWindow->isEnabled());

    lock.setBusy(true);
    windows.progressDialog->showAndRun();
    windows.progressDialog->window()->findChild<QCheckBox*>(QStringLiteral("keepReportBox"))->setChecked(true);
    lock.setBusy(false);
    EXPECT_FALSE(windows.mainWindow->isEnabled()); // stays locked until the dialog is closed
    windows.progressDialog->unload();              // its close unticks the box, then unlocks
    EXPECT_FALSE(windows.progressDialog->isLoaded());
    EXPECT_TRUE(windows.mainWindow->isEnabled());
}

} // namespace
} // namespace harbex
