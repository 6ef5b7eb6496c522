// The main window keeps what happened in view: the report of a failed run,
// the run log of its runs, the status line, the boxes when the desktop
// cannot open a file, the questions before the list is emptied or a running
// job is left, and the keyboard's way to every control.

#include "MainWindowHarness.h"
#include "TableCases.h"

#include "core/runtime/RunLog.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/SettingsStore.h"
#include "gui/ProgressDialog.h"
#include "gui/RestorePane.h"
#include "gui/TextDirection.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <optional>

namespace harbex {
namespace {

using test::MainWindowHarness;

QString labelText(MainWindowHarness& h, const char* name)
{
    auto* label = h.main().findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

// A text of the main window in the edition loaded now.
QString windowText(const char* source)
{
    return QCoreApplication::translate("harbex::MainWindow", source);
}

// --- A run from the window ------------------------------------------------------

struct RunCase {
    const char* name;
    Language language;
    bool failing; // the item cannot be copied
};

class WindowRun : public ::testing::TestWithParam<RunCase> {};

// Every run from the window writes the run log, as a run from the command
// line does, and the status line says when it ended and how; the report of
// a run that failed is still open after the reading pause, and the window
// stays locked until the user closes it.
TEST_P(WindowRun, WritesTheRunLogAndTheStatusLineAndAFailureStaysInView)
{
    const RunCase& c = GetParam();
    MainWindowHarness h(c.language);
    const QString item = h.files.file("report.odt", "content");
    h.open(h.listOf(h.t.list.destination, {item}));
    h.main().show();
    EXPECT_EQ(labelText(h, "lastBackupLabel"), h.main().lastBackupText());
    if (c.language == Language::English)
        EXPECT_EQ(labelText(h, "lastBackupLabel"), QStringLiteral("Last backup: none yet."));
    EXPECT_FALSE(h.main().lastRunLabel()->isVisibleTo(&h.main()));
    if (c.failing) {
        h.fs.failWhen = [item](const char* op, const QString& path) {
            return qstrcmp(op, "copyFile") == 0 && path == item ? FsError::fromErrno(EIO) : FsError{};
        };
    }

    h.trigger("backupNowAction");

    const QByteArray log = h.files.read(runLogPath(h.t.ctx.folders));
    EXPECT_TRUE(log.contains(pathToBytes(item))) << log.constData();
    const QString ended = windowText("Ended with exit status %1").arg(c.failing ? 1 : 0);
    EXPECT_TRUE(log.endsWith(ended.toUtf8() + '\n')) << log.constData();

    ProgressDialog* dialog = h.windows.progressDialog();
    const QString closing =
        dialog->reportText().section(QLatin1Char('\n'), -2, -2).section(QStringLiteral(":  - "), 0, 0);
    const QString outcome = c.failing ? closing : windowText("Done");
    EXPECT_TRUE(log.contains(c.failing ? closing.toUtf8() : QByteArray("Done")));
    EXPECT_TRUE(h.main().lastRunLabel()->isVisibleTo(&h.main()));
    const QString lastRun = labelText(h, "lastRunLabel");
    EXPECT_TRUE(withoutIsolates(lastRun).endsWith(outcome)) << lastRun.toStdString();
    // In the right-to-left edition the outcome keeps its own direction.
    EXPECT_EQ(lastRun.endsWith(firstStrongIsolate(outcome)), c.language == Language::Arabic);
    // The date is one left-to-right unit: no direction mark of the locale's
    // short format splits its parts.
    for (const QChar mark : {QChar(0x200F), QChar(0x200E), QChar(0x061C)})
        EXPECT_FALSE(lastRun.contains(mark)) << lastRun.toStdString();
    // "Last backup: …" follows the records the run wrote.
    EXPECT_EQ(labelText(h, "lastBackupLabel"), h.main().lastBackupText());
    if (c.language == Language::English && !c.failing)
        EXPECT_TRUE(labelText(h, "lastBackupLabel").startsWith(QStringLiteral("Last backup: today at ")));

    if (!c.failing) {
        EXPECT_TRUE(dialog->isClosingAfterPause());
        EXPECT_TRUE(h.main().isEnabled());
        return;
    }
    EXPECT_TRUE(closing.startsWith(
        QCoreApplication::translate("BackupRun", "Not everything was backed up: %1 items and %2 files failed")
            .section(QLatin1Char('%'), 0, 0)))
        << closing.toStdString();
    EXPECT_FALSE(dialog->isClosingAfterPause());
    QTest::qWait(kReadingPauseSeconds * 1000 + 500); // the pause a report that went through would close after
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->keepsReport());
    EXPECT_FALSE(h.main().isEnabled());
    EXPECT_TRUE(dialog->isEnabled()); // its Close is the user's
    dialog->close();
    EXPECT_TRUE(h.main().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowRun,
                         ::testing::Values(RunCase{"WentThrough", Language::English, false},
                                           RunCase{"Failed", Language::English, true},
                                           RunCase{"ArabicWentThrough", Language::Arabic, false},
                                           RunCase{"ArabicFailed", Language::Arabic, true}),
                         test::CaseName());

TEST(RunLogButton, OpensTheNewestLogOrSaysWhyNot)
{
    MainWindowHarness h;
    h.open();
    auto* button = h.main().findChild<QPushButton*>(QStringLiteral("openRunLogButton"));
    ASSERT_NE(button, nullptr);
    const QString log = runLogPath(h.t.ctx.folders);

    button->click(); // no run has written one yet
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.first().text.contains(log));
    EXPECT_TRUE(h.t.launcher.paths.isEmpty());

    h.t.dialogs.clear();
    h.files.file(log, "Harbex 1.0, started …\nDone\n");
    button->click();
    EXPECT_EQ(h.t.launcher.paths, QStringList{log});
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());

