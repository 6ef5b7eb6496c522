// The walk by several threads, and the one-thread walk with its folders
// listed ahead, meet exactly what the one-thread walk meets:
// the same folders with the same entries, exclusions, cache folders and
// loops, each once; flags go down from a folder to the ones below it; a stop
// ends it before the folders still waiting.
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/ParallelWalk.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QPair>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>

namespace harbex {
namespace {

using test::TestDir;

// A file system that shows a folder inside itself (as a bind mount does).
class LoopingFileSystem : public test::FailingFileSystem {
public:
    QString inner; // listing this folder shows the loop
    QString outer; // the loop leads back here

    FsResult<QList<DirEntry>> list(const QString& folder) const override
    {
        FsResult<QList<DirEntry>> listing = FailingFileSystem::list(folder);
        if (!inner.isEmpty() && folder == inner)
            listing.value.append(DirEntry{QStringLiteral("loop"), linkInfo(outer)});
        return listing;
    }
};

// What a walk showed of one folder.
struct Met {
    QStringList entries; // sorted
    int error = 0;
    QStringList unentered; // sorted
    bool operator==(const Met&) const = default;
};

Met metOf(const WalkedFolder& folder)
{
    Met m;
    for (const DirEntry& e : folder.entries)
        m.entries.append(e.name);
    m.entries.sort();
    m.error = folder.error.code;
    m.unentered = folder.unentered.keys();
    m.unentered.sort();
    return m;
}

struct WalkCase {
    const char* name;
    std::function<void(TestDir&, LoopingFileSystem&)> make; // the tree under "root"
    QStringList patterns;
    bool cacheFolders = false;
};

const WalkCase kWalks[] = {
    {"NestedFolders",
     [](TestDir& d, LoopingFileSystem&) {
         for (const char* f : {"a/1", "a/b/2", "a/b/c/3", "d/4", "e/f/g/h/5", "6"})
             d.file(QStringLiteral("root/") + QLatin1String(f));
         d.folder("root/empty");
         d.link("root/link", d.path("root/a"));
     },
     {}},
    {"ExclusionsAndCacheFolders",
     [](TestDir& d, LoopingFileSystem&) {
         d.file("root/keep/x.txt");
         d.file("root/keep/y.tmp");
         d.file("root/build/out.o");
         d.file("root/cache/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
         d.file("root/cache/big.bin");
         d.file("root/fake/CACHEDIR.TAG", "Signature: not one\n");
         d.file("root/quiet/.nobackup");
     },
     {QStringLiteral("*.tmp"), QStringLiteral("build/")},
     true},
    {"ALoop",
     [](TestDir& d, LoopingFileSystem& fs) {
         d.file("root/a/b/file.txt");
         fs.outer = d.path("root/a");
         fs.inner = d.path("root/a/b");
     },
     {}},
    {"ADeepTree",
     [](TestDir& d, LoopingFileSystem&) {
         QString rel = QStringLiteral("root");
         for (int i = 0; i < 300; ++i)
             rel += QStringLiteral("/d");
         d.file(rel + QStringLiteral("/leaf"));
     },
     {}},
};

class ParallelWalkMeets : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ParallelWalkMeets, WhatTheOneThreadWalkMeets)
{
    TestDir d;
    LoopingFileSystem fs;
    GetParam().make(d, fs);
    const ExcludePatterns patterns(GetParam().patterns);
    const WalkExclusions leaveOut{GetParam().patterns.isEmpty() ? nullptr : &patterns, GetParam().cacheFolders};

    QMap<QString, Met> expected;
    QList<QPair<QString, Met>> inOrder;
    TreeWalk one(fs, d.path("root"), true, leaveOut);
    while (const std::optional<WalkedFolder> folder = one.next()) {
        expected.insert(folder->relPath, metOf(*folder));
        inOrder.append({folder->relPath, metOf(*folder)});
    }

    // Listed ahead, the one-thread walk meets the same in the same order.
    QList<QPair<QString, Met>> ahead;
    TreeWalk listedAhead(fs, d.path("root"), true, leaveOut, 3);
    while (const std::optional<WalkedFolder> folder = listedAhead.next())
        ahead.append({folder->relPath, metOf(*folder)});
    EXPECT_EQ(ahead, inOrder);
    EXPECT_EQ(listedAhead.excluded(), one.excluded());
    EXPECT_EQ(listedAhead.cacheFolders(), one.cacheFolders());

