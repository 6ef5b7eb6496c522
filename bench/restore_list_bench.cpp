// Lists a generated store of packages in the restore lists and prints how
// long it took: the listing itself, the whole rebuild of both lists in the
// window (offscreen; the window's thread does it in one go), a click on
// another item and a sort. Not a test: run it by hand,
// bench/restore_list_bench.sh does.

#include "core/restore/StoredItems.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/settings/SettingsStore.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"
#include "gui/RestoreModels.h"
#include "gui/RestorePane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

using namespace harbex;

namespace {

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

void makeStore(PosixFileSystem& fs, const QString& store, const QString& origin, int items, int copiesEach)
{
    const QString line = store::commentLine(makeDate(2024, 5, 1, 10, 0, 0), origin);
    for (int i = 0; i < items; ++i) {
        for (int c = 1; c <= copiesEach; ++c) {
            const QString name =
                QStringLiteral("report-%1«00%2».odt").arg(i, 5, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
            const QString path = joinPath(store, name);
            fs.writeFile(path, QByteArrayLiteral("some stored bytes"), false);
            // Copies before comments moved with them: only copy 1 has one.
            if (c == 1)
                store::writeComment(fs, path, line);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int packages = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int copiesEach = argc > 2 ? std::atoi(argv[2]) : 1;
    const int items = packages / copiesEach;

    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    const QString origin = dir.path() + QStringLiteral("/documents");
    QDir().mkpath(store);
    QDir().mkpath(origin);
    PosixFileSystem fs;
    makeStore(fs, store, origin, items, copiesEach);

    Quiet quiet;
    Context ctx;
    ctx.fs = &fs;
    ctx.dialogs = &quiet;
    ctx.settings = &quiet;

    QElapsedTimer t;
    t.start();
    const auto listed = restore::listStoredItems(fs, store);
    const qint64 listingMs = t.elapsed();

    JobRunner jobs;
    RestorePane pane(ctx, jobs, Language::English);
    pane.resize(800, 600);
    pane.show();
    QCoreApplication::processEvents();

    t.start();
    pane.setStoreFolder(store);
    QCoreApplication::processEvents(); // the views lay out and paint the new rows
    const qint64 rebuildMs = t.elapsed();

    t.start();
    pane.selectItemFor(joinPath(origin, QStringLiteral("report-%1.odt").arg(items / 2, 5, 10, QLatin1Char('0'))));
    QCoreApplication::processEvents();
    const qint64 clickMs = t.elapsed();

    t.start();
    pane.storedItemsView()->sortByColumn(StoredItemsModel::Location, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    const qint64 sortMs = t.elapsed();

    std::printf(
        "%d packages (%d items x %d copies): listing %lld ms, rebuild of both lists %lld ms, "
        "another item %lld ms (%d copies), sort by location %lld ms; %lld items listed\n",
        packages, items, copiesEach, static_cast<long long>(listingMs), static_cast<long long>(rebuildMs),
        static_cast<long long>(clickMs), int(pane.storedCopies()->rowCount()), static_cast<long long>(sortMs),
        static_cast<long long>(listed.value.size()));
    return 0;
}
