#include "app/Program.h"

#include "app/ScheduledStart.h"
#include "app/StoreCommands.h"
#include "app/VerifyCommand.h"

#include "core/BuildInfo.h"
#include "core/cleaner/CleanerJob.h"
#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/engine/Destination.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/CommandLine.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"
#include "core/runtime/QueuedDialogs.h"
#include "core/runtime/RunLog.h"
#include "core/runtime/RunNotice.h"
#include "core/runtime/RunStatus.h"
#include "core/runtime/StopSignals.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreLayout.h"
#include "core/system/Autostart.h"
#include "core/system/Language.h"
#include "core/util/FileTree.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/PosixFileSystem.h"
#include "core/util/Wildcard.h"
#include "gui/AboutBox.h"
#include "gui/DesktopLauncher.h"
#include "gui/DesktopNotifications.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLock.h"
#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/QtDialogs.h"
#include "gui/RestorePane.h"
#include "gui/Translations.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace harbex {

namespace {

const char kUsage[] =
    "Usage: harbex [switch] [path]\n"
    "\n"
    "Without a switch Harbex opens a backup list in its main window: the default\n"
    "list, the list (.hxl) given as path, or a one-item list for the file given.\n"
    "\n"
    "Switches (letter case does not matter):\n"
    "  /B, /Backup [list.hxl | path]  back up the default list, the list given,\n"
    "                                 or one file, folder or folder rule (\"dir/*\")\n"
    "  /S, /Startup                   back up the default list when a schedule\n"
    "                                 (at logon, hourly, daily, weekly) is on;\n"
    "                                 otherwise do nothing\n"
    "  /S --if-due                    the same, only when the last complete backup\n"
    "                                 is older than the schedule's period\n"
    "  /R, /Restore [path]            open the restore view\n"
    "  /D, /Dele Temp                 delete temporary files\n"
    "  /V, /Verify [list.hxl] [--quick]\n"
    "                                 compare copy 1 of every item of the default\n"
    "                                 list (or the list given) with its source and\n"
    "                                 check the store; --quick: sizes and dates only\n"
    "  /Author                        show the author's name\n"
    "\n"
    "Store commands (no window, no display needed):\n"
    "  --copies PATH                  list the stored copies of the item of PATH:\n"
    "                                 number, copied, item date, bytes, copy\n"
    "  --restore PATH [--copy N] [--to FOLDER] [--only SUBPATH]... [--yes]\n"
    "                                 restore copy N (default 1, or U01 and so\n"
    "                                 on) of the item of PATH where it came\n"
    "                                 from, or into FOLDER; with --only just\n"
    "                                 those files or sub-folders of a folder\n"
    "                                 copy. What it replaces is kept as a\n"
    "                                 safety copy first; without --yes nothing\n"
    "                                 is replaced (status 2, saying what would be)\n"
    "  --find PATTERN [LIST | FOLDER] names matching PATTERN (* and ?, any\n"
    "                                 letter case) in every copy of every item\n"
    "  --list LIST.hxl, --store FOLDER\n"
    "                                 the store: the destination of that list,\n"
    "                                 or that folder (default: the default\n"
    "                                 list's destination)\n"
    "  --help                         show this text\n"
    "  --version                      show the version\n"
    "\n"
    "Exit status: 0 the job went through (/V: no difference), 1 some item or\n"
    "file failed (/V: some difference) or the run was stopped (Close, Cancel or\n"
    "Exit, SIGINT, SIGTERM, SIGHUP), 2 the command line or the list could not\n"
    "be used.\n";

void printTo(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QtMessageHandler g_qtHandler = nullptr;

// Qt's own notices go to standard error as usual, but for the one about a
// missing XDG_RUNTIME_DIR, which every run from cron would otherwise mail.
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool isWindowlessPlatform(QStringView name)
{
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

// Whether the run goes without a display: the platform Qt is asked for shows
// nothing (offscreen or minimal, as set when there is no display), and no
// "-platform" on the command line asks for another one. Such a run never
// builds a window, so it starts on Qt Core alone, without loading a platform
// plugin, the fonts or the window system's libraries.
bool runsWithoutWindows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return false;
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return isWindowlessPlatform(QStringView(platform).left(platform.indexOf(QLatin1Char(':'))));
}

// The job of a run without a window that reports how it ended; none for
// the others ("/R" shows its window, "/Author" its message).
std::optional<RunJob> runJobOf(const CommandLine& line, const AppFolders& folders)
{
    if (line.isDeleteTemp())
        return RunJob{RunJob::Kind::DeleteTempFiles, QString()};
    if (!line.isBackup())
        return std::nullopt;
    if (line.argument.isEmpty())
        return RunJob{RunJob::Kind::DefaultList, folders.defaultList()};
    if (isListFileName(line.argument))
        return RunJob{RunJob::Kind::List, line.argument};
    return RunJob{RunJob::Kind::OnePath, line.argument};
}

// What the start leaves to the caller.
struct StartResult {
    bool runEventLoop = false;
    RunStatus status = RunStatus::Ok;
};

// The application: owns the services, the windows and the open list of one
// run, dispatches the command line, starts the jobs of a run without a
// window and ends the program.
class Program {
public:
    // headless: the run has no display; otherwise the windowing platform
    // of the application decides.
    explicit Program(bool headless)
    {
        m_ctx.folders = AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(),
                                                    QCoreApplication::applicationFilePath());
        m_ctx.fs = &m_fs;
        m_ctx.headless = headless || isWindowlessPlatform(QGuiApplication::platformName());
        if (m_ctx.headless)
            m_dialogs = std::make_unique<PrintedDialogs>();
        else
            m_dialogs = std::make_unique<QtDialogs>([this] { return dialogParent(); });
        // Jobs ask from their own threads; the boxes show on this one.
        m_jobDialogs = std::make_unique<QueuedDialogs>(*m_dialogs, m_jobs, m_jobs.cancel());
        m_ctx.dialogs = m_jobDialogs.get();
        m_ctx.launcher = &m_launcher;
        m_settings = std::make_unique<QtSettingsStore>(m_ctx.folders.settingsFile);
        m_ctx.settings = m_settings.get();
        if (m_ctx.headless)
            m_progress = &m_printedReport;
        else
            m_progress = &m_queuedReport;
        m_windows.setProgressReport(m_progress);
        m_windows.closeAll = [this] { closeAllWindows(); };
        // The program ends once the job it asked to stop has cleaned up.
        QObject::connect(&m_jobs, &JobRunner::finished, [this] {
            if (m_exitAfterJob)
                closeAllWindows();
        });
    }

    StartResult start(const QStringList& arguments);
    CancelRequest& cancel() { return m_jobs.cancel(); }

    // Ends the program at once with the run's status; a run without a window
    // says first how it ended.
    [[noreturn]] void exitNow(RunStatus status)
    {
        endRun(status);
        std::fflush(stdout);
        std::fflush(stderr);
        // Settings are written through at once, so nothing is left to flush;
        // the windows go with the process.
        ::_exit(int(status));
    }

    // Closes every window, then ends the program with the run's status. A
    // job that is running is asked to stop first: it removes its temporary
    // copy, and the program ends when it has returned, with status 1 at
    // least.
    void closeAllWindows()
    {
        if (m_jobs.isRunning()) {
            m_exitAfterJob = true;
            m_jobs.cancel().request(CancelRequest::Cause::ProgramExit);
            return;
        }
        if (m_exitAfterJob)
            noteStatus(RunStatus::ItemFailed);
        if (m_windows.progressDialog())
            m_windows.progressDialog()->hide();
        if (m_windows.trayIcon())
            m_windows.trayIcon()->hide();
        if (m_windows.aboutBox())
            m_windows.aboutBox()->close();
        if (m_windows.mainWindow())
            m_windows.mainWindow()->hide();
        exitNow(m_status);
    }

    // SIGINT, SIGTERM or SIGHUP: the running job was asked to stop (the
    // signal set the cancel request); the program ends as by "Exit", the
    // open list of a window saved first.
    void stopOnSignal()
    {
        if (m_windows.mainWindow() && !m_ctx.unattended)
            m_windows.mainWindow()->closeProgram();
        else
            closeAllWindows();
    }

private:
    void noteStatus(RunStatus status) { m_status = worse(m_status, status); }
    void failStart(const Failure& failure)
    {
        showFailure(*m_ctx.dialogs, failure);
        noteStatus(RunStatus::Unusable);
    }
    static Failure pathNotFound(int line)
    {
        return Failure::at(ErrorSite::ProgramStart, line,
                           FsError::make(4008, QCoreApplication::translate("Program", "Path not found")));
    }
    bool isExistingFile(const QString& path) const { return m_fs.info(path).isFile(); }
    void loadList(const QString& path) { m_windows.mainWindow()->loadList(path); }
    void noteRun(const RunResult& result)
    {
        noteStatus(result.status);
        if (result.destinationMissing)
            exitNow(m_status); // a run cannot go on without its destination
    }
    void showMainWindow();
    StartResult openInteractive(const CommandLine& line);
    StartResult openRestoreView(const CommandLine& line);
    StartResult startBackup(const CommandLine& line);
    bool openWindows(const CommandLine& line);
    StartResult startCommand(const CommandLine& line);
    void startRunLog(const QStringList& arguments);
    void endRun(RunStatus status);
    // The busy dialog's parent: a question a job asks while the dialog is
    // up belongs to it, any other box to the main window.
    QWidget* dialogParent() const
    {
        if (m_windows.progressDialog() && m_windows.progressDialog()->isVisible())
            return m_windows.progressDialog();
        return m_windows.mainWidget();
    }
    // Starts the job of a run without a window; the program goes on in its
    // event loop until the job has ended.
    template <typename Task, typename Then>
    StartResult startUnattended(Task task, Then then)
    {
        m_jobs.start(std::move(task), &m_jobs, std::move(then));
        return {true, m_status};
    }
    // An unattended job has ended: the program ends, unless the user brought
    // the busy dialog up and it is still on screen (its end's reading pause,
    // or the report kept by the tick); then it ends when the dialog closes.
    void afterUnattendedJob()
    {
        if (!m_view || !m_view->keepsReportOpen()) {
            closeAllWindows();
            return;
        }
        QObject::connect(m_windows.progressDialog(), &ProgressDialog::closed, [this] { closeAllWindows(); });
    }

    PosixFileSystem m_fs;
    JobRunner m_jobs;
    std::unique_ptr<UserDialogs> m_dialogs;      // on screen, or printed
    std::unique_ptr<QueuedDialogs> m_jobDialogs; // the same as jobs ask them
    QtDesktopLauncher m_launcher;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<EditionTranslation> m_translation; // of a run without a display
    WindowSet m_windows{m_jobs};
    std::unique_ptr<MainWindowLock> m_lock;
    QueuedReport m_queuedReport;   // the windows' report
    PrintedReport m_printedReport; // without a display
    std::unique_ptr<ProgressView> m_view;
    ProgressReport* m_progress = nullptr; // one of the reports, or the run log over it
    std::optional<RunJob> m_job;          // the job of a run without a window
    std::unique_ptr<RunLog> m_log;
    std::unique_ptr<LoggedReport> m_loggedReport;
    std::unique_ptr<LoggedDialogs> m_loggedDialogs;
    bool m_ended = false;
    BackupList m_list;
    Context m_ctx;
    ScheduledStart m_runs{m_ctx, m_jobs.cancel()}; // scheduled runs, and the records of every list run
    RunStatus m_status = RunStatus::Ok;
    bool m_exitAfterJob = false;
};

void Program::showMainWindow()
{
    m_windows.mainWindow()->showLoaded(); // closes the splash once the window has loaded
}

StartResult Program::openInteractive(const CommandLine& line)
{
    // The window loads first: its drive box then follows the list's
    // destination as the list is read.
    m_windows.mainWindow()->open(m_list);
    const QString& argument = line.argument;
    if (!argument.isEmpty() && isListFileName(argument)) {
        if (!isExistingFile(argument)) {
            failStart(pathNotFound(150));
            return {false, m_status};
        }
        loadList(argument);
    } else if (!argument.isEmpty()) {
        if (!isExistingFile(argument)) {
            failStart(pathNotFound(160));
            return {false, m_status};
        }
        // A one-item list for the file given.
        path::removeTree(m_fs, m_ctx.folders.oneFileList());
        loadList(m_ctx.folders.oneFileList());
        for (const Failure& f : addToList(m_ctx, m_list, argument))
            showFailure(*m_ctx.dialogs, f);
        m_list.changed = true;
        showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, m_list));
        m_windows.mainWindow()->setOneItemList(true);
    } else {
        loadList(m_ctx.folders.defaultList());
    }
    showMainWindow();
    return {true, RunStatus::Ok};
}

