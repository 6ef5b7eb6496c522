#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/TextDirection.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include "BlockingFileSystem.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"
#include "WindowHarness.h"

#include "core/engine/BackupRun.h"
#include "core/engine/TreeCopy.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace harbex {
namespace {

using test::CaseName;

// One run's progress display, with the controls of the busy dialog at hand.
struct Harness : test::WindowHarness {
    using WindowHarness::WindowHarness;

    ProgressDialog& dialog() { return *windows.progressDialog(); }
    TrayIcon& tray() { return *windows.trayIcon(); }
    template <class T>
    T* control(const char* name)
    {
        return dialog().findChild<T*>(QString::fromLatin1(name));
    }
    QStringList reportLines()
    {
        QString text = dialog().reportText();
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // A job line that brings the dialog up, as the engine sends it.
    void backing(const QString& path) { report->show({QStringLiteral("Backing:"), path, QString(), true}); }
    bool cancelled() { return jobs.cancel().isRequested(); }
    QWidget& main() { return *windows.mainWidget(); }
};

// Notes whether the event loop got a turn: a zero timer fires only when
// events are processed, so a call that does not wait leaves it unfired.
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

TEST_P(BusyEdition, IsMadeHiddenWithTheTextsAndArrangementOfItsEdition)
{
    const EditionCase& c = GetParam();
    Harness h(c.language);
    ProgressDialog& w = h.dialog();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isInUse());
    EXPECT_EQ(w.windowTitle(), c.caption);
    EXPECT_EQ(w.layoutDirection(), c.direction);
    // Laid out in the platform's own font, in a fixed frame as large as its
    // contents need.
    EXPECT_EQ(w.font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    w.show();
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_GE(w.width(), w.sizeHint().width());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);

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
    for (const char* name : {"titleLabel", "messageLabel", "detailLabel", "countsLabel"})
        EXPECT_NE(h.control<QLabel>(name), nullptr) << name;
    EXPECT_FALSE(h.control<QLabel>("countsLabel")->isVisible()); // only where a job knows its total
    // The long report box reads a line of a path whole.
    EXPECT_GE(report->width(), 60 * report->fontMetrics().averageCharWidth());

    // Top to bottom: the lines, the report, the tick, the bar, the button;
    // the tick starts where the edition reads from, the bar and the button
    // are centred.
    const int middle = w.width() / 2;
    EXPECT_LT(h.control<QLabel>("detailLabel")->geometry().bottom(), report->geometry().top());
    EXPECT_LT(report->geometry().bottom(), keep->geometry().top());
    EXPECT_LT(keep->geometry().bottom(), bar->geometry().top());
    EXPECT_LT(bar->geometry().bottom(), close->geometry().top());
    EXPECT_LE(close->geometry().bottom(), w.height());
    if (c.direction == Qt::LeftToRight)
        EXPECT_LT(keep->geometry().left(), middle / 4);
    else
        EXPECT_GT(keep->geometry().right(), w.width() - middle / 4);
    EXPECT_LE(std::abs(bar->geometry().center().x() - middle), 2);
    EXPECT_LE(std::abs(close->geometry().center().x() - middle), 2);
    EXPECT_LE(report->geometry().right(), w.width());
    w.hide();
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
    bool reportFirst; // a job line arrived before the end
};

class FinishHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(FinishHidden, DoesNothing)
{
    const HiddenCase& c = GetParam();
    Harness h(Language::English, c.unattended);
    h.windows.setProgressMinimized(c.minimized);
    if (c.reportFirst)
        h.report->appendLine(QStringLiteral("Copied /data/a.txt"));

