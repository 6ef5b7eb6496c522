#pragma once

#include "core/util/TreeWalk.h"

#include <QString>

#include <functional>
#include <memory>

namespace harbex {

// How many threads walk a tree at once: listing a folder and looking at its
// entries is mostly the kernel's work on one core, and walks of different
// folders go on side by side.
int walkerCount();

// A walk of a whole folder tree by a few threads at once, for work that takes
// each folder on its own (counting, comparing): every folder below the root
// is met once, on one of the threads, after the folder above it, as
// TreeWalk meets it (the same entries, exclusions and loops); the order
// between folders is not fixed. Memory grows with the folders under way and
// waiting, never with the tree: a thread goes on with the sub-folders it
// listed last.
class ParallelWalk {
public:
    // Takes one folder on the thread numbered worker (0 to threads - 1) and
    // returns a flag for the folders below it; above is the flag the folder
    // above returned, true for the root.
    using Visit = std::function<bool(const WalkedFolder& folder, bool above, int worker)>;

    ParallelWalk(const FileSystem& fs, const QString& root, const WalkExclusions& leaveOut, int threads);
    ~ParallelWalk();
    ParallelWalk(const ParallelWalk&) = delete;
    ParallelWalk& operator=(const ParallelWalk&) = delete;

    // The root as it stands (a link followed).
    const EntryInfo& rootInfo() const;
    int threads() const;

    // Walks the tree below a root folder, visits on the walk's threads;
    // keepGoing runs on the calling thread every few milliseconds, and false
    // stops the walk. Returns once the folders under way are visited: true
    // when the whole tree was met, false when it was stopped (keepGoing or
    // stop).
    bool run(const Visit& visit, const std::function<bool()>& keepGoing = {});
    // No folder is visited after the ones under way; any thread may call it.
    void stop();

    // What the walk left out: entries the exclusions matched and cache folders.
    int excluded() const;
    int cacheFolders() const;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

} // namespace harbex
