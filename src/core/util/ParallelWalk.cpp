/*
 * Walks a folder tree on several threads that share one stack of waiting folders. run() puts the
 * root on the stack and starts the workers; each takes a folder from the back, lists it, passes
 * the result to the visitor and pushes the sub-folders for whichever worker is free. The calling
 * thread lists nothing itself: it asks keepGoing now and then, and joins the workers at the end.
 * One mutex guards the stack and the busy count, which together tell when the walk is over.
 */
#include "core/util/ParallelWalk.h"

#include "core/util/PathBytes.h"

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace harbex {

int walkerCount()
{
    // hardware_concurrency() may give 0 when the number is unknown, which becomes 1; 16 becomes 8.
    return int(qBound(1u, std::thread::hardware_concurrency(), 8u));
}

namespace {

// The folders on the way down to a folder, shared by everything below it.
struct Ancestry {
    quint64 device = 0;
    quint64 inode = 0;
    std::shared_ptr<const Ancestry> up;
};

// Both numbers must match, since an inode number is unique only within its device.
bool isIn(const std::shared_ptr<const Ancestry>& chain, const EntryInfo& info)
{
    for (const Ancestry* a = chain.get(); a; a = a->up.get()) {
        if (a->device == info.device && a->inode == info.inode)
            return true;
    }
    return false;
}

// A folder still to walk.
struct FolderTask {
    QString path;
    QString relPath;
    EntryInfo info;
    int depth = 0;
    // What the visitor returned for the parent folder; true for the root.
    bool above = true;
    std::shared_ptr<const Ancestry> ancestors; // the folders above it
};

constexpr std::chrono::milliseconds kAskEvery{20};

} // namespace

struct ParallelWalk::Shared {
    Shared(const FileSystem& f, const QString& r, const WalkExclusions& l, int n)
        : fs(f),
          root(r),
          leaveOut(l),
          threads(qMax(1, n)),
          rootInfo(f.info(r))
    {
    }

    const FileSystem& fs;
    QString root;
    WalkExclusions leaveOut;
    int threads = 1;
    EntryInfo rootInfo;
    std::atomic<bool> stopping{false};
    std::atomic<int> excluded{0};
    std::atomic<int> cacheFolders{0};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FolderTask> waiting; // taken from the back: a thread goes deep first
    int busy = 0;

    // Call with the mutex held. An empty stack is not enough, because a busy worker may still push
    // sub-folders; after a stop, folders left on the stack no longer count.
    bool finished() const { return busy == 0 && (waiting.empty() || stopping.load()); }
    void work(const Visit& visit, int worker);
    void walkOne(const FolderTask& task, const Visit& visit, int worker);
};

void ParallelWalk::Shared::walkOne(const FolderTask& task, const Visit& visit, int worker)
{
    // A folder that is also one of its own ancestors would be walked forever, so it is reported
    // with ELOOP and not listed.
    if (isIn(task.ancestors, task.info)) {
        visit(WalkedFolder{task.path, task.relPath, task.info, task.depth, {}, FsError::fromErrno(ELOOP), {}},
              task.above, worker);
        return;
    }
    ListedFolder listed =
        listForWalk(fs, leaveOut, true, WalkedFolder{task.path, task.relPath, task.info, task.depth, {}, {}, {}},
                    [&](const EntryInfo& e) {
                        // The ancestors do not include the folder being listed, so it is compared
                        // separately.
                        return (e.device == task.info.device && e.inode == task.info.inode) || isIn(task.ancestors, e);
                    });
    excluded += listed.excluded;
    cacheFolders += listed.cacheFolders;
    // Runs without the mutex, so visits on different workers can overlap.
    const bool mark = visit(listed.folder, task.above, worker);
    if (listed.subFolders.isEmpty() || stopping.load())
        return;
    // One link serves all the sub-folders; being const, it can be read by several threads without
    // a lock.
    const auto chain =
        std::make_shared<const Ancestry>(Ancestry{task.info.device, task.info.inode, task.ancestors});
    std::vector<FolderTask> below;
    below.reserve(size_t(listed.subFolders.size()));
    // Last listed first on the stack: the first listed is taken first.
    for (qsizetype i = listed.subFolders.size() - 1; i >= 0; --i) {
        const DirEntry& e = listed.subFolders.at(i);
        below.push_back({joinPath(task.path, e.name), joinPath(task.relPath, e.name), e.info, task.depth + 1, mark,
                         chain});
    }
    // The worker still counts as busy here, so the walk cannot look finished before these are
    // pushed. work() wakes the others afterwards.
    const std::lock_guard<std::mutex> hold(mutex);
    for (FolderTask& t : below)
        waiting.push_back(std::move(t));
}

void ParallelWalk::Shared::work(const Visit& visit, int worker)
{
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        changed.wait(hold, [&] { return finished() || (!waiting.empty() && !stopping.load()); });
        if (finished())
            break;
        const FolderTask task = std::move(waiting.back());
        waiting.pop_back();
        ++busy;
        hold.unlock();
        walkOne(task, visit, worker);
        hold.lock();
        --busy;
        changed.notify_all();
    }
    changed.notify_all();
}

ParallelWalk::ParallelWalk(const FileSystem& fs, const QString& root, const WalkExclusions& leaveOut, int threads)
    : m_shared(std::make_unique<Shared>(fs, root, leaveOut, threads))
{
}

ParallelWalk::~ParallelWalk() = default;

const EntryInfo& ParallelWalk::rootInfo() const
{
    return m_shared->rootInfo;
}

int ParallelWalk::threads() const
{
    return m_shared->threads;
}

int ParallelWalk::excluded() const
{
    return m_shared->excluded.load();
}

int ParallelWalk::cacheFolders() const
{
    return m_shared->cacheFolders.load();
}

void ParallelWalk::stop()
{
    Shared& s = *m_shared;
    {
        const std::lock_guard<std::mutex> hold(s.mutex);
        // Set under the mutex although atomic: otherwise a worker between its check and its sleep
        // could miss the wake-up.
        s.stopping.store(true);
    }
    s.changed.notify_all();
}

bool ParallelWalk::run(const Visit& visit, const std::function<bool()>& keepGoing)
{
    Shared& s = *m_shared;
    if (!s.rootInfo.isFolder())
        return true;
    s.waiting.push_back({s.root, QString(), s.rootInfo, 0, true, nullptr});
    std::vector<std::thread> threads;
    threads.reserve(size_t(s.threads));
    for (int i = 0; i < s.threads; ++i)
        threads.emplace_back([&s, &visit, i] { s.work(visit, i); });
    {
        std::unique_lock<std::mutex> hold(s.mutex);
        while (!s.finished()) {
            s.changed.wait_for(hold, kAskEvery, [&] { return s.finished(); });
            if (s.finished() || !keepGoing)
                continue;
            // Unlocked so that workers can go on meanwhile, and so that keepGoing may itself call
            // stop(), which takes this mutex.
            hold.unlock();
            const bool goOn = keepGoing();
            hold.lock();
            if (!goOn) {
                s.stopping.store(true);
                s.changed.notify_all();
            }
        }
    }
    // The workers hold references to visit and the shared state, so run() must outlast them.
    for (std::thread& t : threads)
        t.join();
    return !s.stopping.load();
}

} // namespace harbex
