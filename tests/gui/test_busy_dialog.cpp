#include "gui/BusyDialog.h"
#include "gui/MBusyDialog.h"
#include "gui/TrayIconForm.h"
#include "gui/WindowSet.h"
#include "core/util/PathBytes.h"

#include "TableCases.h"
#include "TestContext.h"
#include "WindowHarness.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace harbex {
namespace {

using test::TestContext;

// One run's progress display, with the controls of the busy dialog at hand.
struct Harness : test::WindowHarness {
    using WindowHarness::WindowHarness;

    BusyDialogForm& form() { return *windows.frmBusyDialog; }
    TrayIconForm& tray() { return *windows.frmTrayIcon; }
    QDialog* dialog() { return form().window(); }
    template <class T>
    T* control(const char* name)
    {
        return dialog()->findChild<T*>(QString::fromLatin1(name));
    }
    QStringList reportLines()
    {
        QString text = form().reportText();
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // A job line that brings the dialog up, as the engine sends it.
    void backing(const QString& path) { report->Msg(QStringLiteral("Backing:"), path, QString(), false, false, true); }

};

using test::CaseName;

// Notes whether the event loop got a turn: a zero timer fires only when
// events are processed, so a call that does not pause leaves it unfired.
struct TurnProbe {
    TurnProbe() { QTimer::singleShot(0, &guard, [this] { fired = true; }); }
    QObject guard;
    bool fired = false;
};

// --- The two editions ------------------------------------------------------

struct EditionCase {
    const char* name;
    Language language;
    QString caption;
    Qt::LayoutDirection direction;
    QString dontHide;
    QRect dontHideRect;
    QRect barRect;
    QString close;
};

class BusyEdition : public ::testing::TestWithParam<EditionCase> {};

TEST_P(BusyEdition, LoadsHiddenWithTheTextsAndPlacesOfItsEdition)
{
    const EditionCase& c = GetParam();
    Harness h(c.language);
    EXPECT_FALSE(h.form().isLoaded());

    QDialog* w = h.dialog();
    EXPECT_TRUE(h.form().isLoaded());
    EXPECT_FALSE(h.form().isVisible());
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(w->layoutDirection(), c.direction);
    EXPECT_EQ(w->size(), QSize(twips(6855), twips(3300)));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* chk = h.control<QCheckBox>("chkDontHide");
    ASSERT_NE(chk, nullptr);
    EXPECT_EQ(chk->text(), c.dontHide);
    EXPECT_EQ(chk->geometry(), c.dontHideRect);
    EXPECT_FALSE(chk->isChecked());
    auto* bar = h.control<QProgressBar>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), c.barRect);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    auto* close = h.control<QPushButton>("cmdCancel");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), c.close);
    auto* txt = h.control<QPlainTextEdit>("txtReport");
    ASSERT_NE(txt, nullptr);
    EXPECT_TRUE(txt->isReadOnly());
    for (const char* name : {"lblTitle", "lblMsg", "lblSubMsg"})
        EXPECT_NE(h.control<QLabel>(name), nullptr) << name;
    auto* timer = h.control<QTimer>("tmrBusy");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isActive()); // running as soon as the window is loaded
}

INSTANTIATE_TEST_SUITE_P(
    Editions, BusyEdition,
    ::testing::Values(
        EditionCase{"English", Language::English, QStringLiteral("Harbex \u2013 please wait:"), Qt::LeftToRight,
                    QStringLiteral("Don't close report when finished"), twipsRect(120, 2160, 3375, 315),
                    twipsRect(1860, 2520, 3135, 255), QStringLiteral("Close")},
        EditionCase{"Arabic", Language::Arabic, QStringLiteral("هاربكس - الرجاء الانتظار:"), Qt::RightToLeft,
                    QStringLiteral("إبقاء التقرير معروضاً عند الانتهاء"), twipsRect(4080, 2160, 2655, 315),
                    twipsRect(1620, 2520, 3615, 255), QStringLiteral("إغلاق")}),
    CaseName());

// --- BusyHide on a dialog that is not on screen -----------------------------

struct HiddenCase {
    const char* name;
    bool unattended;
    bool minimized;
    bool reportFirst; // a job line arrived before BusyHide
};

class BusyHideHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(BusyHideHidden, DoesNothing)
{
    const HiddenCase& c = GetParam();
    Harness h(Language::English, c.unattended);
    h.t.app.bBusyMinimized = c.minimized;
    if (c.reportFirst)
        h.report->Report(QStringLiteral("Copied /data/a.txt"), false);
    const bool loadedBefore = h.form().isLoaded();

    h.report->BusyHide(false);

    EXPECT_EQ(h.form().isLoaded(), loadedBefore);
    EXPECT_FALSE(h.form().isVisible());
    EXPECT_FALSE(h.t.app.bCancel);
    EXPECT_TRUE(h.t.lock.calls.isEmpty());
    if (loadedBefore) {
        EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("Copied /data/a.txt")});
        EXPECT_NE(h.control<QProgressBar>("ProgressBar1")->value(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyHideHidden,
                         ::testing::Values(HiddenCase{"NeverShown", false, false, false},
                                           HiddenCase{"Unattended", true, false, true},
                                           HiddenCase{"Minimized", false, true, true}),
                         CaseName());

// --- "Don't close report when finished" -------------------------------------

struct PauseCase {
    const char* name;
    bool ticked;
    bool bWait;
    bool bUnload;
    bool paused;
    bool closed;
};

class MsgFlags : public ::testing::TestWithParam<PauseCase> {};

TEST_P(MsgFlags, PauseAndCloseUnlessTheReportIsKept)
{
    const PauseCase& c = GetParam();
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("chkDontHide")->setChecked(c.ticked);

    TurnProbe probe;
    h.report->Msg(QStringLiteral("Backing:"), QStringLiteral("/data/b.txt"), QString(), c.bWait, c.bUnload, true);

    EXPECT_EQ(probe.fired, c.paused);
    EXPECT_EQ(h.form().isLoaded(), !c.closed);
    EXPECT_EQ(h.t.app.bCancel, c.closed);
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgFlags,
                         ::testing::Values(PauseCase{"UnloadCloses", false, false, true, false, true},
                                           PauseCase{"WaitPauses", false, true, false, true, false},
                                           PauseCase{"TickedKeepsItOpen", true, true, true, false, false}),
                         CaseName());

TEST(BusyHide, WithTheReportKeptLeavesItOpenAndFinished)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("chkDontHide")->setChecked(true);

    h.report->BusyHide(false);

    ASSERT_TRUE(h.form().isVisible());
    EXPECT_EQ(h.control<QLabel>("lblTitle")->text(), QStringLiteral("Done"));
    EXPECT_EQ(h.control<QProgressBar>("ProgressBar1")->value(), 100);
    EXPECT_FALSE(h.control<QTimer>("tmrBusy")->isActive());
    EXPECT_EQ(h.reportLines().last(), QStringLiteral("Done:  - "));
    EXPECT_FALSE(h.t.app.bCancel);

    // The next job's line brings the timer back.
    h.report->Report(QStringLiteral("next"), false);
    EXPECT_TRUE(h.control<QTimer>("tmrBusy")->isActive());
}

TEST(BusyShow, FirstLineShowsTheDialogCentredOnTheScreen)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));

    ASSERT_TRUE(h.form().isVisible());
    const QPoint centre = h.dialog()->frameGeometry().center();
    const QPoint screenCentre = h.dialog()->screen()->availableGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_TRUE(h.control<QTimer>("tmrBusy")->isActive());
    EXPECT_EQ(h.control<QLabel>("lblTitle")->text(), QStringLiteral("Backing:"));
    EXPECT_EQ(h.control<QLabel>("lblMsg")->text(), QStringLiteral("/data/a.txt"));
}

TEST(BusyHide, PausesThenClosesAVisibleDialog)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));

    TurnProbe probe;
    h.report->BusyHide(true);

    EXPECT_TRUE(probe.fired);
    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.t.app.bCancel);
    EXPECT_EQ(h.t.lock.calls, QList<bool>{true});
}

// --- The timer --------------------------------------------------------------

class EndMessage : public ::testing::TestWithParam<const char*> {};

