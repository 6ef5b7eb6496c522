// Looking into stored copies, timed: the first rows of a large folder copy's
// tree and its whole tree opened level by level, and a search of every
// generation of a store. Not a test: bench/browse_bench.sh runs it.
//
//   browse_bench make-tree STORE FILES       a folder copy of FILES files, flat
//                                            and in folders of 100
//   browse_bench tree COPY ROUNDS            first rows, then every folder
//   browse_bench make-generations STORE N F  N generations of an F-file folder,
//                                            unchanged files shared by hard links
//   browse_bench search STORE PATTERN ROUNDS first hit and whole search

#include "core/restore/CopyTree.h"
#include "core/restore/StoreSearch.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/PosixFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace harbex;

namespace {

const QString kOrigin = QStringLiteral("/home/me/Documents");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString fileName(int i)
{
    return QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

void writeFile(PosixFileSystem& fs, const QString& path, int i)
{
    fs.writeFile(path, QByteArrayLiteral("some bytes of file ") + QByteArray::number(i), false);
}

// Two copies of FILES files: Flat«0001» holds them in its top folder,
// Nested«0001» in folders of 100.
int makeTree(const QString& store, int files)
{
    PosixFileSystem fs;
    QDir().mkpath(store);
    const QString flat = joinPath(store, QStringLiteral("Flat«0001»"));
    const QString nested = joinPath(store, QStringLiteral("Nested«0001»"));
    fs.makeFolder(flat);
    fs.makeFolder(nested);
    for (int i = 0; i < files; ++i) {
        writeFile(fs, joinPath(flat, fileName(i)), i);
        const QString folder = joinPath(nested, QStringLiteral("folder-%1").arg(i / 100, 3, 10, QLatin1Char('0')));
        if (i % 100 == 0)
            fs.makeFolder(folder);
        writeFile(fs, joinPath(folder, fileName(i)), i);
    }
    const QString line = store::commentLine(makeDate(2024, 5, 1, 10, 0, 0), kOrigin);
    store::writeComment(fs, flat, line);
    store::writeComment(fs, nested, line);
    return 0;
}

// Lists the copy's top level (the first rows a view shows), then every
// folder below it the way a view expanding them all would.
int timeTree(const QString& copy, int rounds)
{
    PosixFileSystem fs;
    std::vector<double> first;
    std::vector<double> whole;
    qsizetype topRows = 0;
    qsizetype allRows = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const auto top = restore::listCopyFolder(fs, copy, QString());
        first.push_back(t.nsecsElapsed() / 1e6);
        topRows = top.value.size();
        allRows = topRows;
        QStringList folders;
        for (const restore::CopyEntry& e : top.value) {
            if (e.isFolder())
                folders.append(e.relPath);
        }
        while (!folders.isEmpty()) {
            const auto level = restore::listCopyFolder(fs, copy, folders.takeLast());
            allRows += level.value.size();
            for (const restore::CopyEntry& e : level.value) {
                if (e.isFolder())
                    folders.append(e.relPath);
            }
        }
        whole.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s: first %lld rows in %.1f ms; all %lld entries level by level in %.1f ms (medians of %d)\n",
                pathToBytes(path::fileName(copy)).constData(), static_cast<long long>(topRows), median(first),
                static_cast<long long>(allRows), median(whole), rounds);
    return 0;
}

// N generations of an F-file folder (folders of 100 files), oldest first,
// each sharing its unchanged files with the one before by hard links and
// holding 50 changed files of its own, as backup runs leave them.
int makeGenerations(const QString& store, int generations, int files)
{
    PosixFileSystem fs;
    QDir().mkpath(store);
    QString previous;
    for (int g = generations; g >= 1; --g) {
        const QString copy = joinPath(store, QStringLiteral("Documents«00%1»").arg(g, 2, 10, QLatin1Char('0')));
        fs.makeFolder(copy);
        for (int i = 0; i < files; ++i) {
            const QString folder = QStringLiteral("folder-%1").arg(i / 100, 3, 10, QLatin1Char('0'));
            if (i % 100 == 0)
                fs.makeFolder(joinPath(copy, folder));
            const QString rel = joinPath(folder, fileName(i));
            const bool changed = previous.isEmpty() || (i * 7 + g) % files < 50;
            if (changed)
                writeFile(fs, joinPath(copy, rel), i + g);
            else
                fs.linkFile(joinPath(previous, rel), joinPath(copy, rel));
        }
        store::writeComment(fs, copy, store::commentLine(makeDate(2024, 5, 1 + generations - g, 10, 0, 0), kOrigin));
        previous = copy;
    }
    return 0;
}

int timeSearch(const QString& store, const QString& pattern, int rounds)
{
    PosixFileSystem fs;
    std::vector<double> first;
    std::vector<double> whole;
    restore::SearchOutcome found;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        double firstMs = -1;
        found = restore::searchStore(
            fs, store, pattern,
            [&](const restore::SearchHit&) {
                if (firstMs < 0)
                    firstMs = t.nsecsElapsed() / 1e6;
            },
            nullptr);
        whole.push_back(t.nsecsElapsed() / 1e6);
        first.push_back(firstMs);
    }
    std::printf("search \"%s\": %d hits in %d copies; first hit after %.1f ms, all in %.1f ms (medians of %d)\n",
                pathToBytes(pattern).constData(), found.hits, found.copiesSearched, median(first), median(whole),
                rounds);
    return found.failures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto number = [&](int i, int fallback) { return args.size() > i ? args.at(i).toInt() : fallback; };
    const QString mode = args.value(1);
    if (mode == QLatin1String("make-tree") && args.size() >= 3)
        return makeTree(args.at(2), number(3, 30000));
    if (mode == QLatin1String("tree") && args.size() >= 3)
        return timeTree(args.at(2), number(3, 5));
    if (mode == QLatin1String("make-generations") && args.size() >= 3)
        return makeGenerations(args.at(2), number(3, 20), number(4, 10000));
    if (mode == QLatin1String("search") && args.size() >= 4)
        return timeSearch(args.at(2), args.at(3), number(4, 5));
    std::fprintf(stderr, "usage: see the head of bench/browse_bench.cpp\n");
    return 2;
}