    h.report->finish(true);

    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_FALSE(h.dialog().isClosingAfterPause());
    EXPECT_FALSE(h.cancelled());
    EXPECT_EQ(h.reportLines(), c.reportFirst ? QStringList{QStringLiteral("Copied /data/a.txt")} : QStringList());
    EXPECT_NE(h.control<QProgressBar>("progressBar")->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishHidden,
                         ::testing::Values(HiddenCase{"NeverShown", false, false, false},
                                           HiddenCase{"Unattended", true, false, true},
                                           HiddenCase{"Minimized", false, true, true}),
                         CaseName());

// --- Showing and finishing --------------------------------------------------

TEST(BusyShow, NeverWaitsOrClosesWhateverTheTick)
{
    for (const bool ticked : {false, true}) {
        Harness h;
        h.backing(QStringLiteral("/data/a.txt"));
        h.control<QCheckBox>("keepReportBox")->setChecked(ticked);

        TurnProbe probe;
        h.backing(QStringLiteral("/data/b.txt"));

        EXPECT_FALSE(probe.fired) << ticked;
        EXPECT_TRUE(h.dialog().isVisible()) << ticked;
        EXPECT_FALSE(h.cancelled()) << ticked;
    }
}

// The dialog belongs to the main window: it shows over its middle, stays
// above it and, window-modal, keeps clicks on the window from burying it.
TEST(BusyShow, FirstLineShowsTheDialogOverTheMainWindowItBelongsTo)
{
    Harness h;
    h.main().show();
    h.backing(QStringLiteral("/data/a.txt"));

    ASSERT_TRUE(h.dialog().isVisible());
    EXPECT_EQ(h.dialog().parentWidget(), &h.main());
    EXPECT_TRUE(h.dialog().isWindow());
    EXPECT_EQ(h.dialog().windowModality(), Qt::WindowModal);
    ASSERT_NE(h.dialog().windowHandle(), nullptr);
    EXPECT_EQ(h.dialog().windowHandle()->transientParent(), h.main().windowHandle());
    const QPoint centre = h.dialog().frameGeometry().center();
    EXPECT_LE((centre - h.main().frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(), QStringLiteral("Backing:"));
    EXPECT_EQ(h.control<QLabel>("messageLabel")->text(), QStringLiteral("/data/a.txt"));
    // Work goes on; how far, the job does not say.
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->maximum(), 0);
}

// A message line is only a message, whatever it reads: it never closes the
// dialog nor stops the job (a file named "end" shown as it is added once did).
TEST(BusyShow, AMessageReadingEndIsJustAMessage)
{
    Harness h;
    for (const char* text : {"End", "eNd", "end"})
        h.report->show({QStringLiteral("Adding"), QString::fromLatin1(text), QString(), true});
    EXPECT_TRUE(h.dialog().isVisible());
    EXPECT_FALSE(h.cancelled());
    EXPECT_EQ(h.reportLines().size(), 3);
}

TEST(BusyFinish, WithTheReportKeptLeavesItOpenAndFinished)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(true);

    h.report->finish(true);

    ASSERT_TRUE(h.dialog().isVisible());
    EXPECT_FALSE(h.dialog().isClosingAfterPause());
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(), QStringLiteral("Done"));
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->maximum(), 100);
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->value(), 100);
    EXPECT_EQ(h.reportLines().last(), QStringLiteral("Done:  - "));
    EXPECT_FALSE(h.cancelled());
}

// The end of a job shows "Done" and a full bar; the dialog closes after the
// reading pause, on a timer: the job has long gone on.
TEST(BusyFinish, ClosesAVisibleDialogAfterTheReadingPause)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));

    TurnProbe probe;
    h.report->finish(true);

    EXPECT_FALSE(probe.fired); // the call returns at once
    EXPECT_TRUE(h.dialog().isVisible());
    EXPECT_TRUE(h.dialog().isClosingAfterPause());
    auto* timer = h.control<QTimer>("closeTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->value(), 100);

    h.dialog().closeFinished(); // what the timer does when it runs out
    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_TRUE(h.reportLines().isEmpty()); // its report went with it
    EXPECT_FALSE(h.cancelled());
    EXPECT_TRUE(h.main().isEnabled());
}

// The report of a job that did not wholly go through stays open until the
// user closes it, whatever the tick says and whether or not the job asked
// for a pause: what failed is read before the report goes.
struct EndCase {
    const char* name;
    bool failed;
    bool ticked;
    bool pause;
    bool closesByItself;
};

class BusyEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(BusyEnd, AFailedReportStaysOpenWhateverTheTick)
{
    const EndCase& c = GetParam();
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(c.ticked);

