#include "app/Program.h"

#include "core/BuildInfo.h"
#include "core/document/BackupListModel.h"
#include "core/document/ListFile.h"
#include "core/engine/BackupRun.h"
#include "core/engine/CPackage.h"
#include "core/engine/Destination.h"
#include "gui/BusyDialog.h"
#include "gui/MBusyDialog.h"
#include "gui/TrayIconForm.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/CommandLine.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "gui/MainWindowLock.h"
#include "core/settings/Settings.h"
#include "core/system/Autostart.h"
#include "core/system/Language.h"
#include "gui/WindowSet.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "core/util/PathBytes.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PosixFileSystem.h"
#include "core/util/Wildcard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <optional>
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
    "  /S, /Startup                   back up the default list when backup at\n"
    "                                 logon is switched on; otherwise do nothing\n"
    "  /R, /Restore [path]            open the restore view\n"
    "  /D, /Dele Temp                 delete temporary files\n"
    "  /Author                        show the author's name\n"
    "  --help                         show this text\n"
    "  --version                      show the version\n"
    "\n"
    "Exit status: 0 the job went through, 1 some item or file failed,\n"
    "2 the command line or the list could not be used.\n";

const QString kModuleName = QStringLiteral("MHarbex");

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

// What Main leaves to the caller.
struct MainResult {
    bool runEventLoop = false;
    int status = 0;
};

// Gives the message loop a turn, at most every few milliseconds: long walks
// call this after every file, and the interface needs no more to stay alive.
class ThrottledPump : public EventPump {
public:
    void yield() override
    {
        if (m_sinceLast.isValid() && m_sinceLast.elapsed() < kIntervalMs)
            return;
        QCoreApplication::processEvents();
        m_sinceLast.start();
    }

private:
    static constexpr qint64 kIntervalMs = 15;
    QElapsedTimer m_sinceLast;
};

// The application: owns the values, the services and the windows of one run.
class Program : public ProgramExit {
public:
    Program()
    {
        m_ctx.app = &m_app;
        m_ctx.folders = AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(),
                                                    QCoreApplication::applicationFilePath());
        m_ctx.fs = &m_fs;
        const QString platform = QGuiApplication::platformName();
        m_ctx.headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
        if (m_ctx.headless)
            m_dialogs = std::make_unique<PrintedDialogs>();
        else
            m_dialogs = std::make_unique<QtDialogs>([this] { return m_windows.mainWidget(); });
        m_ctx.dialogs = m_dialogs.get();
        m_ctx.exit = this;
        m_ctx.events = &m_pump;
        m_ctx.lock = &m_lock;
        m_settings = std::make_unique<QtSettingsStore>(m_ctx.folders.settingsFile);
        m_ctx.settings = m_settings.get();
        m_busy = std::make_unique<MBusyDialog>(m_ctx, m_windows);
        m_ctx.busy = m_busy.get();
        m_windows.unloadAll = [this] { unloadAll(); };
    }

    MainResult Main(const QStringList& arguments);

    [[noreturn]] void exitNow(int status) override
    {
        std::fflush(stdout);
        std::fflush(stderr);
        // Settings are written through at once, so nothing is left to flush;
        // the windows go with the process.
        ::_exit(status);
    }

    // Unloads every loaded window, then ends the program with the run's status.
    void unloadAll()
    {
        if (m_unloading)
            return;
        m_unloading = true;
        if (m_windows.frmBusyDialog)
            m_windows.frmBusyDialog->unload();
        if (m_windows.frmTrayIcon)
            m_windows.frmTrayIcon->unload();
        if (m_windows.frmAbout)
            m_windows.frmAbout->close();
        if (m_windows.frmMain)
            m_windows.frmMain->hide();
        exitNow(int(m_app.status));
    }

private:
    void failMain(const ErrorInfo& error)
    {
        showErrorBox(m_ctx, error);
        m_app.noteFailure(RunStatus::Unusable);
    }
    ErrorInfo pathNotFound(int line) const
    {
        return ErrorInfo{4008, line, QStringLiteral("Path not found"), QStringLiteral("Main"), ErrorInfo::kModule,
                         kModuleName};
    }
    bool isExistingFile(const QString& path) const { return m_fs.info(path).isFile(); }
    void notAvailableYet(const QString& what)
    {
        showMessage(m_ctx, what + QStringLiteral(" is not available yet in this version of Harbex."));
        m_app.noteFailure(RunStatus::Unusable);
    }
    void showMainWindow();
    MainResult openInteractive(const CommandLine& line);

    AppValues m_app;
    PosixFileSystem m_fs;
    std::unique_ptr<UserDialogs> m_dialogs;
    ThrottledPump m_pump;
    std::unique_ptr<QtSettingsStore> m_settings;
    WindowSet m_windows;
    MainWindowLock m_lock{m_windows};
    std::unique_ptr<MBusyDialog> m_busy;
    BackupListModel m_list;
    Context m_ctx;
    bool m_unloading = false;
};

