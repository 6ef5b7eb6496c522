// The main window's commands as actions, and the menus and the toolbar that
// share them.

#include "core/runtime/Context.h"
#include "core/settings/RecentFiles.h"
#include "gui/BackupListView.h"
#include "gui/Icons.h"
#include "gui/MainWindow.h"
#include "gui/RestorePane.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace harbex {

namespace {

// Keeps a toolbar button from showing a tool tip (the view buttons have none).
class NoToolTip : public QObject {
public:
    using QObject::QObject;

protected:
    // Works on whatever object it is installed on and keeps no state, so createToolBar lets one
    // instance serve all the view buttons. It sits on the buttons and not on the actions, so the
    // same actions in the View menu are untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the event here, before the button sees it. Without this Qt would
        // show a tip even though none is set, because an action's tool tip falls back to its text.
        if (event->type() == QEvent::ToolTip)
            return true;
        // Everything else must pass on, or the button would no longer paint or react to clicks.
        return QObject::eventFilter(watched, event);
    }
};

// Qt takes a single ampersand in a menu text as the mark of a shortcut letter and hides it, while
// a doubled one is drawn as one. A list named "R&D" therefore becomes "R&&D" and reads "R&D" in
// the menu.
QString escapedMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

// Must run before createMenus, createToolBar and updateCaption, which use these pointers
// unchecked, and after the constructor has made the backup list, to which the delete action is
// added. The window is the parent of each action, so none is deleted by hand.
void MainWindow::createActions()
{
    // Gives each action its window parent and an object name, by which findChild can reach it
    // whatever the language of its text. An action made without an icon gets an empty one.
    auto make = [this](const char* name, const QString& text, const QIcon& icon = QIcon()) {
        auto* action = new QAction(icon, text, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    // File
    m_newAction =
        make("newAction", tr("&New"), commandIcon(QStringLiteral("document-new"), QStringLiteral("file-new")));
    m_newAction->setToolTip(tr("ملف جديد"));
    // Standard keys follow the platform's own binding, whereas backing up and restoring use fixed
    // key combinations.
    m_newAction->setShortcut(QKeySequence::New);
    connect(m_newAction, &QAction::triggered, this, &MainWindow::newList);
    m_openAction =
        make("openAction", tr("&Open"), commandIcon(QStringLiteral("document-open"), QStringLiteral("file-open")));
    m_openAction->setToolTip(tr("فتح ملف موجود"));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openList);
    m_saveAction =
        make("saveAction", tr("&Save"), commandIcon(QStringLiteral("document-save"), QStringLiteral("file-save")));
    m_saveAction->setToolTip(tr("حفظ الملف الحالي"));
    m_saveAction->setShortcut(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveList);
    m_saveAsAction = make("saveAsAction", tr("Save &As"),
                          commandIcon(QStringLiteral("document-save-as"), QStringLiteral("file-save-as")));
    m_saveAsAction->setToolTip(tr("حفظ الملف الحالي باسم جديد"));
    m_saveAsAction->setShortcut(QKeySequence::SaveAs);
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveListAs);
    m_closeAction =
        make("closeAction", tr("&Close"), commandIcon(QStringLiteral("application-exit"), QStringLiteral("file-exit")));
    m_closeAction->setToolTip(tr("إغلاق البرنامج"));
    m_closeAction->setShortcut(QKeySequence::Close);
    connect(m_closeAction, &QAction::triggered, this, &MainWindow::closeProgram);
    // Slot 0 is the fixed entry for the default list. It keeps its text and stays visible, as
    // showRecentFiles changes only its tool tip.
    m_recentActions[0] = make("autoBackupFilesAction", tr("A&uto Backup Files"));
    connect(m_recentActions[0], &QAction::triggered, this, &MainWindow::openDefaultList);
    // Slots 1 to 3 start hidden and without text, and showRecentFiles fills them once there are
    // captions to show.
    for (int i = 1; i < int(m_recentActions.size()); ++i) {
        // The named array has to outlive the call below, which receives only a pointer into it.
        // For i = 2 the name is "recentFile2Action".
        const QByteArray name = "recentFile" + QByteArray::number(i) + "Action";
        m_recentActions[size_t(i)] = make(name.constData(), QString());
        m_recentActions[size_t(i)]->setVisible(false);
        // The index is captured by value because the loop variable is gone when the user picks the
        // entry. It counts from 1, the same number showRecentFiles passes to recentFile.
        connect(m_recentActions[size_t(i)], &QAction::triggered, this, [this, i] { openRecentList(i); });
    }

    // File To Backup
    m_backupAction = make("backupNowAction", tr("&Backup now"), commandIcon(QString(), QStringLiteral("backup")));
    m_backupAction->setToolTip(tr("نسخ احطياطي"));
    m_backupAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(m_backupAction, &QAction::triggered, this, &MainWindow::backupNow);
    m_addFileAction = make("addFileAction", tr("Add &File"), commandIcon(QString(), QStringLiteral("add-file")));
    m_addFileAction->setToolTip(tr("إضافة ملف"));
    connect(m_addFileAction, &QAction::triggered, this, &MainWindow::addFile);
    m_addFilesAction =
        make("addFilesAction", tr("Add &may files"), commandIcon(QString(), QStringLiteral("add-files")));
    m_addFilesAction->setToolTip(tr("إضافة جميع الملفات الموجودة في موقع معين"));
    connect(m_addFilesAction, &QAction::triggered, this, &MainWindow::addFiles);
    m_addFolderAction =
        make("addFolderAction", tr("Add f&older"), commandIcon(QString(), QStringLiteral("add-folder")));
    m_addFolderAction->setToolTip(tr("إضافة مجلد"));
    connect(m_addFolderAction, &QAction::triggered, this, &MainWindow::addFolder);
    m_deleteAction = make("deleteAction", tr("&Delelte file from list"),
                          commandIcon(QStringLiteral("edit-delete"), QStringLiteral("delete")));
    // The Delete key deletes in the list that has the focus.
    m_deleteAction->setShortcut(QKeySequence::Delete);
    // With the default window-wide context the key would also fire while the focus is elsewhere,
    // for example in the restore lists, and remove an entry from the backup list.
    m_deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This context is judged from the widgets the action has been added to, so without this line
    // the key would do nothing in the backup list. The menu entry alone does not give it that
    // reach.
    m_backupList->addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &MainWindow::deleteFromList);
    m_clearAction = make("clearListAction", tr("&Clear all list"),
                         commandIcon(QStringLiteral("edit-clear"), QStringLiteral("delete-all")));
    connect(m_clearAction, &QAction::triggered, this, &MainWindow::clearList);
    m_openFileAction =
        make("openSelectedFileAction", tr("&Open selected file"), commandIcon(QString(), QStringLiteral("open-item")));
    connect(m_openFileAction, &QAction::triggered, this, &MainWindow::openSelectedFile);

    // View
    m_viewActions[0] =
        make("largeIconsAction", tr("&Large Icons"), commandIcon(QString(), QStringLiteral("view-large-icons")));
    // The order in this array is the order of the entries in the View menu and of the buttons in
    // the last toolbar group, since both are built by walking it.
    connect(m_viewActions[0], &QAction::triggered, this, &MainWindow::showLargeIcons);
    m_viewActions[1] =
        make("smallIconsAction", tr("&Small Icons"), commandIcon(QString(), QStringLiteral("view-small-icons")));
    connect(m_viewActions[1], &QAction::triggered, this, &MainWindow::showSmallIcons);
    m_viewActions[2] = make("listAction", tr("L&ist"), commandIcon(QString(), QStringLiteral("view-list")));
    connect(m_viewActions[2], &QAction::triggered, this, &MainWindow::showList);
    m_viewActions[3] = make("detailsAction", tr("&Details"), commandIcon(QString(), QStringLiteral("view-details")));
    connect(m_viewActions[3], &QAction::triggered, this, &MainWindow::showDetails);
    // The alignment actions appear in the View menu only; the toolbar has no buttons for them.
    m_alignActions[0] = make("alignNoneAction", tr("Alignment &none"));
    connect(m_alignActions[0], &QAction::triggered, this, &MainWindow::alignNone);
    m_alignActions[1] = make("alignLeftAction", tr("Alignment L&eft"));
    connect(m_alignActions[1], &QAction::triggered, this, &MainWindow::alignLeft);
    m_alignActions[2] = make("alignTopAction", tr("Alignment &Top"));
    connect(m_alignActions[2], &QAction::triggered, this, &MainWindow::alignTop);

    // Tools
    m_autostartAction = make("autostartAction", tr("&Activate Auto Backup"));
    m_autostartAction->setCheckable(true);
    m_autostartAction->setChecked(true);
    // The signal is triggered and not toggled, so the slot runs when the user picks the entry but
    // not when code sets the tick. Qt has already flipped the tick by the time the slot is called.
    connect(m_autostartAction, &QAction::triggered, this, &MainWindow::toggleAutostart);
    m_deleteTempAction = make("deleteTempFilesAction", tr("&Delete all temp files"));
    connect(m_deleteTempAction, &QAction::triggered, this, &MainWindow::deleteTempFiles);

    // Help and the language
    m_helpAction = make("helpAction", tr("&Help", "command"),
                        commandIcon(QStringLiteral("help-contents"), QStringLiteral("help")));
    m_helpAction->setShortcut(QKeySequence::HelpContents);
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::showHelp);
    m_aboutAction =
        make("aboutAction", tr("&About"), commandIcon(QStringLiteral("help-about"), QStringLiteral("about")));
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    m_languageAction = make("changeLanguageAction", tr("&Change the Language and CLOSE"));
    connect(m_languageAction, &QAction::triggered, this, &MainWindow::changeLanguage);
}