    if (c.failed)
        h.report->finishWithFailures(c.pause,
                                     QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    else
        h.report->finish(c.pause);

    EXPECT_EQ(h.dialog().isVisible(), !c.closesByItself || c.pause);
    EXPECT_EQ(h.dialog().isClosingAfterPause(), c.closesByItself && c.pause);
    EXPECT_EQ(h.dialog().keepsReport(), !c.closesByItself);
    if (c.failed)
        EXPECT_EQ(h.control<QLabel>("titleLabel")->text(),
                  QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    // Closed by the user, it goes as any report does.
    h.dialog().close();
    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_FALSE(h.dialog().keepsReport());
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyEnd,
                         ::testing::Values(EndCase{"WentThrough", false, false, true, true},
                                           EndCase{"WentThroughKept", false, true, true, false},
                                           EndCase{"Failed", true, false, true, false},
                                           EndCase{"FailedWithoutPause", true, false, false, false},
                                           EndCase{"FailedKept", true, true, true, false}),
                         CaseName());

TEST(BusyFinish, WithoutAPauseClosesAtOnce)
{
    Harness h;
    h.report->show({QStringLiteral("Adding file"), QStringLiteral("/data/a.txt"), QString(), true});
    h.report->finish(false);
    EXPECT_FALSE(h.dialog().isVisible());
}

// The next job's report starts empty, even while the last one waits out its
// reading pause.
TEST(BusyFinish, TheNextJobStartsWithAnEmptyReport)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.report->finish(true);
    ASSERT_TRUE(h.dialog().isClosingAfterPause());

    QueuedReport& report = *h.report;
    ASSERT_TRUE(h.jobs.start([&report] { report.appendLine(QStringLiteral("second job")); }, nullptr, [] {}));
    h.waitForJob();

    EXPECT_FALSE(h.dialog().isClosingAfterPause());
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("second job")});
}

// --- The bar and the counts -------------------------------------------------

TEST(BusyCount, TheBarFollowsTheBytesOfAKnownTotalWithTheCounts)
{
    Harness h;
    h.backing(QStringLiteral("/data/a"));
    auto* bar = h.control<QProgressBar>("progressBar");
    auto* counts = h.control<QLabel>("countsLabel");

    h.report->count({250, 800, qint64(1) << 20, qint64(4) << 20});
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 25);
    EXPECT_TRUE(counts->isVisible());
    EXPECT_TRUE(counts->text().startsWith(QStringLiteral("250 of 800 files, "))) << counts->text().toStdString();

    // The next item: a total of its own.
    h.report->count({1, 10, 0, 0});
    EXPECT_EQ(bar->value(), 10);
    h.report->count({0, 0, 0, 0}); // no total: no counts
    EXPECT_FALSE(counts->isVisible());
}

struct CountCase {
    const char* name;
    ProgressCount count;
    qint64 elapsedMs;
    const char* text;
};

class CountText : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountText, SaysHowFarAndHowLongIsLeft)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(progressCountText(c.count, c.elapsedMs), QString::fromUtf8(c.text));
}

// In the right-to-left edition a size keeps reading "9.77 KiB", not "KiB 9.77".
TEST(CountText, SetsTheValuesOffInARightToLeftWindow)
{
    const QString text = progressCountText({10, 100, 2500, 10000}, 0, Qt::RightToLeft);
    for (const char* value : {"10", "100"})
        EXPECT_TRUE(text.contains(leftToRightIsolate(QString::fromLatin1(value)))) << value;
    // Sizes carry the lists' own units, which the Arabic edition translates,
    // and read in the direction of their unit.
    for (const char* value : {"2.4KByte", "9.8KByte"})
        EXPECT_TRUE(text.contains(firstStrongIsolate(QString::fromLatin1(value)))) << value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountText,
    ::testing::Values(
        // Too early for an estimate.
        CountCase{"JustStarted", {10, 100, 1000, 10000}, 500, "10 of 100 files, 1000 bytes of 9.77 KiB"},
        // A quarter of the bytes in 10 s: 30 s left.
        CountCase{"Seconds", {10, 100, 2500, 10000}, 10000, "10 of 100 files, 2.44 KiB of 9.77 KiB, about 30 s left"},
        CountCase{"Minutes", {1, 100, 1, 100}, 6000, "1 of 100 files, 1 bytes of 100 bytes, about 10 min left"},
        CountCase{"Hours", {1, 500, 1, 500}, 10000, "1 of 500 files, 1 bytes of 500 bytes, about 1 h 23 min left"},
        // Files only, where the total holds no bytes (empty files).
        CountCase{"FilesOnly", {50, 100, 0, 0}, 4000, "50 of 100 files, 0 bytes of 0 bytes, about 4 s left"},
        CountCase{"Finished", {100, 100, 10000, 10000}, 9000, "100 of 100 files, 9.77 KiB of 9.77 KiB"}),
    CaseName());

