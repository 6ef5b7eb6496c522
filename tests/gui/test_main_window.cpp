/*
 * Drives the whole main window through MainWindowHarness, which records or answers what would
 * otherwise reach the desktop, such as dialogs, launched files and the program's end. A test
 * builds a harness, opens a list, triggers actions by their object names and then looks at the
 * list in memory, its file on disk and what the harness recorded. Answers to a dialog are queued
 * before the command that asks. Commands that work in a job are checked after the job has ended.
 * Tables of cases run one test body over many commands, editions or destinations.
 */
#include "MainWindowHarness.h"
#include "TableCases.h"

#include "core/settings/RecentFiles.h"
#include "core/util/DateValues.h"
#include "gui/AboutBox.h"
#include "gui/ProgressDialog.h"
#include "gui/RestorePane.h"
#include "gui/TextDirection.h"
#include "gui/TrayIcon.h"

#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace harbex {
namespace {

using test::MainWindowHarness;

// Goes into generated test names as well as failure messages, so the texts keep to letters, which
// gtest accepts in a name.
const char* editionName(Language language)
{
    return language == Language::Arabic ? "Arabic" : "English";
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// --- The dispatch of every command, in both editions --------------------------

struct CommandCase {
    // Joined to the edition's name to form the test's name, such as Arabic_SaveAs, so a new row
    // needs a name of its own, of letters, digits or underscores.
    const char* name;
    const char* action;
    // Runs after the window has opened and the dialogs' record has been cleared, and before the
    // command is triggered: the place to queue answers and to bring about a state that the command
    // must change.
    std::function<void(MainWindowHarness&)> prepare;
    std::function<void(MainWindowHarness&)> check;
};

// Fills the prepare column of rows that need none; calling an empty std::function would throw.
void nothing(MainWindowHarness&)
{
}

// The file dialog a command asked for, by kind.
std::function<void(MainWindowHarness&)> askedDialog(int kind)
{
    // The kind is captured by value, since the returned function runs long after this call. The
    // count is asserted first because front() needs an element, and so that a second dialog is
    // also a failure.
    return [kind](MainWindowHarness& h) {
        ASSERT_EQ(h.t.dialogs.fileRequests.size(), 1);
        EXPECT_EQ(h.t.dialogs.fileRequests.front().kind, kind);
    };
}

// The action still runs the restore pane's slot (the pane does the work).
std::function<void(MainWindowHarness&)> reachesPane(void (RestorePane::*slot)(), const char* action)
{
    // disconnect returns true just when this very connection existed, so it proves the wiring
    // without needing a stored copy to work on. The pane must therefore be connected by its member
    // function: a lambda that called the slot would not be found. The connection is gone
    // afterwards, which does not matter because each case has its own harness.
    return [slot, action](MainWindowHarness& h) {
        EXPECT_TRUE(QObject::disconnect(h.action(action), &QAction::triggered, h.main().restorePane(), slot));
    };
}

std::function<void(MainWindowHarness&)> viewIs(ViewMode mode)
{
    // Details is the view the window starts with, so its row in the table first switches to the
    // list view; otherwise a command that did nothing would pass.
    return [mode](MainWindowHarness& h) { EXPECT_EQ(h.listView().viewMode(), mode); };
}

std::function<void(MainWindowHarness&)> arrangedAs(IconArrangement arrangement)
{
    // The AlignTop row sets the left arrangement first for the same reason: the check must see a
    // change made by the command.
    return [arrangement](MainWindowHarness& h) { EXPECT_EQ(h.listView().arrangement(), arrangement); };
}

void addEntry(MainWindowHarness& h)
{
    // Adds to the list directly, without the window's add command, so no file dialog is asked for.
    // The row is selected because opening a file acts on the selection.
    addToList(h.t.ctx, h.t.list, h.files.file("entry.txt", "x"));
    h.listView().selectRow(0);
}

// Each row runs in both editions, so a text expected here has to be the same in both: the two
// messages about an empty selection are Arabic in the English window too. New and SaveAs share
// dialog kind 2, while the three add commands ask for kinds 0, 4 and 3.
const CommandCase kCommands[] = {
    {"New", "newAction", nothing, askedDialog(2)},
    {"Open", "openAction", nothing, askedDialog(1)},
    {"Save", "saveAction", [](MainWindowHarness& h) { h.t.list.changed = true; },
     [](MainWindowHarness& h) {
         // A cleared flag alone would not show that anything was written, so the file is looked
         // for as well.
         EXPECT_FALSE(h.t.list.changed);
         EXPECT_TRUE(h.files.exists(h.t.list.path));
     }},
    {"SaveAs", "saveAsAction", nothing, askedDialog(2)},
    {"Close", "closeAction", [](MainWindowHarness& h) { h.t.list.changed = true; },
     [](MainWindowHarness& h) {
         // The harness counts the requests to end the program instead of ending it, so the test
         // goes on and can check that the list was saved.
         EXPECT_EQ(h.closeAllCalls, 1);
         EXPECT_FALSE(h.t.list.changed); // saved before the end
     }},
    {"AutoBackupFiles", "autoBackupFilesAction",
     [](MainWindowHarness& h) { h.t.list.path = h.files.file("other.hxl"); },
     [](MainWindowHarness& h) { EXPECT_EQ(h.t.list.path, h.t.ctx.folders.defaultList()); }},
    {"RecentFile", "recentFile1Action",
     [](MainWindowHarness& h) {
         // The setting is written after the window has opened, so the menu still has to read it;
         // emitting aboutToShow does this without popping up a real menu.
         saveSetting(h.t.ctx, setting::recentFileKey(1), h.files.file("Work.hxl"));
         emit h.main().findChild<QMenu*>(QStringLiteral("fileMenu"))->aboutToShow(); // the menu opens
     },
     [](MainWindowHarness& h) {
         EXPECT_EQ(h.t.list.path, h.files.path("Work.hxl"));
         EXPECT_EQ(plain(h.action("recentFile1Action")->text()), QStringLiteral("Work"));
     }},
    {"BackupNowWithAnEmptyList", "backupNowAction", nothing,
     [](MainWindowHarness& h) {
         EXPECT_EQ(h.t.dialogs.texts(), QStringList({QStringLiteral("لا يوجد تحديد في قائمة النسخ")}));
     }},
    {"AddFile", "addFileAction", nothing, askedDialog(0)},
    {"AddFiles", "addFilesAction", nothing, askedDialog(4)},
    {"AddFolder", "addFolderAction", nothing, askedDialog(3)},
    {"DeleteWithNothingSelected", "deleteAction", nothing,
     [](MainWindowHarness& h) {
         EXPECT_EQ(h.t.dialogs.texts(), QStringList({QStringLiteral("لا يوجد تحديد في قائمة النسخ")}));
     }},
    {"ClearAllList", "clearListAction",
     [](MainWindowHarness& h) {
         addEntry(h);
         h.t.dialogs.answers.push_back(MsgAnswer::Yes); // the user agrees to the question first
     },
     [](MainWindowHarness& h) { EXPECT_EQ(h.t.list.entries.count(), 0); }},
    {"OpenSelectedFile", "openSelectedFileAction", addEntry,
     [](MainWindowHarness& h) { EXPECT_EQ(h.t.launcher.paths, QStringList({h.files.path("entry.txt")})); }},
    {"Restore", "restoreAction", nothing, reachesPane(&RestorePane::restoreToOriginalLocation, "restoreAction")},
    {"RestoreTo", "restoreToAction", nothing, reachesPane(&RestorePane::restoreToSelectedLocation, "restoreToAction")},
    {"OpenCopy", "openCopyAction", nothing, reachesPane(&RestorePane::openSelectedCopy, "openCopyAction")},
    {"DeleteCopy", "deleteCopyAction", nothing, reachesPane(&RestorePane::deleteSelectedCopy, "deleteCopyAction")},
    {"DeleteCopies", "deleteCopiesAction", nothing, reachesPane(&RestorePane::deleteAllCopies, "deleteCopiesAction")},
    {"LargeIcons", "largeIconsAction", nothing, viewIs(ViewMode::LargeIcons)},
    {"SmallIcons", "smallIconsAction", nothing, viewIs(ViewMode::SmallIcons)},
    {"List", "listAction", nothing, viewIs(ViewMode::List)},
    {"Details", "detailsAction", [](MainWindowHarness& h) { h.listView().setViewMode(ViewMode::List); },
     viewIs(ViewMode::Details)},
    {"AlignNone", "alignNoneAction", nothing, arrangedAs(IconArrangement::None)},
    {"AlignLeft", "alignLeftAction", nothing, arrangedAs(IconArrangement::Left)},
    {"AlignTop", "alignTopAction", [](MainWindowHarness& h) { h.listView().setArrangement(IconArrangement::Left); },
     arrangedAs(IconArrangement::Top)},
    {"ActivateAutoBackup", "autostartAction", nothing,
     [](MainWindowHarness& h) {
         EXPECT_TRUE(h.autostartOn());
         EXPECT_TRUE(h.action("autostartAction")->isChecked());
     }},
    {"DeleteAllTempFiles", "deleteTempFilesAction", nothing,
     [](MainWindowHarness& h) {
         // Locked while the run works, unlocked once it has ended.
         EXPECT_EQ(h.lockedAtStart, QList<bool>{true});
         EXPECT_TRUE(h.main().isEnabled());
     }},
    {"Help", "helpAction",
     [](MainWindowHarness& h) {
         h.t.ctx.folders.shareDir = h.files.path("share");
         h.files.file("share/Help/harbex.htm", "<html/>");
         h.files.file("share/Help/en/harbex.htm", "<html/>");
     },
     [](MainWindowHarness& h) { EXPECT_EQ(h.t.launcher.paths.size(), 1); }},
    {"About", "aboutAction", nothing,
     [](MainWindowHarness& h) {
         EXPECT_TRUE(h.windows.aboutBox()->isVisible());
         EXPECT_TRUE(h.windows.aboutBox()->closeButton()->isVisible());
         h.windows.aboutBox()->close();
     }},
    {"ChangeTheLanguage", "changeLanguageAction", nothing,
     [](MainWindowHarness& h) {
         EXPECT_EQ(h.closeAllCalls, 1);
         const QString arabic = h.t.settings.values.value(QStringLiteral("Arabic"));
         // Both values are texts: the Arabic window stores "0" and the English one "-1", and the
         // program is asked to end.
         EXPECT_EQ(arabic, h.main().language() == Language::Arabic ? QStringLiteral("0") : QStringLiteral("-1"));
     }},
};

class CommandDispatch : public ::testing::TestWithParam<std::tuple<Language, CommandCase>> {};

TEST_P(CommandDispatch, RunsTheCommandOfTheAction)
{
    const auto& [language, c] = GetParam();
    MainWindowHarness h(language);
    h.open();
    // Drops whatever opening the list recorded, so that the checks count just the command's own
    // messages and requests.
    h.t.dialogs.clear();
    c.prepare(h);
    QAction* action = h.action(c.action);
    ASSERT_NE(action, nullptr) << c.action;
    // Triggering a disabled action does nothing, so this separates a disabled command from one
    // that is wired wrongly.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    h.waitForJob();
    c.check(h);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandDispatch,
                         ::testing::Combine(::testing::Values(Language::English, Language::Arabic),
                                            ::testing::ValuesIn(kCommands)),
                         [](const ::testing::TestParamInfo<std::tuple<Language, CommandCase>>& p) {
                             return std::string(editionName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
                         });

// --- Menus and toolbar in both editions --------------------------------------

struct EditionCase {
    const char* name;
    Language language;
    QStringList menus;
    QStringList backupMenu; // "" for a separator
    QStringList viewMenu;
};

class MainEdition : public ::testing::TestWithParam<EditionCase> {};

// Hidden actions are left out, as the user does not see them. A separator becomes an empty string,
// so a moved or lost separator fails the comparison just as a changed caption does.
QStringList shownActions(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isVisible())
            out.append(a->isSeparator() ? QString() : plain(a->text()));
    }
    return out;
}

TEST_P(MainEdition, MenusCarryTheirCaptionsExactly)
{
    MainWindowHarness h(GetParam().language);
    h.open();
    QStringList menus;
    for (QAction* a : h.main().menuBar()->actions())
        menus.append(plain(a->text()));
    // Texts and order are both compared, spelling included: a changed caption has to be changed in
    // the case table as well.
    EXPECT_EQ(menus, GetParam().menus);
    EXPECT_EQ(shownActions(h.main().findChild<QMenu*>(QStringLiteral("backupListMenu"))), GetParam().backupMenu);
    EXPECT_EQ(shownActions(h.main().findChild<QMenu*>(QStringLiteral("viewMenu"))), GetParam().viewMenu);
    // This caption is the same English text in both editions, so it stands here and not in the
    // case table.
    EXPECT_EQ(plain(h.action("changeLanguageAction")->text()), QStringLiteral("Change the Language and CLOSE"));
    EXPECT_EQ(h.main().layoutDirection(), directionOf(GetParam().language));
}

// A bare desktop: no icon theme at all, so every picture is Harbex's own.
struct NoIconTheme {
    // The member saved is initialised before the constructor's body runs, so it holds the theme
    // name from before the change. The destructor puts it back because the theme is set for the
    // whole process and would leak into later tests.
    NoIconTheme() { QIcon::setThemeName(QStringLiteral("harbex-test-no-such-theme")); }
    ~NoIconTheme() { QIcon::setThemeName(saved); }
    QString saved = QIcon::themeName();
};

TEST_P(MainEdition, ToolbarHasEighteenMembersWithArabicToolTips)
{
    // Has to come before the harness: the window then loads its pictures with no theme, and the
    // theme returns after the window is gone, as locals are destroyed in reverse order.
    NoIconTheme bare;
    MainWindowHarness h(GetParam().language);
    h.open();
    const QList<QAction*> members = h.main().toolBar()->actions();
    ASSERT_EQ(members.size(), 18);
    // One text for each of the members 1 to 14, with empty ones at the separators. The last four
    // members are the view buttons, whose tool tips are treated on their own below.
    const QStringList tips = {"ملف جديد",
                              "فتح ملف موجود",
                              "حفظ الملف الحالي",
                              "حفظ الملف الحالي باسم جديد",
                              "إغلاق البرنامج",
                              "",
                              "إضافة ملف",
                              "إضافة جميع الملفات الموجودة في موقع معين",
                              "إضافة مجلد",
                              "",
                              "نسخ احطياطي",
                              "استعادة",
                              "استعادة إلى موقع محدد",
                              ""};
    for (int i = 0; i < 18; ++i) {
        const bool separator = i == 5 || i == 9 || i == 13; // members 6, 10 and 14
        EXPECT_EQ(members.at(i)->isSeparator(), separator) << "member " << i + 1;
        if (separator)
            continue;
        if (i < 13) {
            EXPECT_EQ(members.at(i)->toolTip(), tips.at(i)) << "member " << i + 1;
        }
        // Every button shows a picture, also without an icon theme.
        const QPixmap picture = members.at(i)->icon().pixmap(24, 24);
        ASSERT_FALSE(picture.isNull()) << "member " << i + 1;
        const QImage image = picture.toImage();
        // Counts clearly visible pixels: a pixmap can be non-null and still fully transparent. A
        // picture of 24 by 24 has 576 pixels, and more than 20 of them must have an alpha above
        // 128.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 20) << "member " << i + 1;
    }
    // The view buttons show no tool tip.
    QWidget* view = h.main().toolBar()->widgetForAction(members.at(14));
    ASSERT_NE(view, nullptr);
    // The event is sent straight to the button, with no waiting for the pointer to rest. sendEvent
    // tells whether the event was handled, and an accepted event is not passed on to the toolbar.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(QApplication::sendEvent(view, &tip) && tip.isAccepted()) << "the tool tip is swallowed";
    // The pointers are compared: sharing one action keeps text, tick and enabled state the same in
    // menu and toolbar.
    EXPECT_EQ(members.at(0), h.action("newAction")); // one action for menu and button
    EXPECT_EQ(members.at(10), h.action("backupNowAction"));
    // The restore commands are the restore pane's own actions, in the menu,
    // the toolbar and the pane's context menu alike.
    RestorePane* pane = h.main().restorePane();
    EXPECT_EQ(members.at(11), pane->restoreAction());
    EXPECT_EQ(members.at(12), pane->restoreToAction());
    auto commands = [](const QMenu* menu) {
        QList<QAction*> out;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                out.append(a);
        }
        return out;
    };
    const QList<QAction*> restoreMenu = commands(h.main().findChild<QMenu*>(QStringLiteral("restoreListMenu")));
    EXPECT_EQ(restoreMenu.size(), 8);
    EXPECT_EQ(restoreMenu, commands(pane->contextMenu()));
    // Every command has one action of its own name.
    QMap<QString, int> names;
    for (const QAction* a : h.main().findChildren<QAction*>()) {
        // Separators, menu actions and unnamed actions are skipped; a name counted twice would
        // make a lookup by object name ambiguous.
        if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
            ++names[a->objectName()];
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // The loop above would also pass on an empty map; this line shows that the count did find the
    // named actions.
    EXPECT_EQ(names.value(QStringLiteral("restoreAction")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, MainEdition,
    ::testing::Values(EditionCase{"English",
                                  Language::English,
                                  {"File", "File To Backup", "Restore List", "View", "Tools", "Help", "Arabic"},
                                  {"Backup now", "", "Add File", "Add may files", "Add folder", "",
                                   "Delelte file from list", "Clear all list", "", "Open selected file", "",
                                   "Exclusions…"},
                                  {"Large Icons", "Small Icons", "List", "Details", "", "Alignment none",
                                   "Alignment Left", "Alignment Top"}},
                      EditionCase{"Arabic",
                                  Language::Arabic,
                                  {"ملف", "قائمة النسخ", "قائمة الاستعادة", "عرض", "أدوات", "تعليمات", "English"},
                                  {"النسخ الآن", "", "إضافة ملف", "إضافة ملفات", "إضافة مجلد", "", "حذف", "حذف الكل",
                                   "", "فتح الملف المحدد", "", "الاستثناءات…"},
                                  {"رموز كبيرة", "رموز صغيرة", "قائمة", "تفاصيل", "", "بدون محاذاة", "محاذاة إلى يسار",
                                   "محاذاة إلى أعلى"}}),
    test::CaseName());

// --- The window's load -------------------------------------------------------

TEST(MainWindowLoad, OffersHomeThenTheVolumesAndShowsTheListsDestination)
{
    MainWindowHarness h;
    h.stick.folder("Backup"); // left empty: it goes
    h.open();
    EXPECT_EQ(h.strip().drives(), QStringList({h.t.home.path(), h.stick.path()}));
    EXPECT_FALSE(h.stick.exists("Backup"));
    // No list header: the destination stays the default one, home's "Backup"
    // folder, and showing it is no change.
    EXPECT_EQ(h.strip().currentDrive(), h.t.home.path());
    EXPECT_EQ(h.t.list.destination, h.t.home.path() + QStringLiteral("/Backup"));
    // Two entries, not three: the destination is the Backup folder of an offered drive, so it
    // needs no entry of its own.
    EXPECT_EQ(h.strip().driveBox()->count(), 2);
    EXPECT_FALSE(h.t.list.changed);
    EXPECT_EQ(h.strip().copies(), 3);
    EXPECT_EQ(h.strip().copiesLabel()->text(), QStringLiteral("3"));
}

TEST(MainWindowLoad, ShowingALoadedCountIsNoChangeButTheUsersIs)
{
    MainWindowHarness h;
    h.open();
    test::TestDir elsewhere(h.t.home.outsideTemp()); // on no offered drive
    h.files.file(h.t.list.path, h.listOf(elsewhere.path(), {}, 7));
    h.main().loadList(h.t.list.path);
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
    EXPECT_EQ(h.t.list.copies, 7);
    EXPECT_EQ(h.strip().copiesLabel()->text(), QStringLiteral("7"));
    EXPECT_EQ(h.t.list.destination, elsewhere.path());
    EXPECT_FALSE(h.t.list.changed);
    // The upper arrow raises the count, and the user's change is saved at
    // once.
    h.strip().copiesBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(h.t.list.copies, 8);
    EXPECT_EQ(h.strip().copiesLabel()->text(), QStringLiteral("8"));
    // The flag is false again because the change has been saved, not because it was missed: the
    // file read next holds the 8.
    EXPECT_FALSE(h.t.list.changed);
    EXPECT_TRUE(h.files.read(h.t.list.path).contains("Backages: 8\r\n"));
}

TEST(MainWindowLoad, AUsersFirstChangeCountsWhenTheLoadLeftTheBarWhereItWas)
{
    MainWindowHarness h;
    h.t.list.copies = 2; // the bar already shows 2: loading moves nothing
    h.open();
    EXPECT_FALSE(h.t.list.changed);
    // Qt reports a new slider value only if it differs from the old one, so the load caused no
    // such signal here. The next one is the user's and must not be taken for the load's: 2 becomes
    // 3 and is saved.
    h.strip().copiesBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(h.t.list.copies, 3);
    EXPECT_TRUE(h.files.read(h.t.list.path).contains("Backages: 3\r\n"));
}

TEST(MainWindowLoad, ACopiesCountTheBarRefusesIsReportedAndLeavesTheLabel)
{
    MainWindowHarness h;
    h.main().open(h.t.list);
    h.files.file(h.t.list.path, h.listOf(h.t.list.destination, {}, 1)); // a list may keep 1, the bar offers 2 to 20
    h.main().loadList(h.t.list.path);
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    // The message is recognised by its end, which names where it arose. The label keeps the 3 that
    // was shown before, so label and list differ on purpose: showing a list must not alter its
    // values.
    EXPECT_TRUE(h.t.dialogs.messages.front().text.endsWith(QStringLiteral("in procedure GetList of Module MHarbex")));
    EXPECT_EQ(h.strip().copiesLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(h.t.list.copies, 1); // the list keeps what it says
}

struct DriveCase {
    const char* name;
    const char* destination; // relative to the stick; "" for the stick itself
    bool ownEntry;           // the box shows the destination as an entry of its own
};

class DriveBox : public ::testing::TestWithParam<DriveCase> {};

// A list keeps the destination it names: the box shows the drive whose
// "Backup" folder it is, or the destination itself as an entry of its own.
TEST_P(DriveBox, ALoadedListKeepsItsDestination)
{
    MainWindowHarness h;
    const QString destination = h.stick.path(QString::fromUtf8(GetParam().destination));
    h.open(h.listOf(destination, {}));
    // The destination must survive the load in the list, the strip and the restore pane alike;
    // otherwise the pane would show copies from another folder than the one backed up to.
    EXPECT_EQ(h.t.list.destination, destination);
    EXPECT_FALSE(h.t.list.changed);
    EXPECT_EQ(h.strip().currentDestination(), destination);
    EXPECT_EQ(h.main().restorePane()->storeFolder(), destination);
    QComboBox* box = h.strip().driveBox();
    if (GetParam().ownEntry) {
        // Home and the stick take indexes 0 and 1, so the list's own destination is the third
        // entry at index 2. It counts as no drive, hence the empty current drive.
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->currentIndex(), 2);
        EXPECT_EQ(withoutIsolates(box->currentText()), destination);
        EXPECT_EQ(h.strip().currentDrive(), QString());
    } else {
        EXPECT_EQ(box->count(), 2);
        EXPECT_EQ(h.strip().currentDrive(), h.stick.path());
    }
}

// A drive entry stands for the folder Backup directly under the drive. Copies/2024 lies deeper and
// the empty path is the drive's root, so both need their own entry.
INSTANTIATE_TEST_SUITE_P(Cases, DriveBox,
                         ::testing::Values(DriveCase{"ItsBackupFolder", "Backup", false},
                                           DriveCase{"ADeeperFolder", "Copies/2024", true},
                                           DriveCase{"TheDriveItself", "", true}),
                         test::CaseName());

TEST(DriveBoxChoice, MakesTheDestinationThatDrivesBackupFolderAndBackAgain)
{
    MainWindowHarness h;
    h.open(h.listOf(QStringLiteral("/srv/store"), {}));
    QComboBox* box = h.strip().driveBox();
    ASSERT_EQ(box->count(), 3); // home, the stick, and the list's own destination
    box->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit box->activated(1); // as the user's choice arrives
    EXPECT_EQ(h.t.list.destination, h.stick.path() + QStringLiteral("/Backup"));
    // Unlike a change of the copies bar, which is saved at once, a new destination stays marked as
    // unsaved.
    EXPECT_TRUE(h.t.list.changed);
    EXPECT_EQ(h.main().restorePane()->storeFolder(), h.t.list.destination);
    // The drive reads left to right in the box of both editions.
    EXPECT_EQ(box->itemText(1), leftToRightIsolate(h.stick.path()));
    // The list's own destination stays on offer until another list is read.
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(h.t.list.destination, QStringLiteral("/srv/store"));
    h.files.file(h.t.list.path, h.listOf(h.t.home.path() + QStringLiteral("/Backup"), {}));
    h.main().loadList(h.t.list.path);
    // The entry for /srv/store goes with the list that named it, because the newly loaded list
    // points at home's own Backup folder.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(h.strip().currentDrive(), h.t.home.path());
}

struct RoundTripCase {
    const char* name;
    QByteArray destination; // "~" stands for the home folder
    // Bytes and not QString, because the file is compared byte for byte, line ends included.
    QByteArray endOfLine;
};

class LoadAndClose : public ::testing::TestWithParam<RoundTripCase> {};

// Opening a list in the window and closing it changes nothing in its file:
// not its destination, not an entry whose disk is not plugged in, not the way
// its lines are written.
TEST_P(LoadAndClose, LeavesTheListFileByteForByte)
{
    MainWindowHarness h;
    const RoundTripCase& c = GetParam();
    QByteArray destination = c.destination;
    destination.replace("~", pathToBytes(h.t.home.path()));
    const QByteArray eol = c.endOfLine;
    const QByteArray file = pathToBytes(h.files.file("report.odt", "x"));
    // The header is written unlike the program writes it, "backupto: " for "BackupTo: " and
    // "Backages:4" without the space, so that any rewriting of the file shows as a difference.
    const QByteArray bytes = "backupto: " + destination + eol + "Backages:4" + eol + file + eol
        + "/media/unplugged/Photos/" + eol + "/media/unplugged/notes.txt" + eol + "/media/unplugged/mail/*" + eol;
    h.open(bytes);
    ASSERT_EQ(h.t.list.entries.count(), 4);
    // Entry 0 is the real file; the other three lie on a disk that is not there: a folder, a file
    // and a rule. Missing entries are marked but stay in the list, so that saving cannot lose
    // them.
    EXPECT_TRUE(h.t.list.entries.at(1).missing);
    EXPECT_EQ(BackupListModel::displayText(h.t.list.entries.at(2), BackupListModel::Type), QStringLiteral("Missing"));
    EXPECT_EQ(h.t.list.destination, pathFromBytes(destination));
    h.showActive();
    h.main().close();
    EXPECT_EQ(h.closeAllCalls, 1);
    EXPECT_EQ(h.files.read(h.t.list.path), bytes);
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadAndClose,
                         ::testing::Values(RoundTripCase{"DeeperFolderInHome", "~/MyStore", "\r\n"},
                                           RoundTripCase{"FolderOnNoOfferedDrive", "/srv/store", "\r\n"},
                                           RoundTripCase{"HomesBackupFolderWithLineFeeds", "~/Backup", "\n"}),
                         test::CaseName());

// A change the user makes writes the list with its missing entries and its
// own destination as they stood.
TEST(LoadAndClose, AChangeWritesTheMissingEntriesAndTheDestinationBack)
{
    MainWindowHarness h;
    h.open("BackupTo: /srv/store\r\nBackages: 4\r\n/media/unplugged/Photos/\r\n");
    // One step takes the count from 4 to 5 and makes the program write the file, so just that
    // number may differ from the text above.
    h.strip().copiesBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    h.main().close();
    EXPECT_EQ(h.files.read(h.t.list.path), "BackupTo: /srv/store\r\nBackages: 5\r\n/media/unplugged/Photos/\r\n");
}

TEST(Caption, FollowsTheOpenListAndOnlyTheDefaultListMayStartAtLogon)
{
    for (const Language language : {Language::English, Language::Arabic}) {
        MainWindowHarness h(language);
        h.open();
        // The title begins the same way in both editions, with a trailing space when the default
        // list is open. The other list adds its file name in brackets and loses the logon start,
        // which belongs to the default list.
        EXPECT_EQ(h.main().windowTitle(), QStringLiteral("هاربكس ")) << editionName(language);
        EXPECT_TRUE(h.action("autostartAction")->isEnabled());
        h.t.dialogs.fileAnswers.push_back({true, {h.files.file("Work.hxl")}, {}, {}});
        h.trigger("openAction");
        EXPECT_EQ(h.main().windowTitle(), QStringLiteral("هاربكس- مهمة نسخ يدوي [Work.hxl]"));
        EXPECT_FALSE(h.action("autostartAction")->isEnabled());
        h.trigger("autoBackupFilesAction");
        EXPECT_EQ(h.main().windowTitle(), QStringLiteral("هاربكس "));
        EXPECT_TRUE(h.action("autostartAction")->isEnabled());
    }
}

// --- Views, sorting ------------------------------------------------------------

TEST(ViewCommands, ApplyToTheListThatHasTheFocus)
{
    MainWindowHarness h;
    h.open();
    // Keyboard focus takes effect in an active window, so the window is shown and activated before
    // any setFocus.
    h.showActive();
    QTreeView* copies = h.main().restorePane()->storedCopiesView();
    copies->setFocus();
    h.trigger("largeIconsAction");
    EXPECT_EQ(copies->property("viewMode").toInt(), int(ViewMode::LargeIcons));
    EXPECT_FALSE(copies->header()->isVisible());
    EXPECT_EQ(h.listView().viewMode(), ViewMode::Details);

    // With the focus in the drive box, the backup list.
    h.strip().driveBox()->setFocus();
    // The drive box is neither of the lists, so the command falls back to the backup list and
    // leaves the stored copies as they were.
    h.trigger("listAction");
    EXPECT_EQ(h.listView().viewMode(), ViewMode::List);
    EXPECT_EQ(copies->property("viewMode").toInt(), int(ViewMode::LargeIcons));

    // With the focus in the backup list, it keeps the focus in its new view.
    h.listView().currentView()->setFocus();
    // Going from list to details changes the widget that is shown, and the focus would be lost
    // with the hidden one unless the list view passes it on.
    h.trigger("detailsAction");
    EXPECT_EQ(h.listView().viewMode(), ViewMode::Details);
    EXPECT_TRUE(h.listView().holdsFocus());
    h.main().restorePane()->storedItemsView()->setFocus();
    h.trigger("detailsAction");
    EXPECT_TRUE(h.main().restorePane()->storedItemsView()->header()->isVisible());
}

TEST(ViewCommands, IconViewsArrangeAsTold)
{
    MainWindowHarness h;
    h.open();
    h.trigger("largeIconsAction");
    QListView* icons = h.listView().iconView();
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    // One icon view serves large and small icons; changing to small icons sets it to list mode
    // with 16 by 16 pictures.
    EXPECT_EQ(h.listView().currentView(), icons);
    h.trigger("alignLeftAction");
    // Aligning to the left fills columns from top to bottom, aligning to the top fills rows from
    // left to right.
    EXPECT_EQ(icons->flow(), QListView::TopToBottom);
    h.trigger("alignTopAction");
    EXPECT_EQ(icons->flow(), QListView::LeftToRight);
    h.trigger("alignNoneAction");
    EXPECT_EQ(icons->movement(), QListView::Free);
    EXPECT_TRUE(icons->viewport()->acceptDrops());
    h.trigger("smallIconsAction");
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    EXPECT_EQ(icons->iconSize(), QSize(16, 16));
}

TEST(ColumnSort, TheFirstClickSortsAscendingAndTheSavedListKeepsTheOrderShown)
{
    MainWindowHarness h;
    const QString b = h.files.file("b.txt", "22");
    const QString a = h.files.file("a.odt", "1");
    const QString c = h.files.file("c.doc", "333");
    h.open(h.listOf(h.t.list.destination, {b, a, c}));
    h.showActive();
    EXPECT_FALSE(h.listView().isSorted()); // the list starts in its file's order
    QHeaderView* header = h.listView().detailsView()->header();
    auto click = [&](int column) {
        // The click goes to the header's viewport, so the column's place is asked in viewport
        // coordinates, which stay right when the view is scrolled. Five pixels further in lies
        // inside the column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(BackupListModel::Name);
    EXPECT_EQ(h.listView().sortOrder(), Qt::AscendingOrder);
    // Sorting reorders the entries of the list itself and not just the view, which is why the
    // order shown is also the order saved.
    EXPECT_EQ(h.t.list.entries.paths(), QStringList({a, b, c}));
    click(BackupListModel::Name);
    EXPECT_EQ(h.t.list.entries.paths(), QStringList({c, b, a}));
    click(BackupListModel::Type); // another column starts ascending
    EXPECT_EQ(h.listView().sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(h.listView().sortColumn(), int(BackupListModel::Type));
    EXPECT_EQ(h.t.list.entries.paths(), QStringList({c, a, b})); // .doc .odt .txt
    EXPECT_TRUE(h.listView().isSorted());

    h.chooseFiles({h.files.file("0.txt")});
    h.trigger("addFileAction");
    EXPECT_FALSE(h.listView().isSorted());
    // By name 0.txt would come first; it goes to the end instead, because adding ends the sorted
    // state.
    EXPECT_EQ(h.t.list.entries.paths().last(), h.files.path("0.txt"));
    EXPECT_EQ(h.listView().currentRow(), 3);
    // The saved list keeps the order shown.
    EXPECT_TRUE(h.files.read(h.t.list.path)
                    .endsWith(pathToBytes(c) + "\r\n" + pathToBytes(a) + "\r\n" + pathToBytes(b) + "\r\n"
                              + pathToBytes(h.files.path("0.txt")) + "\r\n"));
}

// Sizes, dates and slots sort by their values, whatever their texts.
TEST(ColumnSort, SizesAndDatesSortByValue)
{
    MainWindowHarness h;
    // The sizes are chosen so that texts would sort wrongly: as strings, 293.0KByte comes first
    // and 51Byte before 5Byte, while by value the order is 5, 51, 95 and 293 * 1024 bytes. The
    // dates likewise put 2 January 2024 before 10 January and after 31 December 2023.
    const QString big = h.files.file("big.bin", QByteArray(293 * 1024, 'x'), makeDate(2024, 1, 2));
    const QString b95 = h.files.file("b95.bin", QByteArray(95, 'x'), makeDate(2023, 12, 31));
    const QString b5 = h.files.file("b5.bin", QByteArray(5, 'x'), makeDate(2024, 1, 10));
    const QString b51 = h.files.file("b51.bin", QByteArray(51, 'x'), makeDate(2022, 6, 1));
    h.open(h.listOf(h.t.list.destination, {b95, b5, b51, big}));
    QTreeView* details = h.listView().detailsView();
    auto shown = [&](int column) {
        QStringList out;
        for (int r = 0; r < details->model()->rowCount(); ++r)
            out.append(details->model()->index(r, column).data().toString());
        return out;
    };
    EXPECT_EQ(shown(BackupListModel::Size), (QStringList{"95Byte", "5Byte", "51Byte", "293.0KByte"}));
    h.listView().sortByColumn(BackupListModel::Size, Qt::AscendingOrder);
    EXPECT_EQ(shown(BackupListModel::Size), (QStringList{"5Byte", "51Byte", "95Byte", "293.0KByte"}));
    h.listView().sortByColumn(BackupListModel::Size, Qt::DescendingOrder);
    EXPECT_EQ(h.t.list.entries.paths(), (QStringList{big, b95, b51, b5}));
    // The sort by size has left another order behind, so a date sort that did nothing would not
    // pass.
    h.listView().sortByColumn(BackupListModel::Date, Qt::AscendingOrder);
    EXPECT_EQ(h.t.list.entries.paths(), (QStringList{b51, b95, big, b5}));
}

// --- Editing from the window --------------------------------------------------

TEST(OneItemList, DisablesAddingAndDeleting)
{
    MainWindowHarness h;
    h.t.list.path = h.t.ctx.folders.oneFileList();
    const QString file = h.files.file("only.txt");
    h.open(h.listOf(h.t.list.destination, {file}));
    // The call switches the window into this state; loading another list, as at the end of the
    // test, takes it back.
    h.main().setOneItemList(true);
    h.showActive();
    for (const char* name : {"addFileAction", "addFilesAction", "addFolderAction", "deleteAction"}) {
        QAction* a = h.action(name);
        EXPECT_FALSE(a->isEnabled()) << name;
        if (QWidget* button = h.main().toolBar()->widgetForAction(a)) {
            EXPECT_FALSE(button->isEnabled()) << name;
        }
    }
    EXPECT_TRUE(h.action("backupNowAction")->isEnabled());
    h.listView().selectRow(0);
    h.listView().currentView()->setFocus();
    // The key is pressed with a row selected and the focus in the list, so the entry survives
    // because of the one-item state and not for lack of a target.
    QTest::keyClick(h.listView().currentView(), Qt::Key_Delete);
    EXPECT_EQ(h.t.list.entries.paths(), QStringList({file}));
    // Another list is no one-item list.
    h.trigger("autoBackupFilesAction");
    EXPECT_TRUE(h.action("addFileAction")->isEnabled());
}

TEST(DeleteKey, DeletingTheLastEntryOfTheDefaultListSwitchesTheLogonStartOff)
{
    for (const Language language : {Language::English, Language::Arabic}) {
        MainWindowHarness h(language);
        h.open();
        h.chooseFiles({h.files.file("a.txt")});
        h.trigger("addFileAction"); // adding switches the logon start on
        ASSERT_TRUE(h.autostartOn()) << editionName(language);
        EXPECT_TRUE(h.action("autostartAction")->isChecked());
        EXPECT_EQ(h.listView().currentRow(), 0);
        h.showActive();
        h.listView().currentView()->setFocus();
        QTest::keyClick(h.listView().currentView(), Qt::Key_Delete);
        EXPECT_EQ(h.t.list.entries.count(), 0);
        // With the default list empty the logon start goes off again, and the tick in the menu has
        // to follow it.
        EXPECT_FALSE(h.autostartOn());
        EXPECT_FALSE(h.action("autostartAction")->isChecked());
    }
}

TEST(AddCommands, SeveralFilesArriveLastFirstAndTheLastAddedIsSelected)
{
    MainWindowHarness h;
    h.open();
    const QString a = h.files.file("a.txt");
    const QString b = h.files.file("b.txt");
    h.chooseFiles({a, b});
    h.trigger("addFileAction");
    // The files are chosen as a, b and added from the last back: b first, then a. The last one
    // added is a, so row 1 is selected.
    EXPECT_EQ(h.t.list.entries.paths(), QStringList({b, a}));
    EXPECT_EQ(h.listView().currentRow(), 1);
    EXPECT_FALSE(h.t.list.changed);
}

TEST(AddCommands, ADriveAsAFolderIsRefusedWithItsMessage)
{
    MainWindowHarness h;
    h.open();
    h.t.dialogs.fileAnswers.push_back({true, {h.stick.path()}, h.stick.path(), {}});
    h.trigger("addFolderAction");
    EXPECT_EQ(h.t.dialogs.texts(), QStringList({QStringLiteral("Add sub path; not a drive")}));
    EXPECT_EQ(h.t.list.entries.count(), 0);
}

struct DropCase {
    const char* name;
    bool folder;
    const char* storedEnd; // how the stored path ends
    const char* type;
};

class Drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drop, OnTheListAddsTheEntryWithoutTouchingTheLogonStart)
{
    MainWindowHarness h;
    h.open();
    const QString path = GetParam().folder ? h.files.folder("Dropped Folder") : h.files.file("dropped file.txt");
    if (GetParam().folder)
        h.files.file("Dropped Folder/inside.txt");
    h.showActive();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = h.listView().detailsView()->viewport();
    // The enter event comes first, as in a real drag, where a refused enter means that no drop
    // follows. Both events point to the same data, which must live until the second one has been
    // handled.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    h.waitForJob();
    ASSERT_EQ(h.t.list.entries.count(), 1);
    // A folder is stored with a slash at its end, a file just as it was dropped.
    EXPECT_EQ(h.t.list.entries.at(0).path, path + QString::fromUtf8(GetParam().storedEnd));
    EXPECT_EQ(BackupListModel::displayText(h.t.list.entries.at(0), BackupListModel::Type),
              QString::fromUtf8(GetParam().type));
    EXPECT_FALSE(h.t.list.changed);
    // Adding through the command switches the logon start on; a drop leaves it off.
    EXPECT_FALSE(h.autostartOn());
}

INSTANTIATE_TEST_SUITE_P(Cases, Drop,
                         ::testing::Values(DropCase{"File", false, "", ".txt"},
                                           DropCase{"Folder", true, "/", "Folder"}),
                         test::CaseName());

TEST(DocumentCommands, NewStartsAnEmptyListAndSaveAsOverTheOpenFileKeepsIt)
{
    MainWindowHarness h;
    const QString a = h.files.file("a.txt");
    h.open(h.listOf(h.t.list.destination, {a}));
    h.t.dialogs.fileAnswers.push_back({true, {h.files.path("Fresh.hxl")}, {}, {}});
    h.trigger("newAction");
    EXPECT_EQ(h.t.list.path, h.files.path("Fresh.hxl"));
    EXPECT_EQ(h.t.list.entries.count(), 0);
    EXPECT_EQ(h.main().windowTitle(), QStringLiteral("هاربكس- مهمة نسخ يدوي [Fresh.hxl]"));
    // The list that was open before keeps its entry in its own file; New must not empty that one.
    EXPECT_TRUE(h.files.read(h.t.ctx.folders.defaultList()).contains(pathToBytes(a)));

    h.chooseFiles({a});
    h.trigger("addFileAction");
    // The chosen name is that of the list already open, so this is a save over itself: no message
    // may come up and the added entry must be in the file.
    h.t.dialogs.fileAnswers.push_back({true, {h.files.path("Fresh.hxl")}, {}, {}});
    h.trigger("saveAsAction");
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());
    EXPECT_TRUE(h.files.read("Fresh.hxl").endsWith(pathToBytes(a) + "\r\n"));
}

// --- Backing up from the window -----------------------------------------------

TEST(BackupNow, BacksUpTheListWithTheBusyDialogAndUnlocksTheWindow)
{
    for (const Language language : {Language::English, Language::Arabic}) {
        MainWindowHarness h(language);
        const QString item = h.files.file("report.odt", "content");
        h.open(h.listOf(h.t.list.destination, {item}));
        h.trigger("backupNowAction");
        const QStringList stored = QDir(h.t.list.destination).entryList(QDir::Files);
        // The copy's number stands between name and extension: report.odt is stored as
        // report«0001».odt on its first backup.
        EXPECT_TRUE(stored.contains(QStringLiteral("report«0001».odt"))) << editionName(language);
        EXPECT_FALSE(h.t.list.changed);
        EXPECT_EQ(h.lockedAtStart, QList<bool>{true});
        EXPECT_TRUE(h.main().isEnabled()); // unlocked again
        // The busy dialog showed the run and its end, and closes after the
        // reading pause.
        ProgressDialog* dialog = h.windows.progressDialog();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isClosingAfterPause());
        // The last line of the report is the same in both editions. Its count is checked apart,
        // because endsWith would not notice an earlier one.
        EXPECT_TRUE(dialog->reportText().endsWith(QStringLiteral("Done:  - \n")));
        EXPECT_EQ(dialog->reportText().count(QStringLiteral("Done:  - ")), 1); // the report ends once
        // The pause is 2000 milliseconds; the test checks the interval and then calls the timer's
        // work itself, so it does not have to wait.
        EXPECT_EQ(dialog->findChild<QTimer*>(QStringLiteral("closeTimer"))->interval(), 2000);
        dialog->closeFinished(); // what the timer does when it runs out
        EXPECT_FALSE(dialog->isVisible());
        // A backup started from the window leaves the program running, in contrast to the next
        // test, where the destination is missing.
        EXPECT_EQ(h.closeAllCalls, 0);
    }
}

TEST(BackupNow, AMissingDestinationEndsTheProgram)
{
    MainWindowHarness h;
    test::TestDir elsewhere(h.t.home.outsideTemp());
    const QString item = h.files.file("report.odt", "content");
    h.open(h.listOf(elsewhere.path("gone"), {item}));
    h.trigger("backupNowAction");
    EXPECT_EQ(h.closeAllCalls, 1);
}

// --- Help and about -------------------------------------------------------------

struct HelpCase {
    const char* name;
    Language language;
    const char* document;
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, OpensTheDocumentOfTheEditionAndSaysWhenItCannot)
{
    MainWindowHarness h(GetParam().language);
    h.open();
    // This folder is still empty, so the first help command finds no document. The files are made
    // further down.
    test::TestDir share;
    h.t.ctx.folders.shareDir = share.path();
    const QString document = share.path(QString::fromUtf8(GetParam().document));
    // A missing document is said in a box, not passed over in silence.
    h.trigger("helpAction");
    EXPECT_TRUE(h.t.launcher.paths.isEmpty());
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(withoutIsolates(h.t.dialogs.messages.first().text).contains(document));
    EXPECT_EQ(h.t.dialogs.messages.first().icon, MsgIcon::Warning);
    h.t.dialogs.clear();

    // Both documents exist from here on, so opening the wrong edition's one would be noticed.
    share.file("Help/harbex.htm", "<html lang=ar/>");
    share.file("Help/en/harbex.htm", "<html lang=en/>");
    h.trigger("helpAction");
    EXPECT_EQ(h.t.launcher.paths, QStringList({document}));
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty());

    // The desktop has no program for it: the box says so.
    h.t.launcher.failure = FsError::make(ENOEXEC, QStringLiteral("no program opens it"));
    h.trigger("helpAction");
    ASSERT_EQ(h.t.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.t.dialogs.messages.first().text.contains(QStringLiteral("no program opens it")));
}

INSTANTIATE_TEST_SUITE_P(Editions, Help,
                         ::testing::Values(HelpCase{"English", Language::English, "Help/en/harbex.htm"},
                                           HelpCase{"Arabic", Language::Arabic, "Help/harbex.htm"}),
                         test::CaseName());

// --- Right to left done right --------------------------------------------------

// Where a character of a text stands when the text is laid out in a
// paragraph that runs right to left: the x of its glyph.
qreal visualX(const QString& text, qsizetype index, const QFont& font)
{
    // Positions are taken from the glyphs after bidirectional reordering, so a smaller x means
    // further left on the screen, whatever the order in the string.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the text on one line; a wrapped text would put characters on lines whose
    // x values cannot be compared.
    line.setLineWidth(10000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(int(index), 1);
    if (runs.isEmpty() || runs.front().positions().isEmpty()) {
        // The function returns a value, and gtest's ASSERT macros need a void function, so the
        // failure is added by hand and 0 is returned.
        ADD_FAILURE() << "no glyph for character " << index;
        return 0;
    }
    return runs.front().positions().front().x();
}

TEST(RightToLeft, APathCellReadsLeftToRightInTheArabicEdition)
{
    MainWindowHarness h(Language::Arabic);
    const QString file = h.files.file("My Files/report.odt", "x");
    h.open(h.listOf(h.t.list.destination, {file}));
    QTreeView* details = h.listView().detailsView();
    EXPECT_EQ(details->layoutDirection(), Qt::RightToLeft);
    const QString location = h.t.list.entries.at(0).location;
    // shownText adds the isolating marks in a right-to-left view; taken out again, they leave the
    // stored path unchanged.
    const QString shown = IsolatingDelegate::shownText(location, BackupListModel::Location, details->layoutDirection());
    EXPECT_EQ(withoutIsolates(shown), location);
    // In the right-to-left line the path's leading "/" stands left of the
    // folder names, as the path reads; without the isolate it would stand at
    // the far right.
    const QFont font = details->font();
    // Looked up in the shown text and not in the path: the mark in front shifts the indexes.
    const qsizetype slash = shown.indexOf(QLatin1Char('/'));
    const qsizetype name = shown.indexOf(QStringLiteral("My Files"));
    EXPECT_LT(visualX(shown, slash, font), visualX(shown, name, font));
    // The counter-check: laid out bare, the same path puts its leading slash to the right of the
    // folder's name. It shows that the isolate is needed and that visualX can tell the two cases
    // apart.
    EXPECT_GT(visualX(location, 0, font), visualX(location, location.indexOf(QStringLiteral("My Files")), font))
        << "the bare path would be scrambled";
    // The type reads ".odt", not "odt.".
    const QString type = IsolatingDelegate::shownText(QStringLiteral(".odt"), BackupListModel::Type, Qt::RightToLeft);
    EXPECT_LT(visualX(type, type.indexOf(QLatin1Char('.')), font), visualX(type, type.indexOf(QLatin1Char('o')), font));
    // In the English edition cells are shown as they are.
    EXPECT_EQ(IsolatingDelegate::shownText(location, BackupListModel::Location, Qt::LeftToRight), location);
}

TEST(RightToLeft, TheBackupListKeepsTheLeftHalfInBothEditions)
{
    for (const Language language : {Language::English, Language::Arabic}) {
        MainWindowHarness h(language);
        h.open();
        h.main().resize(1000, 600);
        h.main().show();
        QTest::qWait(0);
        const QRect list = h.listView().geometry();
        const QRect restore = h.main().restorePane()->geometry();
        EXPECT_LT(list.left(), restore.left()) << editionName(language);
        EXPECT_LE(std::abs(list.width() - restore.width()), 2);
        // The strip's contents sit at the edge the edition reads from.
        const QRect sentence = h.strip().findChild<QLabel*>(QStringLiteral("copiesSentence"))->geometry();
        // Right to left, the sentence ends within 20 pixels of the strip's right edge; left to
        // right, it starts within 20 pixels of the left one.
        if (language == Language::Arabic)
            EXPECT_GT(sentence.right(), h.strip().width() - 20);
        else
            EXPECT_LT(sentence.left(), 20);
        h.main().hide();
    }
}

// --- Unattended runs and the window's state -------------------------------------

TEST(Unattended, NoMainWindowIsEverShown)
{
    MainWindowHarness h(Language::English, true);
    h.report->appendLine(QStringLiteral("line")); // the busy dialog, hidden
    h.windows.trayIcon()->show();
    h.windows.trayIcon()->restoreWindows(); // "Maximize"
    EXPECT_FALSE(h.main().isVisible());
    EXPECT_TRUE(h.windows.progressDialog()->isVisible());
    h.windows.progressDialog()->close(); // closing the busy dialog
    EXPECT_FALSE(h.main().isVisible());
    // Even a direct call to show the window has no effect in an unattended run.
    h.main().showMaximized();
    EXPECT_FALSE(h.main().isVisible());
}

struct CloseCase {
    const char* name;
    bool unattended;
    bool saved;
};

class CloseBox : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseBox, EndsTheProgramSavingAChangedListOnlyInAnInteractiveRun)
{
    MainWindowHarness h(Language::English, GetParam().unattended);
    h.open();
    h.t.list.changed = true;
    h.main().close();
    EXPECT_EQ(h.closeAllCalls, 1);
    // An unattended run leaves the change unsaved, so the flag stays set and the file shows no
    // header; an interactive run saves it and clears the flag.
    EXPECT_EQ(h.t.list.changed, !GetParam().saved);
    EXPECT_EQ(h.files.read(h.t.list.path).startsWith("BackupTo: "), GetParam().saved);
    EXPECT_TRUE(h.t.dialogs.messages.isEmpty()); // nothing asks first
}

INSTANTIATE_TEST_SUITE_P(Runs, CloseBox,
                         ::testing::Values(CloseCase{"Interactive", false, true}, CloseCase{"Unattended", true, false}),
                         test::CaseName());

TEST(WindowState, GeometryViewAndColumnWidthsAreRememberedBetweenStarts)
{
    // The two harnesses play two starts of the program. Just the settings pass from one to the
    // other, so what the second window shows must have come through them.
    MainWindowHarness first;
    first.open();
    first.main().showNormal();
    first.main().setGeometry(100, 80, 900, 500);
    first.trigger("largeIconsAction");
    // The width is set while the details view is out of sight behind the icons, and must be
    // remembered all the same.
    first.listView().detailsView()->setColumnWidth(BackupListModel::Date, 222);
    first.trigger("closeAction");
    ASSERT_EQ(first.closeAllCalls, 1);

    MainWindowHarness second;
    // Has to happen before open, after which the view and the width are already expected to be in
    // place.
    second.t.settings.values = first.t.settings.values;
    second.open();
    EXPECT_EQ(second.listView().viewMode(), ViewMode::LargeIcons);
    EXPECT_EQ(second.listView().detailsView()->columnWidth(BackupListModel::Date), 222);
    second.main().showLoaded();
    EXPECT_EQ(second.main().size(), QSize(900, 500));
    second.main().hide();
}

TEST(AboutBoxClicks, TheSplashStaysTheMenusBoxCloses)
{
    for (const Language language : {Language::English, Language::Arabic}) {
        MainWindowHarness h(language);
        AboutBox& box = *h.windows.aboutBox();
        box.showAsSplash();
        EXPECT_FALSE(box.closeButton()->isVisible());
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(box.findChild<QLabel*>(QStringLiteral("titleLabel")), Qt::LeftButton);
        EXPECT_TRUE(box.isVisible()) << editionName(language);
        // The main window closes the splash once it has loaded.
        h.open();
        h.main().showLoaded();
        EXPECT_FALSE(box.isVisible());

        h.trigger("aboutAction");
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.closeButton()->isVisible());
        QTest::mouseClick(box.findChild<QLabel*>(QStringLiteral("descriptionLabel")), Qt::LeftButton);
        QTest::mouseClick(box.findChild<QLabel*>(QStringLiteral("versionLabel")), Qt::LeftButton);
        EXPECT_TRUE(box.isVisible()) << "the description and the version do nothing";
        QTest::mouseClick(box.webAddressLabel(), Qt::LeftButton);
        EXPECT_EQ(h.t.launcher.webAddresses.size(), 1);
        EXPECT_TRUE(h.t.launcher.webAddresses.front().startsWith(QStringLiteral("http")));
        // Of the labels clicked here this is the one that closes the box, as the close button
        // does.
        QTest::mouseClick(box.findChild<QLabel*>(QStringLiteral("revisionLabel")), Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());

        h.trigger("aboutAction");
        QTest::mouseClick(box.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        h.main().hide();
    }
}

} // namespace
} // namespace harbex
