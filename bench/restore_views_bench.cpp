// The restore pane's views over generated stores, timed in the window
// (offscreen): the first rows of a large folder copy's tree in its dialog,
// and a search of every generation from the pane's search field, to its
// first hit in the results and to its end. Not a test:
// bench/restore_views_bench.sh runs it over the stores browse_bench makes.
//
//   restore_views_bench tree COPY ROUNDS
//   restore_views_bench search STORE PATTERN ROUNDS

#include "core/restore/StoredItems.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/JobRunner.h"
#include "core/settings/SettingsStore.h"
#include "core/util/PathNames.h"
#include "core/util/PosixFileSystem.h"
#include "gui/CopyTreeDialog.h"
#include "gui/CopyTreeModel.h"
#include "gui/RestorePane.h"
#include "gui/SearchHitsModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int timeTree(const QString& copyPath, int rounds)
{
    PosixFileSystem fs;
    restore::StoredItem item;
    item.itemName = path::fileName(copyPath);
    restore::StoredCopy copy;
    copy.key = QStringLiteral("N01");
    copy.path = copyPath;
    std::vector<double> first;
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        CopyTreeDialog dialog(fs, item, copy, Language::English);
        dialog.show();
        // The view fetches the top level as it lays out; the rows are
        // painted by the time the events are done.
        while (dialog.treeModel()->rowCount() == 0 && t.elapsed() < 60000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        first.push_back(t.nsecsElapsed() / 1e9);
        rows = dialog.treeModel()->rowCount();
    }
    std::printf("tree of %s: first rows shown in the dialog %.3fs (%d rows at the top; median of %d)\n",
                path::fileName(copyPath).toUtf8().constData(), median(first), rows, rounds);
    return 0;
}

int timeSearch(const QString& store, const QString& pattern, int rounds)
{
    PosixFileSystem fs;
    Quiet quiet;
    Context ctx;
    ctx.fs = &fs;
    ctx.dialogs = &quiet;
    ctx.settings = &quiet;
    JobRunner jobs;
    RestorePane pane(ctx, jobs, Language::English);
    pane.resize(800, 600);
    pane.show();
    pane.setStoreFolder(store);
    std::vector<double> first;
    std::vector<double> whole;
    int hits = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        double firstHit = -1;
        const auto conn = QObject::connect(pane.searchHits(), &QAbstractItemModel::rowsInserted, [&] {
            if (firstHit < 0)
                firstHit = t.nsecsElapsed() / 1e9;
        });
        QEventLoop loop;
        const auto ended = QObject::connect(&pane, &RestorePane::searchEnded, &loop, &QEventLoop::quit);
        pane.searchField()->setText(pattern);
        t.start();
        pane.search();
        loop.exec();
        QCoreApplication::processEvents(); // the last rows are painted
        whole.push_back(t.nsecsElapsed() / 1e9);
        first.push_back(firstHit);
        hits = pane.searchHits()->rowCount();
        QObject::disconnect(conn);
        QObject::disconnect(ended);
    }
    std::printf("search for %s in the pane: %d hits, first hit shown %.3fs, all shown %.3fs (medians of %d)\n",
                pattern.toUtf8().constData(), hits, median(first), median(whole), rounds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("tree") && args.size() >= 3)
        return timeTree(args.at(2), args.value(3, QStringLiteral("5")).toInt());
    if (mode == QLatin1String("search") && args.size() >= 4)
        return timeSearch(args.at(2), args.at(3), args.value(4, QStringLiteral("5")).toInt());
    std::fprintf(stderr, "usage: see the head of bench/restore_views_bench.cpp\n");
    return 2;
}