// --- The report -------------------------------------------------------------

TEST(BusyReport, AppendsWhileTheBoxIsHiddenAndShowsTheLinesLater)
{
    Harness h;
    h.report->show({QStringLiteral("Restoring: "), QStringLiteral("/data/a.txt"), QString(), false});
    auto* txt = h.control<QPlainTextEdit>("reportBox");
    EXPECT_TRUE(txt->isHidden());
    const QSize withoutReport = h.dialog().size();

    h.report->appendLine(QStringLiteral("first"));
    h.report->appendLine(QStringLiteral("second\r\nthird"));
    h.backing(QStringLiteral("/data/b.txt"));

    EXPECT_TRUE(txt->isVisible());
    EXPECT_EQ(h.dialog().size(), withoutReport); // the box's room was kept
    const QString expected =
        QStringLiteral("Restoring: : /data/a.txt - \nfirst\nsecond\nthird\nBacking:: /data/b.txt - ");
    // The lines reach the box in a batch, shortly after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return txt->toPlainText() == expected; }, 10000))
        << txt->toPlainText().toStdString();
}

TEST(BusyReport, AClosedDialogComesBackEmptyWithTheNextLine)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(true);
    h.report->appendLine(QStringLiteral("pending"));

    h.dialog().close();
    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_TRUE(h.reportLines().isEmpty());
    EXPECT_TRUE(h.control<QPlainTextEdit>("reportBox")->toPlainText().isEmpty());
    EXPECT_FALSE(h.control<QCheckBox>("keepReportBox")->isChecked());
    EXPECT_EQ(h.control<QProgressBar>("progressBar")->value(), 0);

    h.backing(QStringLiteral("/data/b.txt"));
    EXPECT_TRUE(h.dialog().isVisible());
    EXPECT_EQ(h.reportLines(), QStringList{QStringLiteral("Backing:: /data/b.txt - ")});
}

// --- Closing ----------------------------------------------------------------

struct CloseCase {
    const char* name;
    std::function<void(ProgressDialog&)> close;
};

class CloseWays : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseWays, AskTheJobToStopAndGiveTheMainWindowBack)
{
    Harness h;
    h.backing(QStringLiteral("/data/a.txt"));
    h.control<QCheckBox>("keepReportBox")->setChecked(true);