TEST_P(EndMessage, ClosesAtTheNextTickWithAllEffectsOfAClose)
{
    Harness h;
    h.windows.mainWidget()->hide();
    h.report->Msg(QStringLiteral("x"), QString::fromLatin1(GetParam()), QString(), false, false, true);
    EXPECT_TRUE(h.form().isVisible());

    h.form().tmrBusy_Timer();

    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.t.app.bCancel);
    EXPECT_EQ(h.t.lock.calls, QList<bool>{true});
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(AnyCase, EndMessage, ::testing::Values("End", "eNd", "END", "end"));

TEST(BusyTimer, CyclesTheBarInStepsOfTenAndLeavesOtherMessagesOpen)
{
    Harness h;
    h.report->Msg(QStringLiteral("x"), QStringLiteral("Ending"), QString(), false, false, true);
    auto* bar = h.control<QProgressBar>("ProgressBar1");

    QList<int> values;
    for (int i = 0; i < 11; ++i) {
        h.form().tmrBusy_Timer();
        values.append(bar->value());
    }

    EXPECT_EQ(values, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 10}));
    EXPECT_TRUE(h.form().isVisible());
}

// --- The report -------------------------------------------------------------

TEST(BusyReport, AppendsWhileTheBoxIsHiddenAndShowsTheLinesLater)
{
    Harness h;
    h.report->Msg(QStringLiteral("Restoring: "), QStringLiteral("/data/a.txt"), QString(), false, false, false);
    auto* txt = h.control<QPlainTextEdit>("txtReport");
    EXPECT_TRUE(txt->isHidden());

    h.report->Report(QStringLiteral("first"), false);
    h.report->Report(QStringLiteral("second\r\nthird"), false);
    h.backing(QStringLiteral("/data/b.txt"));
    h.form().tmrBusy_Timer(); // the batch reaches the box on the timer

    EXPECT_TRUE(txt->isVisible());
    EXPECT_EQ(txt->toPlainText(),
              QStringLiteral("Restoring: : /data/a.txt - \nfirst\nsecond\nthird\nBacking:: /data/b.txt - \n"));
}

TEST(BusyReport, ReloadAfterAnUnloadGivesAFreshWindow)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("chkDontHide")->setChecked(true);
    h.form().tmrBusy_Timer();
    h.report->Report(QStringLiteral("pending"), false);

    h.form().unload();
    EXPECT_FALSE(h.form().isLoaded());

    EXPECT_TRUE(h.reportLines().isEmpty());
    EXPECT_TRUE(h.control<QPlainTextEdit>("txtReport")->toPlainText().isEmpty());
    EXPECT_FALSE(h.control<QCheckBox>("chkDontHide")->isChecked());
    EXPECT_EQ(h.control<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_FALSE(h.form().isVisible());

    h.backing(QStringLiteral("/data/b.txt"));
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("Backing:: /data/b.txt - ")});
}

// --- Closing ----------------------------------------------------------------

// Records, at the moment Ready is called, whether the dialog still holds the
// tick: the main window can be enabled only once the tick is gone.
struct ProbeLock : WindowLock {
    BusyDialogForm* form = nullptr;
    QList<bool> tickedAtReady;
    void Ready(bool) override { tickedAtReady.append(form->dontHideTicked()); }
};

struct CloseCase {
    const char* name;
    std::function<void(QDialog*)> close;
};

class CloseWays : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseWays, CancelTheJobAndGiveTheMainWindowBack)
{
    Harness h;
    ProbeLock lock;
    lock.form = &h.form();
    h.t.ctx.lock = &lock;
    h.windows.mainWidget()->hide();
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("chkDontHide")->setChecked(true);

    GetParam().close(h.dialog());

    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.t.app.bCancel);
    EXPECT_EQ(lock.tickedAtReady, QList<bool>{false});
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_EQ(h.unloadAllCalls, 0);

    // The job's next line loads a fresh dialog and shows it again.
    h.report->Report(QStringLiteral("next"), false);
    EXPECT_TRUE(h.form().isVisible());
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("next")});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWays,
    ::testing::Values(CloseCase{"CloseBox", [](QDialog* w) { w->close(); }},
                      CloseCase{"Escape", [](QDialog* w) { w->reject(); }},
                      CloseCase{"CloseButton",
                                [](QDialog* w) {
                                    w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                                }}),
    CaseName());

struct CloseStateCase {
    const char* name;
    bool unattended;
    bool minimized;
    bool mainShown;
    bool trayAfter;
};