// "/R" and "/Restore [PATH]": the main window as the restore view, on the
// item of PATH (a stored copy's path: its store and that copy). The window
// stays open: from here on the run is an interactive one.
StartResult Program::openRestoreView(const CommandLine& line)
{
    m_ctx.unattended = false;
    if (m_ctx.headless) {
        printTo(stderr,
                QByteArrayLiteral("harbex: there is no display to show the restore view on; "
                                  "use a switch such as /B to run without one (see harbex --help)\n"));
        return {false, RunStatus::Unusable};
    }
    m_windows.trayIcon()->hide();
    QString argument = line.argument;
    if (!argument.isEmpty() && !argument.startsWith(kSep)) {
        char* here = ::getcwd(nullptr, 0);
        if (here)
            argument = joinPath(pathFromBytes(QByteArray(here)), argument);
        ::free(here);
    }
    m_windows.mainWindow()->open(m_list);
    loadList(m_ctx.folders.defaultList());
    const bool copyGiven = store::isCopyName(path::fileName(argument));
    showMainWindow();
    RestorePane* pane = m_windows.mainWindow()->restorePane();
    pane->setStoreFolder(copyGiven ? path::parentPath(argument) : m_list.destination);
    if (copyGiven)
        pane->selectCopy(path::withoutTrailingSeparator(argument));
    else if (!argument.isEmpty())
        pane->selectItemFor(argument);
    return {true, RunStatus::Ok};
}