// Needs the actions of createActions and the restore pane to exist already. The menus stand in the
// bar in the order they are made here.
void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    // The bar owns the menu it creates, so the returned pointer is only for filling it.
    auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = menu("fileMenu", tr("&File"));
    file->addActions({m_newAction, m_openAction, m_saveAction, m_saveAsAction, m_closeAction});
    file->addSeparator();
    for (QAction* recent : m_recentActions)
        file->addAction(recent);
    // A recent list shows its full path when the pointer rests on it.
    file->setToolTipsVisible(true);
    // The recent lists as the settings hold them now, also when another run
    // of the program changed them.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::showRecentFiles);

    QMenu* backup = menu("backupListMenu", tr("File &To Backup"));
    backup->addAction(m_backupAction);
    backup->addSeparator();
    backup->addActions({m_addFileAction, m_addFilesAction, m_addFolderAction});
    backup->addSeparator();
    backup->addActions({m_deleteAction, m_clearAction});
    backup->addSeparator();
    backup->addAction(m_openFileAction);
    addBackupListTools(backup);

    // The restore pane's own commands.
    // Restoring has its shortcut as backing up has.
    m_restore->restoreAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* restore = menu("restoreListMenu", tr("&Restore List"));
    // Adding an action to a menu does not hand over ownership. The first two are also put on the
    // toolbar, so disabling one of them in the pane greys out the menu entry and the button
    // together.
    restore->addActions({m_restore->restoreAction(), m_restore->restoreToAction(), m_restore->openCopyAction(),
                         m_restore->openCopyTreeAction()});
    restore->addSeparator();
    restore->addActions({m_restore->compareWithPresentAction(), m_restore->compareCopiesAction()});
    restore->addSeparator();
    restore->addActions({m_restore->deleteCopyAction(), m_restore->deleteCopiesAction()});

    QMenu* view = menu("viewMenu", tr("&View"));
    for (QAction* a : m_viewActions)
        view->addAction(a);
    view->addSeparator();
    for (QAction* a : m_alignActions)
        view->addAction(a);

    QMenu* tools = menu("toolsMenu", tr("T&ools"));
    tools->addAction(m_autostartAction);
    addTools(tools);
    QMenu* maintenance = tools->addMenu(tr("&Computer Maintenance"));
    maintenance->setObjectName(QStringLiteral("maintenanceMenu"));
    maintenance->addAction(m_deleteTempAction);

    QMenu* help = menu("helpMenu", tr("&Help", "menu"));
    help->addActions({m_helpAction, m_aboutAction});

    // The other language: "Arabic" in the English edition, "English" in the
    // Arabic one.
    QMenu* language = menu("languageMenu", tr("A&rabic"));
    language->addAction(m_languageAction);
}