    GetParam().close(h.dialog());

    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_TRUE(h.jobs.cancel().isRequestedBy(CancelRequest::Cause::ProgressClosed));
    EXPECT_FALSE(h.control<QCheckBox>("keepReportBox")->isChecked());
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_TRUE(h.main().isEnabled());
    EXPECT_EQ(h.closeAllCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWays,
                         ::testing::Values(CloseCase{"CloseBox", [](ProgressDialog& w) { w.close(); }},
                                           CloseCase{"Escape", [](ProgressDialog& w) { w.reject(); }},
                                           CloseCase{
                                               "CloseButton",
                                               [](ProgressDialog& w) {
                                                   w.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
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
    h.report->appendLine(QStringLiteral("line")); // the report, hidden when the run is not interactive
    h.windows.mainWidget()->hide();

    h.dialog().close();

    EXPECT_TRUE(h.cancelled());
    EXPECT_EQ(h.windows.mainWidget()->isVisible(), c.mainShown);
    // A minimized dialog takes the icon down with it; the icon of an
    // unattended run stays up until the program ends.
    EXPECT_EQ(h.tray().isVisible(), c.trayAfter);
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
    h.dialog().setWindowState(h.dialog().windowState() | Qt::WindowMinimized);

    EXPECT_TRUE(h.windows.progressMinimized());
    EXPECT_TRUE(h.tray().isVisible());
    EXPECT_FALSE(h.windows.mainWidget()->isVisible());
    EXPECT_FALSE(h.dialog().isVisible());

    // From now on the report only keeps the tray icon up.
    h.backing(QStringLiteral("/data/b.txt"));
    h.view->bringIntoView();
    EXPECT_FALSE(h.dialog().isVisible());
    EXPECT_TRUE(h.tray().isVisible());
    EXPECT_TRUE(h.dialog().isInUse());
    EXPECT_EQ(h.reportLines().size(), 2);

    // "Maximize" brings both windows back and takes the icon down.
    h.tray().restoreWindows();
    EXPECT_FALSE(h.windows.progressMinimized());
    EXPECT_TRUE(h.windows.mainWidget()->isVisible());
    EXPECT_TRUE(h.dialog().isVisible());
    EXPECT_FALSE(h.dialog().isMinimized());
    EXPECT_FALSE(h.tray().isVisible());
}

// After a run that ended while minimized to the tray, "Maximize" brings the
// main window back as the user had it (not maximized when it was not) and
// the dialog as the job stands now: never the last step of a finished run;
// a run that failed brings them back by itself.
struct MaximizeCase {
    const char* name;
    bool mainMaximized; // before the dialog was minimized
    int end;            // 0: the job still runs, 1: it went through, 2: it failed
    bool dialogShown;
    QString title;
};

class TrayMaximize : public ::testing::TestWithParam<MaximizeCase> {};

TEST_P(TrayMaximize, BringsBackTheWindowsOwnStateAndACurrentDialog)
{
    const MaximizeCase& c = GetParam();
    Harness h;
    const QRect normal(QPoint(100, 80), h.main().minimumSize() + QSize(40, 30));
    h.main().setGeometry(normal);
    if (c.mainMaximized)
        h.main().showMaximized();
    else
        h.main().show();
    h.backing(QStringLiteral("/data/a.txt"));
    h.dialog().setWindowState(h.dialog().windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(h.tray().isVisible());
    if (c.end == 1)
        h.report->finish(true);
    else if (c.end == 2)
        h.report->finishWithFailures(true, QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));

    // What failed does not wait behind the icon: the windows come back by
    // themselves.
    EXPECT_EQ(h.tray().isVisible(), c.end != 2);
    if (c.end != 2)
        h.tray().restoreWindows();

    EXPECT_TRUE(h.main().isVisible());
    EXPECT_EQ(h.main().isMaximized(), c.mainMaximized);
    if (!c.mainMaximized)
        EXPECT_EQ(h.main().geometry().size(), normal.size());
    EXPECT_EQ(h.dialog().isVisible(), c.dialogShown);
    if (c.dialogShown) {
        EXPECT_EQ(h.control<QLabel>("titleLabel")->text(), c.title);
        EXPECT_FALSE(h.dialog().isClosingAfterPause());
    }
    if (c.end == 2) {
        EXPECT_TRUE(h.dialog().keepsReport());
        EXPECT_EQ(h.reportLines().last(),
                  QStringLiteral("Not everything was backed up: 1 items and 0 files failed:  - "));
    }
    if (c.end == 1)
        EXPECT_FALSE(h.dialog().isInUse()); // emptied: nothing stale comes back later
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrayMaximize,
    ::testing::Values(MaximizeCase{"RunningNormal", false, 0, true, QStringLiteral("Backing:")},
                      MaximizeCase{"RunningMaximized", true, 0, true, QStringLiteral("Backing:")},
                      MaximizeCase{"WentThrough", false, 1, false, QString()},
                      MaximizeCase{"Failed", false, 2, true,
                                   QStringLiteral("Not everything was backed up: 1 items and 0 files failed")}),
    CaseName());

// An unattended run whose user brought the dialog up and ticked "Don't close
// report when finished" keeps the program until the dialog is closed; so
// does one whose dialog shows its end for the reading pause.
TEST(BusyFinish, AReportOnScreenKeepsAnUnattendedProgramOpen)
{
    Harness h(Language::English, true);
    h.report->appendLine(QStringLiteral("line"));
    EXPECT_FALSE(h.view->keepsReportOpen()); // hidden behind the tray icon
    h.tray().restoreWindows();
    h.control<QCheckBox>("keepReportBox")->setChecked(true);
    h.report->finishWithFailures(false, QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    EXPECT_TRUE(h.dialog().isVisible());
    EXPECT_EQ(h.control<QLabel>("titleLabel")->text(),
              QStringLiteral("Not everything was backed up: 1 items and 0 files failed"));
    EXPECT_TRUE(h.view->keepsReportOpen());
    EXPECT_FALSE(h.windows.mainWidget()->isVisible()); // never in an unattended run
    h.control<QPushButton>("closeButton")->click();
    EXPECT_FALSE(h.view->keepsReportOpen());

    h.report->appendLine(QStringLiteral("again"));
    h.tray().restoreWindows();
    h.report->finish(true);
    EXPECT_TRUE(h.view->keepsReportOpen());
    h.dialog().closeFinished();
    EXPECT_FALSE(h.view->keepsReportOpen());
}

// --- Stopping a running job from the windows ---------------------------------

struct StopCase {
    const char* name;
    std::function<void(Harness&)> stop;
    CancelRequest::Cause cause;
};

class StopFromTheWindows : public ::testing::TestWithParam<StopCase> {};

// A backup of a folder runs as a job; its file workers are in the middle of
// their files. The stop the user asks for reaches every one of them, the job
// ends without a copy, and the window is given back.
TEST_P(StopFromTheWindows, ReachesEveryWorkerOfTheRunningJob)
{
    Harness h;
    test::TestDir src;
    // A folder for each worker: a folder copy hands each a whole folder.
    for (int w = 0; w < fileWorkerCount(); ++w) {
        for (int i = 0; i < 20; ++i)
            src.file(QStringLiteral("Docs/s%1/f%2.txt").arg(w).arg(i), "content");
    }
    const QString folder = src.path("Docs");
    test::BlockingFileSystem fs(h.jobs.cancel(), folder);
    h.t.ctx.fs = &fs;
    Context& ctx = h.t.ctx;
    ProgressReport& report = *h.report;
    CancelRequest& cancel = h.jobs.cancel();
    const QString store = h.t.list.destination;
    BackupRun::ItemOutcome outcome = BackupRun::ItemOutcome::Copied;
    ASSERT_TRUE(h.jobs.start(
        [&ctx, &report, &cancel, store, folder] {
            BackupRun run(ctx, report, cancel);
            run.setDestination(store);
            return run.backUpItem(folder + QStringLiteral("/"), 0, true, true);
        },
        nullptr, [&](BackupRun::ItemOutcome made) { outcome = made; }));
    ASSERT_TRUE(fs.waitUntilHeld(fileWorkerCount()));
    // The report of the job brings the busy dialog up meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.dialog().isVisible(); }, 60000));
    EXPECT_FALSE(h.main().isEnabled());

    GetParam().stop(h);

    EXPECT_TRUE(h.jobs.cancel().isRequestedBy(GetParam().cause));
    h.waitForJob();
    EXPECT_EQ(outcome, BackupRun::ItemOutcome::Cancelled);
    EXPECT_EQ(fs.released(), fs.held());
    EXPECT_EQ(fs.held(), fileWorkerCount()); // no file began after the stop
    // Nothing of the copy is left: only the lock file of the store's jobs.
    EXPECT_EQ(QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".harbex-lock")});
    EXPECT_TRUE(h.main().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopFromTheWindows,
    ::testing::Values(StopCase{"CloseButton", [](Harness& h) { h.control<QPushButton>("closeButton")->click(); },
                               CancelRequest::Cause::ProgressClosed},
                      StopCase{"CloseBox", [](Harness& h) { h.dialog().close(); },
                               CancelRequest::Cause::ProgressClosed},
                      StopCase{"TrayCancel",
                               [](Harness& h) {
                                   h.dialog().setWindowState(Qt::WindowMinimized); // the tray icon stands for it
                                   ASSERT_TRUE(h.tray().isVisible());
                                   h.tray().menu()->findChild<QAction*>(QStringLiteral("cancelAction"))->trigger();
                               },
                               CancelRequest::Cause::TrayCancel}),
    CaseName());

} // namespace
} // namespace harbex
