/*
 * Checks the tray icon of a run: its menu, its animation, its clicks and the windows it hides and
 * brings back. Apart from the test of the pictures themselves, each test builds a TrayHarness,
 * drives the tray directly and reads the result from the tray, the window set or the harness's
 * count of program ends. Frames are advanced by calling advanceFrame(), so nothing waits for the
 * one-second timer. The tray's own state can be read without a system icon, so checks on that icon
 * are made only where one exists.
 */
#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/TrayFrames.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include "TableCases.h"
#include "TestContext.h"
#include "WindowHarness.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace harbex {
namespace {

using test::TestContext;

using test::CaseName;

// One run's windows, with the tray form's menu at hand.
struct TrayHarness : test::WindowHarness {
    using WindowHarness::WindowHarness;

    // The window set owns the icon; this only hands out a reference, so it must not be kept beyond
    // the harness.
    TrayIcon& tray() { return *windows.trayIcon(); }
    // Looks actions up by object name, which stays the same in each language. The result is null
    // when the menu has no such action.
    QAction* action(const char* name) { return tray().menu()->findChild<QAction*>(QString::fromLatin1(name)); }
    // Hidden actions are skipped, so an item counts as not offered whether it is hidden or was
    // never added. The order is the menu's own, and the cases compare it too.
    QStringList shownItems()
    {
        QStringList items;
        for (QAction* a : tray().menu()->actions()) {
            if (a->isVisible())
                items.append(a->text());
        }
        return items;
    }
};

// --- The menu ---------------------------------------------------------------

struct MenuCase {
    const char* name;
    Language language;
    bool unattended;
    // The visible texts from top to bottom; an unattended case lacks the cancel item.
    QStringList items;
};

class TrayMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(TrayMenu, OffersCancelOnlyInAnInteractiveRun)
{
    const MenuCase& c = GetParam();
    TrayHarness h(c.language, c.unattended);

    h.tray().show();