    for (const int threads : {1, 4}) {
        QMap<QString, Met> met;
        int twice = 0;
        std::mutex mutex;
        ParallelWalk walk(fs, d.path("root"), leaveOut, threads);
        const bool whole = walk.run([&](const WalkedFolder& folder, bool, int worker) {
            EXPECT_GE(worker, 0);
            EXPECT_LT(worker, threads);
            const std::lock_guard<std::mutex> hold(mutex);
            twice += met.contains(folder.relPath);
            met.insert(folder.relPath, metOf(folder));
            return true;
        });
        EXPECT_TRUE(whole);
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(met, expected) << threads << " threads";
        EXPECT_EQ(walk.excluded(), one.excluded());
        EXPECT_EQ(walk.cacheFolders(), one.cacheFolders());
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelWalkMeets, ::testing::ValuesIn(kWalks), test::CaseName());

// A folder is given the flag its parent's visit returned: a folder named
// "off" turns it off for everything below it.
TEST(ParallelWalk, HandsEachFolderTheFlagOfTheFolderAbove)
{
    TestDir d;
    const test::FailingFileSystem fs;
    for (const char* f : {"on/a/x", "off/a/b/x", "on/off/c/x", "z/x"})
        d.file(QStringLiteral("root/") + QLatin1String(f));
    std::mutex mutex;
    QMap<QString, bool> given;
    ParallelWalk walk(fs, d.path("root"), {}, 4);
    walk.run([&](const WalkedFolder& folder, bool above, int) {
        const std::lock_guard<std::mutex> hold(mutex);
        given.insert(folder.relPath, above);
        return above && !folder.path.endsWith(QStringLiteral("/off"));
    });
    const QMap<QString, bool> expected{{"", true},          {"on", true},       {"on/a", true},
                                       {"on/off", true},    {"on/off/c", false}, {"off", true},
                                       {"off/a", false},    {"off/a/b", false}, {"z", true}};
    EXPECT_EQ(given, expected);
}

TEST(ParallelWalk, AStopFromAVisitLeavesTheWaitingFoldersUnmet)
{
    TestDir d;
    const test::FailingFileSystem fs;
    for (int i = 0; i < 20; ++i)
        d.file(QStringLiteral("root/f%1/x").arg(i));
    ParallelWalk walk(fs, d.path("root"), {}, 4);
    std::atomic<int> visits{0};
    const bool whole = walk.run([&](const WalkedFolder&, bool, int) {
        ++visits;
        walk.stop();
        return true;
    });
    EXPECT_FALSE(whole);
    EXPECT_EQ(visits.load(), 1);
}

// keepGoing runs on the calling thread while the walk goes on; its false
// stops the walk once the folder under way is visited.
TEST(ParallelWalk, KeepGoingFalseStopsTheWalk)
{
    TestDir d;
    const test::FailingFileSystem fs;
    for (int i = 0; i < 20; ++i)
        d.file(QStringLiteral("root/f%1/x").arg(i));
    ParallelWalk walk(fs, d.path("root"), {}, 4);
    std::atomic<bool> asked{false};
    std::atomic<int> visits{0};
    const std::thread::id caller = std::this_thread::get_id();
    const bool whole = walk.run(
        [&](const WalkedFolder&, bool, int) {
            ++visits;
            while (!asked.load())
                std::this_thread::yield(); // the root's visit lasts until the stop is asked for
            return true;
        },
        [&] {
            EXPECT_TRUE(std::this_thread::get_id() == caller);
            asked.store(true);
            return false;
        });
    EXPECT_FALSE(whole);
    EXPECT_EQ(visits.load(), 1);
}

TEST(ParallelWalk, ARootThatIsNoFolderIsNotWalked)
{
    TestDir d;
    const test::FailingFileSystem fs;
    d.file("file");
    int visits = 0;
    ParallelWalk file(fs, d.path("file"), {}, 4);
    EXPECT_TRUE(file.run([&](const WalkedFolder&, bool, int) { return ++visits, true; }));
    ParallelWalk missing(fs, d.path("missing"), {}, 4);
    EXPECT_TRUE(missing.run([&](const WalkedFolder&, bool, int) { return ++visits, true; }));
    EXPECT_EQ(visits, 0);
}

} // namespace
} // namespace harbex
