#include "MainWindowHarness.h"
#include "TableCases.h"
#include "TestContext.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"

#include "core/verify/VerifyRun.h"
#include "gui/AboutBox.h"
#include "gui/CrontabDialog.h"
#include "gui/ExclusionsDialog.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLock.h"
#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/TextDirection.h"
#include "gui/TrayIcon.h"
#include "gui/VerifyDialog.h"
#include "gui/WindowSet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
    JobRunner jobs;
    WindowSet windows(jobs);
    windows.create(t.ctx, c.language);
    ASSERT_NE(windows.mainWindow(), nullptr);
    ASSERT_NE(windows.progressDialog(), nullptr);
    ASSERT_NE(windows.trayIcon(), nullptr);
    ASSERT_NE(windows.aboutBox(), nullptr);
    EXPECT_EQ(windows.language(), c.language);
    EXPECT_EQ(windows.mainWindow()->windowTitle(), c.mainCaption);
    EXPECT_EQ(windows.mainWindow()->layoutDirection(), c.direction);
    EXPECT_EQ(windows.aboutBox()->layoutDirection(), c.direction);
    // Creating the set loads and shows nothing.
    EXPECT_FALSE(windows.mainWindow()->isVisible());
    EXPECT_FALSE(windows.progressDialog()->isVisible());
    EXPECT_FALSE(windows.trayIcon()->isVisible());
    EXPECT_EQ(windows.progressDialog()->windowTitle(), c.busyCaption);
    EXPECT_EQ(windows.progressDialog()->layoutDirection(), c.direction);
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowEditions,
                         ::testing::Values(EditionCase{"English", Language::English, Qt::LeftToRight, "Harbex",
                                                       QStringLiteral("Harbex \u2013 please wait:")},
                                           EditionCase{"Arabic", Language::Arabic, Qt::RightToLeft, "هاربكس",
                                                       "هاربكس - الرجاء الانتظار:"}),
                         test::CaseName());

// A run without a main window (a backup from the command line) still has
// the busy dialog, the tray icon and the lock on the windows, and every one
// of them copes with the window not being there.
TEST(WindowSetWithoutMain, BusyDialogTrayAndLockWorkWithoutTheMainWindow)
{
    TestContext t;
    t.ctx.unattended = true;
    JobRunner jobs;
    WindowSet windows(jobs);
    windows.create(t.ctx, Language::English, WindowSet::Main::Left);
    EXPECT_EQ(windows.mainWindow(), nullptr);
    EXPECT_EQ(windows.mainWidget(), nullptr);
    ASSERT_NE(windows.progressDialog(), nullptr);
    ASSERT_NE(windows.trayIcon(), nullptr);
    ASSERT_NE(windows.aboutBox(), nullptr);
    QueuedReport report;
    ProgressView view(t.ctx, windows, report, jobs);
    MainWindowLock lock(windows, jobs);

    windows.trayIcon()->show();
    ASSERT_TRUE(jobs.start([&report] { report.appendLine(QStringLiteral("line")); }, nullptr, [] {}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !jobs.isRunning(); }, 60000));
    EXPECT_TRUE(windows.progressDialog()->isInUse());
    windows.trayIcon()->restoreWindows();
    EXPECT_TRUE(windows.progressDialog()->isVisible());
    windows.progressDialog()->close();
    windows.trayIcon()->hide();
    lock.update();
    EXPECT_FALSE(windows.progressDialog()->isVisible());
}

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

// The window is locked from the start of a job to its end, and after it as
// long as the busy dialog is kept open with its report.
TEST(MainWindowLock, LocksTheWindowWhileAJobRunsAndWhileItsReportIsKept)
{
    TestContext t;
    JobRunner jobs;
    WindowSet windows(jobs);
    windows.create(t.ctx, Language::English);
    QueuedReport report;
    ProgressView view(t.ctx, windows, report, jobs);
    MainWindowLock lock(windows, jobs);
    std::atomic<bool> released{false};
    auto job = [&] {
        report.appendLine(QStringLiteral("working"));
        jobs.cancel().waitFor([&] { return released.load(); }, std::chrono::minutes(1));
    };
    auto release = [&] {
        released = true;
        jobs.cancel().notify();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !jobs.isRunning(); }, 60000));
        released = false;
    };
    EXPECT_TRUE(windows.mainWindow()->isEnabled());

    ASSERT_TRUE(jobs.start(job, nullptr, [] {}));
    EXPECT_FALSE(windows.mainWindow()->isEnabled());
    release();
    EXPECT_TRUE(windows.mainWindow()->isEnabled());

    ASSERT_TRUE(jobs.start(job, nullptr, [] {}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.progressDialog()->isVisible(); }, 60000));
    windows.progressDialog()->findChild<QCheckBox*>(QStringLiteral("keepReportBox"))->setChecked(true);
    release();
    EXPECT_FALSE(windows.mainWindow()->isEnabled()); // stays locked until the dialog is closed
    windows.progressDialog()->close();               // its close unticks the box, then unlocks
    EXPECT_FALSE(windows.progressDialog()->isVisible());
    EXPECT_TRUE(windows.mainWindow()->isEnabled());
}