    EXPECT_EQ(h.shownItems(), c.items);
    // The default action is compared by object, so the check does not depend on the language.
    EXPECT_EQ(h.tray().menu()->defaultAction(), h.action("maximizeAction"));
    EXPECT_EQ(h.tray().menu()->title(), QStringLiteral("prop1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrayMenu,
    ::testing::Values(
        MenuCase{"EnglishInteractive",
                 Language::English,
                 false,
                 {QStringLiteral("Maximize"), QStringLiteral("Cancel"), QStringLiteral("Exit")}},
        MenuCase{"EnglishUnattended", Language::English, true, {QStringLiteral("Maximize"), QStringLiteral("Exit")}},
        MenuCase{"ArabicInteractive",
                 Language::Arabic,
                 false,
                 {QStringLiteral("تكبير"), QStringLiteral("إلغاء"), QStringLiteral("خروج")}},
        MenuCase{"ArabicUnattended", Language::Arabic, true, {QStringLiteral("تكبير"), QStringLiteral("خروج")}}),
    CaseName());

TEST(TrayMenu, ExitEndsTheProgram)
{
    TrayHarness h(Language::English, true);
    h.tray().show();

    h.action("exitAction")->trigger();

    EXPECT_EQ(h.closeAllCalls, 1);
}

TEST(TrayMenu, CancelStopsTheJobAndKeepsTheIcon)
{
    TrayHarness h;
    // Puts the run in the minimized state first, so the test can see that cancelling leaves it
    // alone.
    h.windows.setProgressMinimized(true);
    h.tray().show();

    h.action("cancelAction")->trigger();

    // The cause is checked as well as the request, so a cancel that came from elsewhere would not
    // pass.
    EXPECT_TRUE(h.jobs.cancel().isRequestedBy(CancelRequest::Cause::TrayCancel));
    // Cancelling only asks the job to stop: the icon, its animation and the minimized state stay,
    // and the program does not end.
    EXPECT_TRUE(h.tray().isVisible());
    EXPECT_TRUE(h.tray().isAnimated());
    EXPECT_TRUE(h.windows.progressMinimized());
    EXPECT_EQ(h.closeAllCalls, 0);
}

// --- Loading ----------------------------------------------------------------

struct TipCase {
    const char* name;
    Language language;
    QString tip;
};

class TrayTip : public ::testing::TestWithParam<TipCase> {};

TEST_P(TrayTip, ShowStartsTheAnimationWithTheTooltipOfItsEdition)
{
    TrayHarness h(GetParam().language);
    EXPECT_FALSE(h.tray().isVisible());

    h.tray().show();

    EXPECT_TRUE(h.tray().isVisible());
    EXPECT_TRUE(h.tray().isAnimated());
    EXPECT_EQ(h.tray().toolTip(), GetParam().tip);
    // show() puts up picture 0 itself and leaves the next frame at 1; the animation test below
    // shows what follows from that.
    EXPECT_EQ(h.tray().nextFrame(), 1);
    EXPECT_EQ(h.tray().shownPicture(), 0);
    EXPECT_TRUE(h.tray().timer()->isActive());
    EXPECT_EQ(h.tray().timer()->interval(), 1000);
    // The pointer can be null, and then only the tray's own state is checked.
    if (QSystemTrayIcon* icon = h.tray().trayIcon()) {
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->toolTip(), GetParam().tip);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, TrayTip,
                         ::testing::Values(TipCase{"English", Language::English,
                                                   QStringLiteral("Please Wait Harbex In Use")},
                                           TipCase{"Arabic", Language::Arabic,
                                                   QStringLiteral("الرجاء الانتظار بينما تتم عملية النسخ الاحنياطي")}),
                         CaseName());

TEST(TrayLoad, HidesEveryWindowOnceAndShowingAgainChangesNothing)
{
    TrayHarness h;
    h.windows.mainWidget()->show();
    h.report->show({QStringLiteral("Backing:"), QStringLiteral("/data/a.txt"), QString(), true});
    ASSERT_TRUE(h.windows.progressDialog()->isVisible());

    h.tray().show();
    EXPECT_FALSE(h.windows.mainWidget()->isVisible());
    EXPECT_FALSE(h.windows.progressDialog()->isVisible());
    EXPECT_TRUE(h.windows.progressDialog()->isInUse()); // the report goes on in the hidden dialog

    h.tray().advanceFrame();
    h.tray().advanceFrame();
    // Shown again by hand, so that a second show() of the tray would be caught if it hid the
    // windows once more.
    h.windows.mainWidget()->show();
    h.tray().show();
    // Starts at 1 and two advances make 3; a restart would have put it back to 1.
    EXPECT_EQ(h.tray().nextFrame(), 3); // not started over
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
}

TEST(TrayLoad, MaximizeDoesNotShowABusyDialogWithoutAReport)
{
    TrayHarness h(Language::English, true);
    h.tray().show();
    h.tray().restoreWindows();
    EXPECT_FALSE(h.windows.progressDialog()->isVisible());
}

// --- The animation ----------------------------------------------------------

TEST(TrayAnimation, ShowsTheFirstPictureTwiceThenTurnsOnePerTick)
{
    TrayHarness h;
    h.tray().show();

    // The picture put up by show() is noted before the first tick, so six ticks give seven
    // entries.
    QList<int> shown{h.tray().shownPicture()};
    for (int i = 0; i < 6; ++i) {
        h.tray().advanceFrame();
        shown.append(h.tray().shownPicture());
    }

    // The first tick shows picture 0 again, then each tick moves on by one, and after picture 3 it
    // starts over at 0.
    EXPECT_EQ(shown, (QList<int>{0, 0, 1, 2, 3, 0, 1}));
}

TEST(TrayAnimation, StopsWhenHidden)
{
    TrayHarness h;
    h.tray().show();
    h.tray().advanceFrame();
    h.tray().advanceFrame();
    h.tray().hide();

    // Stands for a tick that arrives after hiding: it must change nothing. The picture stays at 1,
    // where the two ticks before hide() had left it.
    h.tray().advanceFrame();

    EXPECT_FALSE(h.tray().isAnimated());
    EXPECT_FALSE(h.tray().timer()->isActive());
    EXPECT_EQ(h.tray().shownPicture(), 1);
    if (QSystemTrayIcon* icon = h.tray().trayIcon()) {
        EXPECT_FALSE(icon->isVisible());
    }
}

TEST(TrayFrames, AreFourDifferentPicturesOfThirtyTwoPixels)
{
    const auto frames = trayFrames();
    QList<QImage> images;
    for (const QPixmap& frame : frames) {
        EXPECT_EQ(frame.size(), QSize(32, 32));
        const QImage image = frame.toImage();
        EXPECT_NE(image.pixelColor(16, 4).alpha(), 0); // something is drawn
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // corners stay clear
        images.append(image);
    }
    // Compares each pair once, by content, so two equal pictures fail wherever they stand in the
    // sequence.
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << i << " " << j;
    }
}

// --- Mouse on the icon ------------------------------------------------------

struct ClickCase {
    const char* name;
    QSystemTrayIcon::ActivationReason reason;
    bool maximizes;
    bool menuOpens;
};

class TrayClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TrayClick, LeftClickMaximizesContextOpensTheMenuOthersDoNothing)
{
    const ClickCase& c = GetParam();
    TrayHarness h;
    h.windows.setProgressMinimized(true);
    h.tray().show();

