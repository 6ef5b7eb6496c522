// Cleans one folder with Harbex's temporary-file cleaner, as the program
// does (what every process holds open is read first), and prints what went. Not a test: bench/cleaner_bench.sh runs
// it on a generated tree. It cleans only the folder it is given.

#include "core/cleaner/TempCleaner.h"
#include "core/util/PosixFileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace harbex;

namespace {

struct CountingReport : CleanerReport {
    int lines = 0;
    void deleting(const QString&) override { ++lines; }
    void kept(const QString&, const QString&) override { ++lines; }
    void folderKept(const QString&, const QString&) override { ++lines; }
    void passedOver(const QString&, const QString&) override { ++lines; }
    void folderFailed(const QString&, const FsError&) override { ++lines; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cleaner_bench FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer timer;
    timer.start();
    FsResult<CleanerFacts> facts = CleanerFacts::ofThisSystem();
    if (!facts.ok()) {
        std::fprintf(stderr, "cannot read what the processes hold open: %s\n", qPrintable(facts.error.text));
        return 1;
    }
    // The tree was generated just now: its entries' status change times are
    // fresh, so the cleaner would keep all of it as in use. The bench looks
    // at the run as if an hour and more had passed since.
    facts.value.now += TempCleaner::kInUseSeconds + 60;
    const qint64 procMs = timer.elapsed();
    const qsizetype open = facts.value.openFiles.size();

    PosixFileSystem fs;
    CountingReport report;
    TempCleaner cleaner(fs, report, std::move(facts.value));
    const CleanerOutcome outcome = cleaner.run({{folder, false, {}}});
    std::fprintf(stderr, "deleted %d, kept %d, report lines %d; %lld open files read in %lld ms, all in %lld ms\n",
                 outcome.deleted, outcome.kept, report.lines, static_cast<long long>(open),
                 static_cast<long long>(procMs), static_cast<long long>(timer.elapsed()));
    return outcome.ok() ? 0 : 1;
}