// --- The windows' size and fonts ---------------------------------------------

class WindowShape : public ::testing::TestWithParam<Language> {};

// The windows take the desktop's fonts (the about box's title its title font,
// larger) and size themselves to what they show: the main window never
// gets so small that its strip is cut, and starts at a size of its own.
TEST_P(WindowShape, WindowsTakeTheDesktopsFontAndTheirOwnSize)
{
    test::MainWindowHarness h(GetParam());
    h.open();
    QSet<QString> desktop{QApplication::font().family()};
    for (const auto kind : {QFontDatabase::GeneralFont, QFontDatabase::TitleFont, QFontDatabase::FixedFont})
        desktop.insert(QFontDatabase::systemFont(kind).family());
    QStringList otherFonts;
    for (QWidget* window :
         {static_cast<QWidget*>(h.windows.mainWindow()), static_cast<QWidget*>(h.windows.aboutBox())}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!desktop.contains(w->font().family()))
                otherFonts.append(w->objectName() + QStringLiteral(": ") + w->font().family());
        }
    }
    EXPECT_TRUE(otherFonts.isEmpty()) << otherFonts.join(QLatin1Char('\n')).toStdString();

    MainWindow& main = h.main();
    const QSize least = main.minimumSize();
    EXPECT_GE(least.width(), h.strip().minimumSizeHint().width());
    EXPECT_GE(least.height(), 300);
    EXPECT_GE(main.width(), least.width());
    EXPECT_GE(main.height(), least.height());
    EXPECT_GT(main.width() * main.height(), least.width() * least.height());
    main.resize(100, 100);
    EXPECT_EQ(main.size(), least);

    AboutBox& about = *h.windows.aboutBox();
    about.showAsAbout();
    QTest::qWait(0);
    // The box takes the size of what it shows, the button included.
    EXPECT_TRUE(about.rect().contains(about.closeButton()->geometry()));
    EXPECT_GE(about.width(), about.sizeHint().width());
    about.close();
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowShape, ::testing::Values(Language::English, Language::Arabic),
                         [](const ::testing::TestParamInfo<Language>& p) {
                             return std::string(p.param == Language::Arabic ? "Arabic" : "English");
                         });

// --- Nothing of the Arabic edition is left untranslated ------------------------

// Texts that read the same in both editions on purpose: the tray menu, the
// language menu, the column captions of the lists.
const QSet<QString> kSameInBothEditions = {
    QStringLiteral("Maximize"),   QStringLiteral("Cancel"),   QStringLiteral("Exit"),
    QStringLiteral("English"),    QStringLiteral("Arabic"),   QStringLiteral("Change the Language and CLOSE"),
    QStringLiteral("Name"),       QStringLiteral("Type"),     QStringLiteral("Size"),
    QStringLiteral("Date"),       QStringLiteral("Location"), QStringLiteral("Path"),
    QStringLiteral("SP"),         QStringLiteral("No"),       QStringLiteral("Orginal Location"),
    QStringLiteral("BackupName"), QStringLiteral("Copied"),
};

bool acceptableInArabicEdition(QString text)
{
    text = withoutIsolates(text).remove(QLatin1Char('&')).trimmed();
    static const QRegularExpression number(QStringLiteral("^[0-9.,: ]+$"));
    return text.isEmpty() || hasRightToLeftLetters(text) || kSameInBothEditions.contains(text)
        || number.match(text).hasMatch() || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("http"));
}