class CloseState : public ::testing::TestWithParam<CloseStateCase> {};

TEST_P(CloseState, ShowsTheMainWindowOnlyInAnInteractiveRunThatIsNotMinimized)
{
    const CloseStateCase& c = GetParam();
    Harness h(Language::English, c.unattended);
    h.t.app.bBusyMinimized = c.minimized;
    h.report->Report(QStringLiteral("line"), false); // loads the dialog (hidden when not interactive)
    h.windows.mainWidget()->hide();

    h.form().unload();

    EXPECT_TRUE(h.t.app.bCancel);
    EXPECT_EQ(h.windows.mainWidget()->isVisible(), c.mainShown);
    // A minimized dialog takes the icon down with it; the icon of an
    // unattended run stays up until the program ends.
    EXPECT_EQ(h.tray().isLoaded(), c.trayAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseState,
                         ::testing::Values(CloseStateCase{"Interactive", false, false, true, false},
                                           CloseStateCase{"Unattended", true, false, false, true},
                                           CloseStateCase{"Minimized", false, true, false, false}),
                         CaseName());

// --- Minimizing -------------------------------------------------------------

TEST(BusyMinimize, HidesEveryWindowAndHandsOverToTheTray)
{
    Harness h;
    h.windows.mainWidget()->show();
    h.backing(QStringLiteral("/data/a.txt"));

    // What the window manager does when the user minimizes the window.
    h.dialog()->setWindowState(h.dialog()->windowState() | Qt::WindowMinimized);

    EXPECT_TRUE(h.t.app.bBusyMinimized);
    EXPECT_TRUE(h.tray().isLoaded());
    EXPECT_FALSE(h.windows.mainWidget()->isVisible());
    EXPECT_FALSE(h.form().isVisible());

    // From now on the report only keeps the tray form loaded.
    h.backing(QStringLiteral("/data/b.txt"));
    h.report->SendView();
    EXPECT_FALSE(h.form().isVisible());
    EXPECT_TRUE(h.tray().isLoaded());
    h.report->BusyHide(true); // hidden: nothing to end
    EXPECT_TRUE(h.form().isLoaded());
    EXPECT_EQ(h.reportLines().size(), 2);

    // "Maximize" brings both windows back and takes the icon down.
    h.tray().MaximizeApp();
    EXPECT_FALSE(h.t.app.bBusyMinimized);
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_TRUE(h.form().isVisible());
    EXPECT_FALSE(h.dialog()->isMinimized());
    EXPECT_FALSE(h.tray().isLoaded());
}

// --- Wait -------------------------------------------------------------------

TEST(BusyWait, HandlesEventsThatArriveAndLastsMoreThanTheSeconds)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    bool arrived = false;
    QObject guard;
    QTimer::singleShot(100, &guard, [&] {
        arrived = true;
        h.control<QPushButton>("cmdCancel")->click();
    });

    QElapsedTimer clock;
    clock.start();
    h.report->Wait(1);

    EXPECT_GT(clock.elapsed(), 1000);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(h.form().isLoaded()); // the click on "Close" was handled during the pause
    EXPECT_TRUE(h.t.app.bCancel);
}

// --- Without a display ------------------------------------------------------

struct PrintCase {
    const char* name;
    bool headless;
    std::string expected;
};

class BusyPrint : public ::testing::TestWithParam<PrintCase> {};

TEST_P(BusyPrint, ReportLinesGoToStandardOutputAsTheirBytes)
{
    const PrintCase& c = GetParam();
    Harness h(Language::English, true);
    h.t.ctx.headless = c.headless;

    ::testing::internal::CaptureStdout();
    h.report->Report(QStringLiteral("/data/\u00fc.txt"), false);
    h.report->Report(pathFromBytes(QByteArray("/data/\xff.bin")), false);
    h.report->Msg(QStringLiteral("Backing:"), QStringLiteral("/data/x"), QString(), false, false, true);
    h.report->BusyHide(false); // hidden: ends nothing, but hands the lines on
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyPrint,
    ::testing::Values(PrintCase{"Headless", true, "/data/\xc3\xbc.txt\n/data/\xff.bin\nBacking:: /data/x - \n"},
                      PrintCase{"WithDisplay", false, ""}),
    CaseName());

} // namespace
} // namespace harbex
