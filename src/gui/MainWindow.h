#pragma once

#include "core/restore/RestoreCopy.h"
#include "core/runtime/RunStatus.h"
#include "gui/Editions.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;

namespace harbex {

struct BackupList;
struct Context;
struct DocumentOutcome;
struct EditOutcome;
struct PendingAdd;
struct RunResult;
struct ScheduleChoice;
struct ScheduleOutcome;
enum class Frequency;
class AutostartSwitch;
class DesktopNotifier;
class ServiceManager;
class VerifyDialog;
class BackupListModel;
class JobRunner;
class BackupListView;
class DestinationStrip;
class ListEditor;
class ProgressReport;
class RestorePane;
class VolumeSource;

// The main window in the edition of the interface language: the toolbar,
// the strip with the copies count and the destination drive, the backup list
// on the left half and the restore lists on the right half. Its menus and
// toolbar only dispatch: every command is one QAction, shared by its menu
// item and its toolbar button, whose slot calls the core (the document, the
// list editing, the backup run, the restore pane, the cleaner) and shows the
// outcome. Long commands lock the window around their work.
//
// Closing the window, by any means, saves a changed list (not in an
// unattended run) and asks for the end of the program; while a job runs it
// asks first whether to stop it. In an unattended run the window is never
// shown. Long jobs report to the progress report given and stop when the
// cancel request is set; the backup runs and the cleaning write the run log,
// and the status line says how the last run ended and how old the last good
// copy is.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Context& ctx, JobRunner& jobs, Language language);
    ~MainWindow() override;

    Language language() const { return m_language; }

    // The window's load, before the list is read: shows the list's entries,
    // fills the drive box (and removes the drives' empty "Backup" folders),
    // shows the logon-start tick, the list's destination and copies count
    // and the recent lists, and sets the caption.
    void open(BackupList& list);
    // Reads the list file at path into the open list (creating an empty one
    // when none exists) and shows it: its entries, its destination in the
    // drive box, its copies count. Failures go to the common error box; a
    // file that cannot be read leaves the list as it was.
    void loadList(const QString& path);
    // Once the list is loaded: the caption, the last entry selected, the
    // window shown (as the user left it, else maximized) and the splash
    // closed.
    void showLoaded();
    // The one-item list of "harbex FILE": adding and deleting are disabled.
    void setOneItemList(bool oneItem);

    // The report of the window's long jobs (the busy dialog, or standard
    // output without a display).
    void setProgressReport(ProgressReport* report);

    // Where the drive box finds the mounted volumes (tests offer their own).
    void setVolumeSource(const VolumeSource* volumes) { m_volumes = volumes; }

    // What the schedules, the run records and the alert of an old backup
    // ask (MainWindowTools.cpp): the clock (UTC), the user's service manager
    // and the desktop's notices. Unset ones are the program's own:
    // systemctl, the desktop's notification service over the session bus.
    struct DesktopServices {
        std::function<QDateTime()> now;
        ServiceManager* manager = nullptr;
        DesktopNotifier* desktop = nullptr;
    };
    void setDesktopServices(const DesktopServices& services);
    // Tools > Back up: how often the default list is backed up by itself.
    void chooseSchedule(Frequency frequency);
    // "Last backup: …" of the open list, from its run records.
    QString lastBackupText() const;
    // The status line: how the last run ended, "Last backup: …".
    QLabel* lastRunLabel() const { return m_lastRunLabel; }
    QLabel* lastBackupLabel() const { return m_lastBackupLabel; }

    BackupListView* backupList() const { return m_backupList; }
    RestorePane* restorePane() const { return m_restore; }
    DestinationStrip* strip() const { return m_strip; }
    QToolBar* toolBar() const { return m_toolBar; }

public slots:
    // File
    void newList();
    void openList();
    void saveList();
    void saveListAs();
    void closeProgram();
    void openDefaultList();
    void openRecentList(int index);
    // File To Backup
    void backupNow();
    void addFile();
    void addFiles();
    void addFolder();
    void deleteFromList();
    void clearList();
    void openSelectedFile();
    void editExclusions();
    // View: the list view that has the focus, else the backup list.
    void showLargeIcons();
    void showSmallIcons();
    void showList();
    void showDetails();
    void alignNone();
    void alignLeft();
    void alignTop();
    // Tools
    void toggleAutostart();
    // The arrival of the default list's destination starts a backup, or not.
    void toggleBackupOnArrival();
    void verifyBackups();
    void deleteTempFiles();
    void changeLanguage();
    // Help
    void showHelp();
    void showAbout();
    // The newest run log, opened by the desktop.
    void openRunLog();