void Program::showMainWindow()
{
    MainWindow* main = m_windows.frmMain;
    main->setList(&m_list);
    QObject::connect(main, &MainWindow::closeRequested, main, [this] {
        FileSave(m_ctx, m_list);
        m_windows.frmUnload();
    });
    main->showMaximized();
    if (m_windows.frmAbout)
        m_windows.frmAbout->close(); // the splash goes once the main window has loaded
}

MainResult Program::openInteractive(const CommandLine& line)
{
    const QString& argument = line.argument;
    if (!argument.isEmpty() && wildcardMatch(argument, u"*.hxl")) {
        if (!isExistingFile(argument)) {
            failMain(pathNotFound(150));
            return {false, int(m_app.status)};
        }
        m_app.sListFile = argument;
        GetList(m_ctx, m_list);
    } else if (!argument.isEmpty()) {
        if (!isExistingFile(argument)) {
            failMain(pathNotFound(160));
            return {false, int(m_app.status)};
        }
        // A one-item list for the file given.
        m_app.sListFile = m_ctx.folders.oneFileList();
        removeTree(m_fs, m_app.sListFile);
        GetList(m_ctx, m_list);
        AddToList(m_ctx, m_list, argument);
        m_app.bListChanged = true;
        FileSave(m_ctx, m_list);
    } else {
        m_app.sListFile = m_ctx.folders.defaultList();
        GetList(m_ctx, m_list);
    }
    showMainWindow();
    return {true, 0};
}

MainResult Program::Main(const QStringList& arguments)
{
    m_pump.yield();
    ChooseLanguage(m_ctx);
    CreateForms(m_ctx, m_windows);
    m_pump.yield();

    CommandLine line = CommandLine::split(arguments);
    m_app.sSwitch = line.sSwitch;
    m_app.bUnattended = line.isUnattended();
    if (!m_ctx.folders.ensureDataDir()) {
        failMain(ErrorInfo{EACCES, 70, QStringLiteral("The folder of the backup lists cannot be created: ")
                               + m_ctx.folders.dataDir,
                           QStringLiteral("Main"), ErrorInfo::kModule, kModuleName});
        return {false, int(m_app.status)};
    }
    if (m_app.bUnattended) {
        m_windows.frmTrayIcon->load();
    } else if (m_ctx.headless && !line.isAuthor()) {
        printTo(stderr, QByteArrayLiteral("harbex: there is no display to show the main window on; "
                                          "use a switch such as /B to run without one (see harbex --help)\n"));
        return {false, int(RunStatus::Unusable)};
    } else if (!m_ctx.headless) {
        m_windows.frmAbout->show();
    }

    m_app.sBackupTo = BackupToDefault(m_ctx);
    if (line.isStartup() && line.argument.isEmpty()) {
        if (!ApplicationSartup(m_ctx))
            return {false, 0}; // backup at logon is switched off: nothing to do
        line.sSwitch = QStringLiteral("/Backup");
    }
    m_app.iCopies = parseCopies(GetSetting(m_ctx, QStringLiteral("Backages"), QStringLiteral("3"))).value_or(3);
    m_app.sListTempFile = m_ctx.folders.listTempFile();

    CPackage engine(m_ctx);
    if (line.isBackup()) {
        if (!line.argument.isEmpty() && wildcardMatch(line.argument, u"*.hxl")) {
            if (!isExistingFile(line.argument)) {
                failMain(pathNotFound(150));
                return {false, int(m_app.status)};
            }
            m_app.sListFile = line.argument;
            engine.BackupAll();
        } else if (!line.argument.isEmpty()) {
            backupOnePath(m_ctx, line.argument);
        } else {
            m_app.sListFile = m_ctx.folders.defaultList();
            m_pump.yield();
            engine.BackupAll();
        }
    } else if (line.isRestore()) {
        notAvailableYet(QStringLiteral("The restore view"));
    } else if (line.isAuthor()) {
        showMessage(m_ctx, QStringLiteral("Author name is '") + QString::fromUtf8(BuildInfo::authorName)
                               + QStringLiteral("'"));
        return {false, 0};
    } else if (line.isDeleteTemp()) {
        notAvailableYet(QStringLiteral("Deleting temporary files"));
    } else {
        return openInteractive(line);
    }
    return {false, int(m_app.status)};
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

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::companyName));
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::executableName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BuildInfo::fullVersion));
    QApplication::setQuitOnLastWindowClosed(false);

    auto program = std::make_unique<Program>();
    const MainResult result = program->Main(arguments);
    if (!result.runEventLoop)
        program->exitNow(result.status);
    return app.exec();
}

} // namespace harbex
