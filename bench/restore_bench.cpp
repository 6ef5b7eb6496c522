// Restores a folder into a target folder as a restore of a stored copy does
// (each file written beside its target, a batch at a time flushed to the
// disk and renamed over the targets, folders given their times last), and
// prints how long it took. Not a test: bench/restore_bench.sh runs it under
// /usr/bin/time, which gives the peak memory.

#include "core/engine/TreeCopy.h"
#include "core/runtime/Interaction.h"
#include "core/util/Failure.h"
#include "core/util/PosixFileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace harbex;

namespace {

// Prints the lines a restore appends to its report (its failures and
// skipped entries) on standard error, and nothing else.
struct ErrorLines : ProgressReport {
    void show(const ProgressStep&) override {}
    void appendLine(const QString& line) override { std::fprintf(stderr, "%s\n", qPrintable(line)); }
    void finish(bool) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: restore_bench FOLDER TARGET\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    PosixFileSystem fs;
    ErrorLines report;
    int failures = 0;
    TreeCopy copier(fs, report, nullptr, [&failures](const Failure& f) {
        ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(f.error.text));
    });
    QElapsedTimer timer;
    timer.start();
    const bool restored = copier.extractTo(source, target, true);
    std::printf("%s in %.3f s, %d failures\n", restored ? "restored" : "NOT restored",
                double(timer.nsecsElapsed()) / 1e9, failures);
    return restored ? 0 : 1;
}