// Every text a user can see in a window: its title, the labels, buttons and
// check boxes, the menus and actions (texts and tool tips), the headers of
// the lists and the entries of the combo boxes.
QStringList untranslatedTexts(QWidget* window, const char* where)
{
    QStringList bad;
    auto check = [&](const QString& kind, const QString& text) {
        if (!acceptableInArabicEdition(text))
            bad.append(QString::fromLatin1(where) + QLatin1Char(' ') + kind + QStringLiteral(": ") + text);
    };
    check(QStringLiteral("title"), window->windowTitle());
    for (QLabel* l : window->findChildren<QLabel*>())
        check(QStringLiteral("label ") + l->objectName(), l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        check(QStringLiteral("button ") + b->objectName(), b->text());
        check(QStringLiteral("button tip ") + b->objectName(), b->toolTip());
    }
    for (QMenu* m : window->findChildren<QMenu*>())
        check(QStringLiteral("menu ") + m->objectName(), m->title());
    for (QToolBar* t : window->findChildren<QToolBar*>())
        check(QStringLiteral("toolbar"), t->windowTitle());
    for (QAction* a : window->findChildren<QAction*>()) {
        // A menu's own action carries its title, checked with the menu (a
        // popup's title never shows).
        if (a->isSeparator() || a->menu())
            continue;
        check(QStringLiteral("action ") + a->objectName(), a->text());
        check(QStringLiteral("action tip ") + a->objectName(), a->toolTip());
    }
    for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
        if (!h->model())
            continue;
        for (int i = 0; i < h->count(); ++i)
            check(QStringLiteral("header"), h->model()->headerData(i, h->orientation()).toString());
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        for (int i = 0; i < c->count(); ++i)
            check(QStringLiteral("entry"), c->itemText(i));
    }
    return bad;
}

TEST(ArabicEdition, LeavesNoTextOfAnyWindowUntranslated)
{
    test::MainWindowHarness h(Language::Arabic);
    h.open();
    QStringList bad = untranslatedTexts(h.windows.mainWindow(), "main window");
    bad += untranslatedTexts(h.windows.progressDialog(), "busy dialog");
    bad += untranslatedTexts(h.windows.aboutBox(), "about box");
    QMenu* tray = h.windows.trayIcon()->menu();
    bad += untranslatedTexts(tray, "tray menu");
    h.windows.trayIcon()->show();
    if (!acceptableInArabicEdition(h.windows.trayIcon()->toolTip()))
        bad.append(QStringLiteral("tray tip: ") + h.windows.trayIcon()->toolTip());
    h.windows.trayIcon()->hide();
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
}

TEST(ArabicEdition, LeavesNoTextOfTheToolsDialogsUntranslated)
{
    test::MainWindowHarness h(Language::Arabic);
    const QString folder = h.files.folder(QStringLiteral("Projects")) + QLatin1Char('/');
    h.open(h.listOf(h.t.list.destination, {folder}));
    h.t.list.exclusions = {QStringLiteral("*.tmp")};
    ExclusionsDialog exclusions(h.t.ctx, h.t.list, folder, Language::Arabic);
    QStringList bad = untranslatedTexts(&exclusions, "exclusions dialog");
    VerifyDialog verify(h.t.list.path, Language::Arabic);
    VerifyResult found;
    found.status = RunStatus::ItemFailed;
    found.differences = {QStringLiteral("/home/me/a.odt: not in the stored copy")};
    verify.showOutcome(found);
    bad += untranslatedTexts(&verify, "verify dialog");
    CrontabDialog crontab(QStringLiteral("لا يوجد مدير خدمات"), QStringLiteral("@daily '/usr/bin/harbex' /S"),
                          Language::Arabic);
    bad += untranslatedTexts(&crontab, "crontab dialog");
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exclusions.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(verify.layoutDirection(), Qt::RightToLeft);
}

TEST(ArabicEdition, TheCheckCatchesAnEnglishText)
{
    EXPECT_FALSE(acceptableInArabicEdition(QStringLiteral("&Backup now")));
    EXPECT_FALSE(acceptableInArabicEdition(QStringLiteral("Store the copies in:")));
    EXPECT_TRUE(acceptableInArabicEdition(leftToRightIsolate(QStringLiteral("/home/me"))));
    EXPECT_TRUE(acceptableInArabicEdition(QStringLiteral("النسخ الآن")));
}

} // namespace
} // namespace harbex
