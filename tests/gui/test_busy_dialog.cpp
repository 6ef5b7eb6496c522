#include "core/util/PathBytes.h"
#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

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

    ProgressDialog& form() { return *windows.progressDialog(); }
    TrayIcon& tray() { return *windows.trayIcon(); }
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
    void backing(const QString& path) { report->show({QStringLiteral("Backing:"), path, QString(), true}); }
    bool cancelled() const { return t.cancel.isRequested(); }
};

using test::CaseName;

// Notes whether the event loop got a turn: a zero timer fires only when
// events are processed, so a call that does not pause leaves it unfired.
struct TurnProbe {
    TurnProbe()
    {
        QTimer::singleShot(0, &guard, [this] { fired = true; });
    }
    QObject guard;
    bool fired = false;
};

// --- The two editions ------------------------------------------------------

struct EditionCase {
    const char* name;
    Language language;
    QString caption;
    Qt::LayoutDirection direction;
    QString keepReport;
    QString close;
};

class BusyEdition : public ::testing::TestWithParam<EditionCase> {};

TEST_P(BusyEdition, LoadsHiddenWithTheTextsAndArrangementOfItsEdition)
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

    auto* keep = h.control<QCheckBox>("keepReportBox");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), c.keepReport);
    EXPECT_FALSE(keep->isChecked());
    auto* bar = h.control<QProgressBar>("progressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    auto* close = h.control<QPushButton>("closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), c.close);
    auto* report = h.control<QPlainTextEdit>("reportBox");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isReadOnly());
    for (const char* name : {"titleLabel", "messageLabel", "detailLabel"})
        EXPECT_NE(h.control<QLabel>(name), nullptr) << name;
    auto* timer = h.control<QTimer>("tickTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isActive()); // running as soon as the window is loaded

    // Top to bottom: the lines, the report, the tick, the bar, the button;
    // the tick starts where the edition reads from, the bar and the button
    // are centred.
    w->show();
    const int middle = w->width() / 2;
    EXPECT_LT(h.control<QLabel>("detailLabel")->geometry().bottom(), report->geometry().top());
    EXPECT_LT(report->geometry().bottom(), keep->geometry().top());
    EXPECT_LT(keep->geometry().bottom(), bar->geometry().top());
    EXPECT_LT(bar->geometry().bottom(), close->geometry().top());
    EXPECT_LE(close->geometry().bottom(), w->height());
    if (c.direction == Qt::LeftToRight)
        EXPECT_LT(keep->geometry().left(), middle / 4);
    else
        EXPECT_GT(keep->geometry().right(), w->width() - middle / 4);
    EXPECT_LE(std::abs(bar->geometry().center().x() - middle), 2);
    EXPECT_LE(std::abs(close->geometry().center().x() - middle), 2);
    EXPECT_LE(report->geometry().right(), w->width());
    w->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Editions, BusyEdition,
    ::testing::Values(EditionCase{"English", Language::English, QStringLiteral("Harbex \u2013 please wait:"),
                                  Qt::LeftToRight, QStringLiteral("Don't close report when finished"),
                                  QStringLiteral("Close")},
                      EditionCase{"Arabic", Language::Arabic, QStringLiteral("هاربكس - الرجاء الانتظار:"),
                                  Qt::RightToLeft, QStringLiteral("إبقاء التقرير معروضاً عند الانتهاء"),
                                  QStringLiteral("إغلاق")}),
    CaseName());

// --- Finishing a dialog that is not on screen -----------------------------

struct HiddenCase {
    const char* name;
    bool unattended;
    bool minimized;
    bool reportFirst; // a job line arrived before BusyHide
};

class FinishHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(FinishHidden, DoesNothing)
{
    const HiddenCase& c = GetParam();
    Harness h(Language::English, c.unattended);
    h.windows.setProgressMinimized(c.minimized);
    if (c.reportFirst)
        h.report->appendLine(QStringLiteral("Copied /data/a.txt"));
    const bool loadedBefore = h.form().isLoaded();