    h.t.launcher.failure = FsError::make(ENOEXEC, QStringLiteral("no program opens it"));
    button->click();
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.first().text.contains(QStringLiteral("no program opens it")));
    EXPECT_EQ(h.t.dialogs.messages.first().icon, MsgIcon::Warning);
}

// --- What the desktop cannot open -------------------------------------------------

struct OpenCase {
    const char* name;
    Language language;
    QString says;
};

class OpenFails : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFails, TheSelectedFileThatNoProgramOpensIsSaidInABoxOfTheEdition)
{
    const OpenCase& c = GetParam();
    MainWindowHarness h(c.language);
    const QString entry = h.files.file("entry.txt", "x");
    h.open(h.listOf(h.t.list.destination, {entry}));
    h.listView().selectRow(0);
    h.t.launcher.failure = FsError::make(ENOEXEC, QStringLiteral("no program"));

    h.trigger("openSelectedFileAction");

    EXPECT_EQ(h.t.launcher.paths, QStringList{entry});
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    const QString text = h.t.dialogs.messages.first().text;
    EXPECT_TRUE(text.startsWith(c.says) || text.contains(c.says)) << text.toStdString();
    EXPECT_TRUE(withoutIsolates(text).contains(entry));
    // In the right-to-left edition the path reads left to right.
    EXPECT_EQ(text.contains(leftToRightIsolate(entry)), c.language == Language::Arabic);
}

INSTANTIATE_TEST_SUITE_P(Editions, OpenFails,
                         ::testing::Values(OpenCase{"English", Language::English,
                                                    QStringLiteral("could not be opened")},
                                           OpenCase{"Arabic", Language::Arabic, QStringLiteral("تعذّر فتح")}),
                         test::CaseName());

// --- "Clear all list" asks first -------------------------------------------------

struct ClearCase {
    const char* name;
    Language language;
    bool withEntry;
    std::optional<MsgAnswer> answer; // none: the box's default
    qsizetype entriesLeft;
};

class ClearAll : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearAll, EmptiesTheListOnlyWhenTheUserSaysYes)
{
    const ClearCase& c = GetParam();
    MainWindowHarness h(c.language);
    const QString entry = h.files.file("entry.txt", "x");
    h.open(h.listOf(h.t.list.destination, c.withEntry ? QStringList{entry} : QStringList()));
    if (c.answer)
        h.t.dialogs.answers.push_back(*c.answer);

    h.trigger("clearListAction");

    EXPECT_EQ(h.t.list.entries.count(), c.entriesLeft);
    EXPECT_EQ(h.files.read(h.t.list.path).contains(pathToBytes(entry)), c.entriesLeft > 0);
    if (!c.withEntry) {
        EXPECT_TRUE(h.t.dialogs.messages.isEmpty()); // nothing to lose, nothing asked
        return;
    }
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    const MessageBoxRequest& question = h.t.dialogs.messages.first();
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(hasRightToLeftLetters(question.text), c.language == Language::Arabic);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClearAll,
                         ::testing::Values(ClearCase{"YesEmptiesIt", Language::English, true, MsgAnswer::Yes, 0},
                                           ClearCase{"NoKeepsIt", Language::English, true, MsgAnswer::No, 1},
                                           ClearCase{"TheDefaultKeepsIt", Language::Arabic, true, std::nullopt, 1},
                                           ClearCase{"ArabicYes", Language::Arabic, true, MsgAnswer::Yes, 0},
                                           ClearCase{"AnEmptyListAsksNothing", Language::English, false, std::nullopt,
                                                     0}),
                         test::CaseName());