    // The handler is called directly with the reason, so the test needs no real icon to click on.
    h.tray().handleActivation(c.reason);

    // Maximizing does three things together: it clears the minimized state, takes the icon down
    // and shows the main window. For the other reasons all three must stay as they were.
    EXPECT_EQ(h.windows.progressMinimized(), !c.maximizes);
    EXPECT_EQ(h.tray().isVisible(), !c.maximizes);
    EXPECT_EQ(h.windows.mainWidget()->isVisible(), c.maximizes);
    EXPECT_EQ(h.tray().menu()->isVisible(), c.menuOpens);
    // Closes the menu the Context case opened; in the other cases it is hidden already and this
    // does nothing.
    h.tray().menu()->hide();
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayClick,
                         ::testing::Values(ClickCase{"Trigger", QSystemTrayIcon::Trigger, true, false},
                                           ClickCase{"Context", QSystemTrayIcon::Context, false, true},
                                           ClickCase{"DoubleClick", QSystemTrayIcon::DoubleClick, false, false},
                                           ClickCase{"MiddleClick", QSystemTrayIcon::MiddleClick, false, false}),
                         CaseName());

// --- Maximize and hide ------------------------------------------------------

struct RunCase {
    const char* name;
    bool unattended;
    bool stays; // the icon stays after restoreWindows
};

class TrayRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(TrayRun, restoreWindowsShowsTheWindowsButNeverAnUnattendedMainWindow)
{
    const RunCase& c = GetParam();
    TrayHarness h(Language::English, c.unattended);
    // Only the interactive run starts minimized; afterwards the flag must be off in both.
    h.windows.setProgressMinimized(!c.unattended);
    h.report->appendLine(QStringLiteral("line")); // a report in the busy dialog, hidden
    h.tray().show();

    h.tray().restoreWindows();

    EXPECT_FALSE(h.windows.progressMinimized());
    // An unattended run has no list open: its main window never shows.
    EXPECT_EQ(h.windows.mainWidget()->isVisible(), !c.unattended);
    // The main window comes back maximized, while the progress dialog beside it keeps its normal
    // size.
    EXPECT_EQ(h.windows.mainWidget()->isMaximized(), !c.unattended);
    EXPECT_TRUE(h.windows.progressDialog()->isVisible());
    EXPECT_FALSE(h.windows.progressDialog()->isMaximized());
    EXPECT_FALSE(h.windows.progressDialog()->isMinimized());
    EXPECT_EQ(h.tray().isVisible(), c.stays);
    EXPECT_EQ(h.closeAllCalls, 0);
}

// Only "Exit" ends the program: taking the icon down does not.
TEST_P(TrayRun, HidingNeverEndsTheProgram)
{
    const RunCase& c = GetParam();
    TrayHarness h(Language::English, c.unattended);
    h.tray().show();

    h.tray().hide();

    EXPECT_FALSE(h.tray().isVisible());
    EXPECT_FALSE(h.tray().isAnimated());
    h.tray().hide(); // not shown: nothing more
    EXPECT_EQ(h.closeAllCalls, 0);
}

// The icon stays only for the unattended run, whose main window does not come back.
INSTANTIATE_TEST_SUITE_P(Runs, TrayRun,
                         ::testing::Values(RunCase{"Interactive", false, false}, RunCase{"Unattended", true, true}),
                         CaseName());

} // namespace
} // namespace harbex