// Reuses the actions of createActions and the restore pane, so a button and its menu entry share
// state, icon and slot.
void MainWindow::createToolBar()
{
    m_toolBar = new QToolBar(tr("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A right click on the bar would otherwise reach QMainWindow, whose own popup menu lets the
    // user hide toolbars.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Four groups: the file, adding, backing up and restoring, the views.
    m_toolBar->addActions({m_newAction, m_openAction, m_saveAction, m_saveAsAction, m_closeAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_addFileAction, m_addFilesAction, m_addFolderAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_backupAction, m_restore->restoreAction(), m_restore->restoreToAction()});
    m_toolBar->addSeparator();
    // The toolbar is the parent, so the filter lives as long as the buttons it watches.
    auto* noTip = new NoToolTip(m_toolBar);
    for (QAction* a : m_viewActions) {
        // The toolbar creates the button while adding the action, so it can be looked up only
        // afterwards. The lookup gives null when an action has no widget.
        m_toolBar->addAction(a);
        if (QWidget* button = m_toolBar->widgetForAction(a))
            button->installEventFilter(noTip);
    }
}

// Runs when a list is opened and again each time the File menu is about to show, so it must set
// text, tip and visibility afresh for every recent slot, including those that have become empty.
void MainWindow::showRecentFiles()
{
    const QStringList captions = recentMenuCaptions(m_ctx);
    m_recentActions[0]->setToolTip(m_ctx.folders.defaultList());
    for (int i = 1; i < int(m_recentActions.size()); ++i) {
        // Captions count from 0 and slots from 1. Past the end value() gives an empty string: with
        // two captions, slots 1 and 2 take captions 0 and 1, and slot 3 gets an empty one and is
        // hidden below. Captions beyond the third are not shown.
        const QString caption = captions.value(i - 1);
        m_recentActions[size_t(i)]->setText(escapedMenuText(caption));
        // The path is looked up only for a slot that has a caption; an empty slot loses the tip it
        // may have had before.
        m_recentActions[size_t(i)]->setToolTip(caption.isEmpty() ? QString() : recentFile(m_ctx, i));
        m_recentActions[size_t(i)]->setVisible(!caption.isEmpty());
    }
}

} // namespace harbex