    // In an unattended run the window never shows.
    void setVisible(bool visible) override;

signals:
    // The user asked for the about box.
    void aboutRequested();
    // The window has loaded or become active: the splash may go.
    void splashDone();
    // Every window closes and the program ends (Close, the close box, the
    // language switch, a run without its destination).
    void endRequested();
    // A run of the open list from the window was counted in its records
    // (its "Last backup: …" may read otherwise now).
    void runRecorded();
    // The look at the open list's records when the window opened has ended;
    // the user was told when its last good copy had grown old.
    void backupAgeChecked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // MainWindowActions.cpp
    void createActions();
    void createMenus();
    void createToolBar();
    void showRecentFiles();
    // MainWindowCommands.cpp
    ListEditor editor();
    void runAdd(PendingAdd add);
    void showEdit(const EditOutcome& outcome);
    void showDocument(const DocumentOutcome& outcome);
    void dropUrls(const QList<QUrl>& urls);
    void setViewMode(int mode);
    void setArrangement(int arrangement);
    QAbstractItemView* focusedRestoreView() const;
    // MainWindowTools.cpp
    void addBackupListTools(QMenu* menu);
    void addTools(QMenu* menu);
    void showSchedule();
    void switchAutoBackup(bool on, const QString& openList);
    void applySchedule(const ScheduleChoice& choice);
    void showScheduleOutcome(const ScheduleChoice& choice, const ScheduleOutcome& outcome);
    void followWithArrivalWatch();
    void describeFoldersAgain();
    void runVerify(VerifyDialog* dialog, bool quick);
    void alertIfBackupIsOld();
    std::function<QDateTime()> clock() const;
    static void recordRun(Context& ctx, ProgressReport& report, const QString& listPath, const QString& destination,
                          const RunResult& result, const QDateTime& at);
    // MainWindowStatus.cpp
    class EndKept;
    struct LoggedRun;
    std::shared_ptr<LoggedRun> startLoggedRun(const QString& what);
    static void sayUnlogged(LoggedRun& run);
    static void endLoggedRun(LoggedRun& run, RunStatus status);
    void createStatusBar();
    void showLastBackup();
    void showRunOutcome(const EndKept& end, const QDateTime& at);
    void showRestoreOutcome(const restore::RestoreResult& result);
    QString shownPath(const QString& path) const;
    bool openWithDesktop(const QString& path);
    // MainWindow.cpp
    bool askToStopRun();
    void sizeWindow();
    void showListSettings();
    void chooseDestination(const QString& destination);
    void noteCopies(int copies, bool byUser);
    void followEntry(int row);
    void updateCaption();
    void saveBeforeClosing();
    void saveWindowState();
    void restoreViewState();
    bool restoreGeometryState();

    Context& m_ctx;
    JobRunner& m_jobs;
    ProgressReport* m_progress = nullptr;
    Language m_language;
    BackupList* m_list = nullptr;
    BackupListModel* m_model = nullptr;
    std::unique_ptr<VolumeSource> m_systemVolumes;
    const VolumeSource* m_volumes = nullptr;
    std::unique_ptr<AutostartSwitch> m_autostart;
    bool m_oneItemList = false;
    // The Tools menu's schedules and verify, the exclusions and the alert of
    // an old backup (MainWindowTools.h).
    struct Tools;
    std::unique_ptr<Tools> m_tools;

    QToolBar* m_toolBar = nullptr;
    DestinationStrip* m_strip = nullptr;
    BackupListView* m_backupList = nullptr;
    RestorePane* m_restore = nullptr;
    QLabel* m_lastRunLabel = nullptr;
    QLabel* m_lastBackupLabel = nullptr;
    QLabel* m_restoreLabel = nullptr;
    QPushButton* m_runLogButton = nullptr;

    // File
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_closeAction = nullptr;
    std::array<QAction*, 4> m_recentActions{}; // 0: the default list
    // File To Backup
    QAction* m_backupAction = nullptr;
    QAction* m_addFileAction = nullptr;
    QAction* m_addFilesAction = nullptr;
    QAction* m_addFolderAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_openFileAction = nullptr;
    // View
    std::array<QAction*, 4> m_viewActions{};
    std::array<QAction*, 3> m_alignActions{};
    // Tools, Help, language
    QAction* m_autostartAction = nullptr;
    QAction* m_deleteTempAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_languageAction = nullptr;
};

} // namespace harbex
