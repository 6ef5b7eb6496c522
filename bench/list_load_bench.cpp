// Loads a generated backup list of 10,000 file entries into the list model
// and prints how long loading and saving took. Not a test: run it by hand,
// bench/list_load_bench.sh does.

#include "core/document/BackupListModel.h"
#include "core/document/ListFile.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/Settings.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace harbex;

namespace {

struct Quiet : UserDialogs, ProgramExit, EventPump, BusyReport, WindowLock, SettingsStore {
    MsgAnswer message(const MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
        return r.defaultAnswer;
    }
    FileDialogResult fileDialog(const FileDialogRequest&) override { return {}; }
    [[noreturn]] void exitNow(int status) override { std::exit(status); }
    void yield() override {}
    void Msg(const QString&, const QString&, const QString&, bool, bool, bool) override {}
    void Report(const QString&, bool) override {}
    void BusyHide(bool) override {}
    void Wait(int) override {}
    void Ready(bool) override {}
    bool read(const QString&, std::optional<QString>* v) const override
    {
        v->reset();
        return true;
    }
    bool write(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QByteArray list = "BackupTo: " + QFile::encodeName(dir.path()) + "/store\r\nBackages: 3\r\n";
    QDir().mkpath(dir.path() + QStringLiteral("/store"));
    for (int i = 0; i < entries; ++i) {
        const QString folder = dir.path() + QStringLiteral("/src/d%1").arg(i / 100);
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/file%1.txt").arg(i);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        list += pathToBytes(file) + "\r\n";
    }
    const QString listPath = dir.path() + QStringLiteral("/big.hxl");
    QFile out(listPath);
    out.open(QIODevice::WriteOnly);
    out.write(list);
    out.close();

    Quiet quiet;
    AppValues values;
    PosixFileSystem fs;
    Context ctx;
    ctx.app = &values;
    ctx.fs = &fs;
    ctx.dialogs = &quiet;
    ctx.exit = &quiet;
    ctx.events = &quiet;
    ctx.busy = &quiet;
    ctx.lock = &quiet;
    ctx.settings = &quiet;
    values.sListFile = listPath;

    BackupListModel model;
    QElapsedTimer timer;
    timer.start();
    GetList(ctx, model);
    const qint64 loadMs = timer.elapsed();
    values.bListChanged = true;
    timer.restart();
    FileSave(ctx, model);
    const qint64 saveMs = timer.elapsed();
    std::printf("%d entries: load %lld ms, save %lld ms (%d in the list)\n", entries, loadMs, saveMs, model.count());
    return model.count() == entries ? 0 : 1;
}