// "/B" and "/Backup": the backup of the list or of the one path given, as a
// job; the program ends once it has ended.
StartResult Program::startBackup(const CommandLine& line)
{
    if (line.isBackupOfNothing()) {
        failStart(Failure::at(
            ErrorSite::ProgramStart, 160,
            FsError::make(EINVAL,
                          QCoreApplication::translate("Program",
                                                      "The path after /B is empty: give a list, a file or a "
                                                      "folder, or nothing for the default list."))));
        return {false, m_status};
    }
    Context& ctx = m_ctx;
    ProgressReport& report = *m_progress;
    CancelRequest& cancel = m_jobs.cancel();
    const int copies = m_list.copies;
    const QString destination = m_list.destination;
    auto then = [this](const RunResult& result) {
        noteRun(result);
        afterUnattendedJob();
    };
    const QString& argument = line.argument;
    if (!argument.isEmpty() && !isListFileName(argument)) {
        return startUnattended([&ctx, &report, &cancel, argument, destination,
                                copies] { return backUpOnePath(ctx, report, cancel, argument, destination, copies); },
                               then);
    }
    if (!argument.isEmpty() && !isExistingFile(argument)) {
        failStart(pathNotFound(150));
        return {false, m_status};
    }
    const BackupJob job{argument.isEmpty() ? m_ctx.folders.defaultList() : argument, destination, copies};
    // How the run of a list ended is recorded once it has.
    return startUnattended([&ctx, &report, &cancel, job] { return BackupRun(ctx, report, cancel).run(job); },
                           [this, listPath = job.listPath](const RunResult& result) {
                               noteRun(m_runs.ended(listPath, result, *m_progress));
                               afterUnattendedJob();
                           });
}

