// Loads a generated backup list of 10,000 file entries into the list model
// and prints how long loading and saving took. Not a test: run it by hand,
// bench/list_load_bench.sh does.

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace harbex;

namespace {

// Times one load and one save of a generated backup list. The main function writes the source
// files and a list naming them into a temporary folder, loads that list through ListFile, adopts
// the result into a BackupList and saves it again. Quiet stands in for both the dialogs and the
// settings: a box is printed to stderr and answered with its default, so nothing waits for a user,
// and each setting reads successfully but as unset.
struct Quiet : UserDialogs, SettingsStore {
    MsgAnswer message(const MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
        return r.defaultAnswer;
    }
    FileDialogResult fileDialog(const FileDialogRequest&) override { return {}; }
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
    // Integer division puts 100 files in a folder: entry 250 becomes src/d2/file250.txt.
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
    // Closing flushes what QFile still buffers; without it the load could read a list cut short.
    out.close();

    Quiet quiet;
    PosixFileSystem fs;
    Context ctx;
    ctx.fs = &fs;
    ctx.dialogs = &quiet;
    ctx.settings = &quiet;

    BackupList backupList;
    QElapsedTimer timer;
    timer.start();
    LoadedList loaded = ListFile::load(ctx, listPath, backupList.destination, backupList.copies);
    // Copied out first, because the next line moves from loaded and the exit code still needs the
    // failures.
    const QList<Failure> failures = loaded.failures;
    ListFile::adopt(backupList, std::move(loaded));
    const qint64 loadMs = timer.elapsed();
    // Set between the two timed spans, so neither figure includes it.
    backupList.changed = true;
    timer.restart();
    const Failure saved = ListFile::save(ctx, backupList);
    const qint64 saveMs = timer.elapsed();
    const int count = backupList.entries.count();
    std::printf("%d entries: load %lld ms, save %lld ms (%d in the list)\n", entries, loadMs, saveMs, count);
    return count == entries && failures.isEmpty() && !saved ? 0 : 1;
}
