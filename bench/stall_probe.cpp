// The stall probe: backs up one folder from the main window ("Backup now")
// and restores it again ("Restore to orginal location", the folder moved out
// of the way first), the way a user does, while a 10 ms timer on the
// window's thread notes the longest gap between two of its turns. Prints,
// for each job, how long it took, when the busy dialog first showed, and
// that longest gap; then the restore's time against the backup's. Not a
// test: bench/stall_probe.sh runs it on generated trees.
//
// Usage: stall_probe FOLDER WORK-DIR
// FOLDER is backed up into WORK-DIR/store and restored in its place, then
// compared with the original (moved to FOLDER.original meanwhile, and moved
// back at the end). The windows run on the platform Qt is given (offscreen
// unless QT_QPA_PLATFORM says otherwise).

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/runtime/ProgressReports.h"
#include "core/runtime/QueuedDialogs.h"
#include "core/settings/SettingsStore.h"
#include "core/system/Volumes.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLock.h"
#include "gui/ProgressDialog.h"
#include "gui/ProgressView.h"
#include "gui/RestorePane.h"
#include "gui/WindowSet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace harbex;

namespace {

// Answers every box with its default button (a restore asks nothing here:
// its target is gone) and keeps the settings in memory.
struct Quiet : UserDialogs, SettingsStore {
    MsgAnswer message(const MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "box: %s\n", r.text.toUtf8().constData());
        return r.buttons == MsgButtons::Ok ? MsgAnswer::Ok : r.defaultAnswer;
    }
    FileDialogResult fileDialog(const FileDialogRequest&) override { return {}; }
    bool read(const QString&, std::optional<QString>* v) const override
    {
        v->reset();
        return true;
    }
    bool write(const QString&, const QString&) override { return true; }
};

// No mounted volumes besides home: the probe touches no drive of the machine.
struct NoVolumes : VolumeSource {
    QList<MountedVolume> mountedVolumes() const override { return {}; }
};

// The longest gap between two turns of the window thread's event loop, seen
// by a timer that wants a turn every 10 ms.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_sinceTurn.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTurn.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_sinceTurn.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    qint64 m_longest = 0;
};

struct JobFigures {
    qint64 ms = 0;         // from the command to the end of its job
    qint64 dialogMs = -1;  // from the command to the busy dialog on screen
    qint64 longestGap = 0; // between two turns of the event loop
};

// Triggers the action and lets the event loop run until the job it started
// has ended.
JobFigures runCommand(QAction* action, JobRunner& jobs, ProgressDialog& dialog, StallProbe& probe)
{
    JobFigures figures;
    QElapsedTimer clock;
    QMetaObject::Connection shown;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (figures.dialogMs < 0 && dialog.isVisible())
            figures.dialogMs = clock.elapsed();
    });
    probe.start();
    clock.start();
    watch.start();
    action->trigger();
    while (jobs.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    figures.ms = clock.elapsed();
    figures.longestGap = probe.stop();
    return figures;
}

qint64 treeEntries(const QString& folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Whether the two trees hold the same files with the same bytes.
bool sameTrees(const QString& a, const QString& b)
{
    QDirIterator it(a, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    qint64 files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile one(path);
        QFile two(b + path.mid(a.size()));
        if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) || one.readAll() != two.readAll())
            return false;
        ++files;
    }
    return files > 0 && treeEntries(a) == treeEntries(b);
}

void print(const char* job, const JobFigures& f)
{
    std::printf("%s: %.3f s, busy dialog on screen after %lld ms, longest gap between two event-loop turns %lld ms\n",
                job, double(f.ms) / 1000, static_cast<long long>(f.dialogMs), static_cast<long long>(f.longestGap));
}

// Writes a list that backs up FOLDER into STORE, opens it in the main
// window and shows the window.
MainWindow& openList(WindowSet& windows, const Context& ctx, const QString& folder, const QString& store,
                     VolumeSource& volumes)
{
    BackupList list;
    list.path = ctx.folders.dataDir + QStringLiteral("/probe.hxl");
    list.destination = store;
    QFile listFile(list.path);
    listFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    listFile.write("BackupTo: " + pathToBytes(store) + "\r\nBackages: 3\r\n" + pathToBytes(folder) + "/\r\n");
    listFile.close();
    MainWindow& main = *windows.mainWindow();
    main.setVolumeSource(&volumes);
    main.open(list);
    main.loadList(list.path);
    main.resize(1200, 800);
    main.show();
    QCoreApplication::processEvents();
    // The restore lists show the store, as they do for a list whose
    // destination is a drive's Backup folder: they are rebuilt after the run.
    main.restorePane()->setStoreFolder(store);
    return main;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stall_probe FOLDER WORK-DIR\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString work = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString store = work + QStringLiteral("/store");
    QDir(store).removeRecursively();
    QDir().mkpath(store);

    Quiet quiet;
    PosixFileSystem fs;
    JobRunner jobs;
    QueuedDialogs dialogs(quiet, jobs, jobs.cancel());
    Context ctx;
    ctx.folders =
        AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationFilePath());
    ctx.folders.ensureDataDir();
    ctx.fs = &fs;
    ctx.dialogs = &dialogs;
    ctx.settings = &quiet;
    QueuedReport report;
    WindowSet windows(jobs);
    windows.setProgressReport(&report);
    windows.closeAll = [] {};
    windows.create(ctx, Language::English);
    ProgressView view(ctx, windows, report, jobs);
    MainWindowLock lock(windows, jobs);

    NoVolumes volumes;
    MainWindow& main = openList(windows, ctx, folder, store, volumes);
    StallProbe probe;
    const JobFigures backup =
        runCommand(main.findChild<QAction*>(QStringLiteral("backupNowAction")), jobs, *windows.progressDialog(), probe);
    print("backup", backup);

    // The folder goes out of the way, and its copy is restored in its place.
    const QString original = folder + QStringLiteral(".original");
    if (!QDir().rename(folder, original)) {
        std::fprintf(stderr, "cannot move %s aside\n", qPrintable(folder));
        return 1;
    }
    windows.progressDialog()->closeFinished();
    const JobFigures restored =
        runCommand(main.findChild<QAction*>(QStringLiteral("restoreAction")), jobs, *windows.progressDialog(), probe);
    print("restore", restored);
    const bool same = sameTrees(original, folder);
    QDir(folder).removeRecursively();
    QDir().rename(original, folder);
    std::printf("restore/backup time: %.2f; restored tree %s\n",
                double(restored.ms) / double(qMax<qint64>(1, backup.ms)),
                same ? "matches the original" : "DIFFERS from the original");
    return same ? 0 : 1;
}