// Builds the windows the command needs and the folder of the lists; false
// (with the status set) when the program cannot go on.
bool Program::openWindows(const CommandLine& line)
{
    const Language language = chooseLanguage(m_ctx) ? Language::Arabic : Language::English;
    if (m_ctx.headless) {
        // Without a display nothing is shown: the report and the messages
        // only need the edition's texts.
        m_translation =
            std::make_unique<EditionTranslation>(language, m_ctx.folders.shareDir + QStringLiteral("/translations"));
    } else {
        // A backup or a cleaning from the command line never shows the main
        // window; only the restore view, of the unattended switches, needs it.
        const bool needsMain = !m_ctx.unattended || line.isRestore();
        m_windows.create(m_ctx, language, needsMain ? WindowSet::Main::Built : WindowSet::Main::Left);
        m_view = std::make_unique<ProgressView>(m_ctx, m_windows, m_queuedReport, m_jobs);
        m_lock = std::make_unique<MainWindowLock>(m_windows, m_jobs);
    }
    if (!m_ctx.folders.ensureDataDir()) {
        failStart(Failure::at(
            ErrorSite::ProgramStart, 70,
            FsError::make(EACCES,
                          QCoreApplication::translate("Program", "The folder of the backup lists cannot be created: ")
                              + m_ctx.folders.dataDir)));
        return false;
    }
    if (m_ctx.unattended) {
        if (m_windows.trayIcon())
            m_windows.trayIcon()->show();
    } else if (m_ctx.headless && !line.isAuthor()) {
        printTo(stderr,
                QByteArrayLiteral("harbex: there is no display to show the main window on; "
                                  "use a switch such as /B to run without one (see harbex --help)\n"));
        noteStatus(RunStatus::Unusable);
        return false;
    } else if (!m_ctx.headless) {
        m_windows.aboutBox()->showAsSplash();
    }
    return true;
}