// --- Closing the window while a job runs -----------------------------------------

struct CloseCase {
    const char* name;
    Language language;
    MsgAnswer answer;
    int ends; // the program's end asked for
};

class CloseDuringAJob : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringAJob, AsksWhetherToStopIt)
{
    const CloseCase& c = GetParam();
    MainWindowHarness h(c.language);
    h.open();
    h.main().show();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(h.jobs.start([released] { released.wait(); }, nullptr, [] {}));
    // The job's report is up; the window behind it is locked, the dialog
    // itself is not.
    h.report->appendLine(QStringLiteral("working"));
    EXPECT_TRUE(h.windows.progressDialog()->isVisible());
    EXPECT_FALSE(h.main().isEnabled());
    EXPECT_TRUE(h.windows.progressDialog()->isEnabled());
    h.t.dialogs.answers.push_back(c.answer);

    h.main().close(); // the close box, Alt+F4

    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_EQ(h.t.dialogs.messages.first().buttons, MsgButtons::YesNo);
    EXPECT_EQ(h.t.dialogs.messages.first().defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(hasRightToLeftLetters(h.t.dialogs.messages.first().text), c.language == Language::Arabic);
    // Yes hands over to the program's end, which stops the job and ends
    // once it has; No keeps both.
    EXPECT_EQ(h.closeAllCalls, c.ends);
    EXPECT_TRUE(h.jobs.isRunning());
    release.set_value();
    h.waitForJob();

    // Without a job the window closes without a question.
    h.t.dialogs.clear();
    h.main().close();
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
    EXPECT_EQ(h.closeAllCalls, c.ends + 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringAJob,
                         ::testing::Values(CloseCase{"YesStopsAndCloses", Language::English, MsgAnswer::Yes, 1},
                                           CloseCase{"NoKeepsBoth", Language::English, MsgAnswer::No, 0},
                                           CloseCase{"ArabicYes", Language::Arabic, MsgAnswer::Yes, 1}),
                         test::CaseName());

// --- The keyboard, the recent lists ----------------------------------------------

TEST(Keyboard, TabReachesEveryControlAndTheCommandsHaveTheirShortcuts)
{
    MainWindowHarness h;
    h.open();
    h.showActive();
    h.main().backupList()->detailsView()->setFocus();
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        reached.insert(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char* name : {"backupDetailsView", "copiesBar", "destinationBox", "storedItemsView", "storedCopiesView",
                             "openRunLogButton"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name;

    EXPECT_EQ(h.action("backupNowAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(h.action("restoreAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

TEST(RecentLists, ShowTheirFullPathAsTooltip)
{
    MainWindowHarness h;
    h.open();
    const QString work = h.files.file("Projects/Work.hxl");
    saveSetting(h.t.ctx, setting::recentFileKey(1), work);
    auto* file = h.main().findChild<QMenu*>(QStringLiteral("fileMenu"));
    emit file->aboutToShow();
    EXPECT_TRUE(file->toolTipsVisible());
    EXPECT_EQ(h.action("recentFile1Action")->toolTip(), work);
    EXPECT_EQ(h.action("autoBackupFilesAction")->toolTip(), h.t.ctx.folders.defaultList());
}

// --- A restore says how it went ---------------------------------------------------

TEST(RestoreOutcome, IsSaidInTheStatusLineAndTheSafetyCopyIsListedAtOnce)
{
    MainWindowHarness h;
    const QString item = h.files.file("report.odt", "first");
    h.open(h.listOf(h.t.list.destination, {item}));
    h.trigger("backupNowAction");
    h.files.file("report.odt", "changed since", QDateTime::currentDateTime().addDays(-1));
    h.t.dialogs.answers.push_back(MsgAnswer::Yes); // replace what is there

    h.trigger("restoreAction");

    EXPECT_EQ(h.files.read(item), "first");
    const QString said = labelText(h, "restoreOutcomeLabel");
    EXPECT_TRUE(said.startsWith(QStringLiteral("Restored ") + item)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("report«0021».odt"))) << said.toStdString();
    // The safety copy is in the copies list without choosing the item again.
    const QAbstractItemModel* copies = h.main().restorePane()->storedCopiesView()->model();
    EXPECT_EQ(copies->rowCount(), 2);
}

} // namespace
} // namespace harbex