    h.report->finish(false);

    EXPECT_EQ(h.form().isLoaded(), loadedBefore);
    EXPECT_FALSE(h.form().isVisible());
    EXPECT_FALSE(h.cancelled());
    EXPECT_TRUE(h.t.lock.calls.isEmpty());
    if (loadedBefore) {
        EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("Copied /data/a.txt")});
        EXPECT_NE(h.control<QProgressBar>("progressBar")->value(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishHidden,
                         ::testing::Values(HiddenCase{"NeverShown", false, false, false},
                                           HiddenCase{"Unattended", true, false, true},
                                           HiddenCase{"Minimized", false, true, true}),
                         CaseName());

// --- "Don't close report when finished" -------------------------------------

TEST(BusyShow, NeverPausesOrClosesWhateverTheTick)
{
    for (const bool ticked : {false, true}) {
        Harness h;
        h.backing(QStringLiteral("/data/a.txt"));
        h.control<QCheckBox>("keepReportBox")->setChecked(ticked);

        TurnProbe probe;
        h.backing(QStringLiteral("/data/b.txt"));

        EXPECT_FALSE(probe.fired) << ticked;
        EXPECT_TRUE(h.form().isVisible()) << ticked;
        EXPECT_FALSE(h.cancelled()) << ticked;
    }
}

TEST(BusyFinish, WithTheReportKeptLeavesItOpenAndFinished)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(true);

    h.report->finish(false);

    ASSERT_TRUE(h.form().isVisible());
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(), QStringLiteral("Done"));
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->value(), 100);
    EXPECT_FALSE(h.control<QTimer>("tickTimer")->isActive());
    EXPECT_EQ(h.reportLines().last(), QStringLiteral("Done:  - "));
    EXPECT_FALSE(h.cancelled());

    // The next job's line brings the timer back.
    h.report->appendLine(QStringLiteral("next"));
    EXPECT_TRUE(h.control<QTimer>("tickTimer")->isActive());
}

TEST(BusyShow, FirstLineShowsTheDialogCentredOnTheScreen)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));

    ASSERT_TRUE(h.form().isVisible());
    const QPoint centre = h.dialog()->frameGeometry().center();
    const QPoint screenCentre = h.dialog()->screen()->availableGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_TRUE(h.control<QTimer>("tickTimer")->isActive());
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(), QStringLiteral("Backing:"));
    EXPECT_EQ(h.control<QLabel>("messageLabel")->text(), QStringLiteral("/data/a.txt"));
}

TEST(BusyFinish, PausesThenClosesAVisibleDialog)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));

    TurnProbe probe;
    h.report->finish(true);

    EXPECT_TRUE(probe.fired);
    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.cancelled());
    EXPECT_EQ(h.t.lock.calls, QList<bool>{false});
}

// --- The timer --------------------------------------------------------------

class EndMessage : public ::testing::TestWithParam<const char*> {};

TEST_P(EndMessage, ClosesAtTheNextTickWithAllEffectsOfAClose)
{
    Harness h;
    h.windows.mainWidget()->hide();
    h.report->show({QStringLiteral("x"), QString::fromLatin1(GetParam()), QString(), true});
    EXPECT_TRUE(h.form().isVisible());

    h.form().tick();

    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.cancelled());
    EXPECT_EQ(h.t.lock.calls, QList<bool>{false});
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(AnyCase, EndMessage, ::testing::Values("End", "eNd", "END", "end"));

TEST(BusyTimer, CyclesTheBarInStepsOfTenAndLeavesOtherMessagesOpen)
{
    Harness h;
    h.report->show({QStringLiteral("x"), QStringLiteral("Ending"), QString(), true});
    auto* bar = h.control<QProgressBar>("progressBar");

    QList<int> values;
    for (int i = 0; i < 11; ++i) {
        h.form().tick();
        values.append(bar->value());
    }

    EXPECT_EQ(values, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 10}));
    EXPECT_TRUE(h.form().isVisible());
}