StartResult Program::start(const QStringList& arguments)
{
    CommandLine line = CommandLine::split(arguments);
    m_ctx.unattended = line.isUnattended();
    if (!openWindows(line))
        return {false, m_status};
    m_list.destination = defaultDestination(m_ctx);
    const bool atLogon = ScheduledStart::isScheduled(line);
    if (atLogon) {
        // No schedule on, not due, no destination, or stopped while on battery.
        if (const std::optional<RunStatus> skipped = m_runs.prepare(line, *m_progress))
            return {false, *skipped};
        line = CommandLine{QStringLiteral("/Backup"), QString()};
    }
    m_job = runJobOf(line, m_ctx.folders);
    if (m_job)
        startRunLog(arguments);
    // A start delay changed in the settings holds from the next logon on.
    if (atLogon) {
        if (const Failure f = Autostart(m_ctx).refreshDelay())
            m_progress->appendLine(errorBoxText(f));
    }
    m_list.copies = settingNumber(m_ctx, setting::kCopies);
    return startCommand(line);
}

StartResult Program::startCommand(const CommandLine& line)
{
    if (line.isBackup())
        return startBackup(line);
    if (line.isRestore()) {
        return openRestoreView(line);
    } else if (line.isAuthor()) {
        showMessage(*m_ctx.dialogs,
                    QCoreApplication::translate("Program", "Author name is '%1'")
                        .arg(QString::fromUtf8(BuildInfo::authorName)));
        return {false, RunStatus::Ok};
    } else if (line.isDeleteTemp()) {
        // Unattended: the tray icon stands for the busy dialog (the report
        // goes to standard output without a display); the program ends after
        // the run with its status.
        Context& ctx = m_ctx;
        ProgressReport& report = *m_progress;
        return startUnattended([&ctx, &report] { return cleanTemporaryFiles(ctx, report); },
                               [this](RunStatus status) {
                                   noteStatus(status);
                                   afterUnattendedJob();
                               });
    } else {
        return openInteractive(line);
    }
    return {false, m_status};
}