// --- The report -------------------------------------------------------------

TEST(BusyReport, AppendsWhileTheBoxIsHiddenAndShowsTheLinesLater)
{
    Harness h;
    h.report->show({QStringLiteral("Restoring: "), QStringLiteral("/data/a.txt"), QString(), false});
    auto* txt = h.control<QPlainTextEdit>("reportBox");
    EXPECT_TRUE(txt->isHidden());

    h.report->appendLine(QStringLiteral("first"));
    h.report->appendLine(QStringLiteral("second\r\nthird"));
    h.backing(QStringLiteral("/data/b.txt"));
    h.form().tick(); // the batch reaches the box on the timer

    EXPECT_TRUE(txt->isVisible());
    EXPECT_EQ(txt->toPlainText(),
              QStringLiteral("Restoring: : /data/a.txt - \nfirst\nsecond\nthird\nBacking:: /data/b.txt - \n"));
}

TEST(BusyReport, ReloadAfterAnUnloadGivesAFreshWindow)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(true);
    h.form().tick();
    h.report->appendLine(QStringLiteral("pending"));

    h.form().unload();
    EXPECT_FALSE(h.form().isLoaded());

    EXPECT_TRUE(h.reportLines().isEmpty());
    EXPECT_TRUE(h.control<QPlainTextEdit>("reportBox")->toPlainText().isEmpty());
    EXPECT_FALSE(h.control<QCheckBox>("keepReportBox")->isChecked());
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->value(), 0);
    EXPECT_FALSE(h.form().isVisible());

    h.backing(QStringLiteral("/data/b.txt"));
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("Backing:: /data/b.txt - ")});
}

// --- Closing ----------------------------------------------------------------

// Records, at the moment the main window is unlocked, whether the dialog
// still holds the tick: the main window can be enabled only once the tick is
// gone.
struct ProbeLock : WindowLock {
    ProgressDialog* form = nullptr;
    QList<bool> tickedAtUnlock;
    void setBusy(bool) override { tickedAtUnlock.append(form->keepReportTicked()); }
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
    h.control<QCheckBox>("keepReportBox")->setChecked(true);

    GetParam().close(h.dialog());

    EXPECT_FALSE(h.form().isLoaded());
    EXPECT_TRUE(h.cancelled());
    EXPECT_EQ(lock.tickedAtUnlock, QList<bool>{false});
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_EQ(h.closeAllCalls, 0);

    // The job's next line loads a fresh dialog and shows it again.
    h.report->appendLine(QStringLiteral("next"));
    EXPECT_TRUE(h.form().isVisible());
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("next")});
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWays,
                         ::testing::Values(CloseCase{"CloseBox", [](QDialog* w) { w->close(); }},
                                           CloseCase{"Escape", [](QDialog* w) { w->reject(); }},
                                           CloseCase{
                                               "CloseButton",
                                               [](QDialog* w) {
                                                   w->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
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
    h.windows.setProgressMinimized(c.minimized);
    h.report->appendLine(QStringLiteral("line")); // loads the dialog (hidden when not interactive)
    h.windows.mainWidget()->hide();

    h.form().unload();

    EXPECT_TRUE(h.cancelled());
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

    EXPECT_TRUE(h.windows.progressMinimized());
    EXPECT_TRUE(h.tray().isLoaded());
    EXPECT_FALSE(h.windows.mainWidget()->isVisible());
    EXPECT_FALSE(h.form().isVisible());

    // From now on the report only keeps the tray form loaded.
    h.backing(QStringLiteral("/data/b.txt"));
    h.report->bringIntoView();
    EXPECT_FALSE(h.form().isVisible());
    EXPECT_TRUE(h.tray().isLoaded());
    h.report->finish(true); // hidden: nothing to end
    EXPECT_TRUE(h.form().isLoaded());
    EXPECT_EQ(h.reportLines().size(), 2);

    // "Maximize" brings both windows back and takes the icon down.
    h.tray().restoreWindows();
    EXPECT_FALSE(h.windows.progressMinimized());
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_TRUE(h.form().isVisible());
    EXPECT_FALSE(h.dialog()->isMinimized());
    EXPECT_FALSE(h.tray().isLoaded());
}

// --- Pauses -----------------------------------------------------------------

TEST(BusyPause, HandlesEventsThatArriveAndLastsMoreThanTheSeconds)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    bool arrived = false;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        arrived = true;
        h.control<QPushButton>("closeButton")->click();
    });

    h.report->pause(1);

    // The pause handed the events their turns until more than a second had
    // passed on its clock.
    EXPECT_GT(h.clock->elapsedMs(), 1000);
    qint64 waited = 0;
    for (const qint64 ms : h.clock->waits)
        waited += ms;
    EXPECT_GT(waited, 1000);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(h.form().isLoaded()); // the click on "Close" was handled during the pause
    EXPECT_TRUE(h.cancelled());
}