// The report of a run without a window also goes into the run log, message
// boxes included.
void Program::startRunLog(const QStringList& arguments)
{
    FsError failure;
    m_log = RunLog::start(m_fs, m_ctx.folders, &failure);
    if (!m_log) {
        m_progress->appendLine(QCoreApplication::translate("Program", "The report of this run cannot be kept in %1: %2")
                                   .arg(runLogPath(m_ctx.folders), failure.text));
        return;
    }
    QStringList command{m_ctx.folders.programName()};
    command += arguments;
    m_log->writeLine(QCoreApplication::translate("Program", "Harbex %1, started %2: %3")
                         .arg(QString::fromUtf8(BuildInfo::fullVersion),
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              command.join(QLatin1Char(' '))));
    m_loggedReport = std::make_unique<LoggedReport>(*m_progress, *m_log);
    m_loggedDialogs = std::make_unique<LoggedDialogs>(*m_ctx.dialogs, *m_log);
    m_progress = m_loggedReport.get();
    m_windows.setProgressReport(m_progress);
    m_ctx.dialogs = m_loggedDialogs.get();
}

// A run without a window that failed says so: a notification on the desktop
// when a desktop session is there, otherwise on standard error.
void Program::endRun(RunStatus status)
{
    if (!m_job || m_ended)
        return;
    m_ended = true;
    if (m_log)
        m_log->writeLine(QCoreApplication::translate("Program", "Ended with exit status %1").arg(int(status)));
    if (m_ctx.headless) {
        announceRunEnd(*m_job, status, m_log ? m_log->path() : QString(), nullptr, *m_dialogs);
        return;
    }
    // The busy icon goes: the run is over.
    if (m_windows.trayIcon())
        m_windows.trayIcon()->hide();
    DesktopNotifications desktop(DesktopNotifications::sessionBus());
    announceRunEnd(*m_job, status, m_log ? m_log->path() : QString(), &desktop, *m_dialogs);
}

} // namespace

int runHarbex(int argc, char** argv)
{
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "--version") == 0)) {
        if (qstrcmp(argv[1], "--help") == 0)
            printTo(stdout, QByteArray(kUsage));
        else
            printTo(stdout, QByteArray("harbex ") + BuildInfo::fullVersion + "\n");
        return 0;
    }
    // Without a display the program runs on the offscreen platform: message
    // boxes are printed and take their default button, report lines go to
    // standard output.
    if (!displayAvailable() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The report goes out line by line, so a log shows how far a run came
    // even when it is stopped hard.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    g_qtHandler = qInstallMessageHandler(filterQtMessages);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(pathFromBytes(QByteArray(argv[i])));
    // Listing, searching and restoring from the command line need no window.
    if (isStoreCommand(arguments))
        return runStoreCommand(argc, argv, arguments);
    if (isVerifyCommand(arguments))
        return runVerifyCommand(argc, argv, arguments);

    const bool headless = runsWithoutWindows(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        headless ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::companyName));
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::executableName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BuildInfo::fullVersion));
    if (!headless)
        QApplication::setQuitOnLastWindowClosed(false);

    auto program = std::make_unique<Program>(headless);
    // A signal to stop asks the running job to stop at once, and ends the
    // program once it has cleaned up; a second one ends it the hard way.
    StopSignals stop(program->cancel(), [&program] { program->stopOnSignal(); });
    const StartResult result = program->start(arguments);
    if (!result.runEventLoop)
        program->exitNow(result.status);
    return QCoreApplication::exec();
}

} // namespace harbex