struct NothingOnScreenCase {
    const char* name;
    bool unattended;
    bool headless;
    bool minimized;
};

class PauseNothingOnScreen : public ::testing::TestWithParam<NothingOnScreenCase> {};

// A pause is for reading: with the dialog hidden (an unattended run, a
// minimized dialog) or no display at all, it returns at once.
TEST_P(PauseNothingOnScreen, ReturnsAtOnce)
{
    const NothingOnScreenCase& c = GetParam();
    Harness h(Language::English, c.unattended);
    h.t.ctx.headless = c.headless;
    h.windows.setProgressMinimized(c.minimized);
    if (!c.headless)
        h.report->appendLine(QStringLiteral("missing: /data/a.txt"));
    h.report->pause(2);
    EXPECT_TRUE(h.clock->waits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseNothingOnScreen,
                         ::testing::Values(NothingOnScreenCase{"Unattended", true, false, false},
                                           NothingOnScreenCase{"Headless", true, true, false},
                                           NothingOnScreenCase{"Minimized", false, false, true}),
                         CaseName());

// An unattended run whose user brought the dialog up and ticked "Don't close
// report when finished" keeps the program until the dialog is closed.
TEST(BusyFinish, KeptReportKeepsAnUnattendedProgramOpen)
{
    Harness h(Language::English, true);
    h.report->appendLine(QStringLiteral("line"));
    EXPECT_FALSE(h.report->keepsReportOpen()); // hidden behind the tray icon
    h.tray().restoreWindows();
    h.control<QCheckBox>("keepReportBox")->setChecked(true);
    h.report->finishWithFailures(false, QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    EXPECT_TRUE(h.form().isVisible());
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(),
              QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    EXPECT_TRUE(h.report->keepsReportOpen());
    EXPECT_FALSE(h.windows.mainWidget()->isVisible()); // never in an unattended run
    h.control<QPushButton>("closeButton")->click();
    EXPECT_FALSE(h.report->keepsReportOpen());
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
    h.report->appendLine(QStringLiteral("/data/\u00fc.txt"));
    h.report->appendLine(pathFromBytes(QByteArray("/data/\xff.bin")));
    h.report->show({QStringLiteral("Backing:"), QStringLiteral("/data/x"), QString(), true});
    h.report->finish(false); // hidden: ends nothing; without a display the closing line is printed
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyPrint,
    ::testing::Values(PrintCase{"Headless", true, "/data/\xc3\xbc.txt\n/data/\xff.bin\nBacking:: /data/x - \nDone\n"},
                      PrintCase{"WithDisplay", false, ""}),
    CaseName());

} // namespace
} // namespace harbex
