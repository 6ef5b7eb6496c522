/*
 * Lists folders on background threads before a walk reaches them. The walk's thread queues
 * requests and later collects each listing by its full path; one mutex guards the queue, the
 * finished listings and the marks that keep a folder from being listed twice. One condition
 * variable serves both sides, so every change wakes all waiters.
 */
#include "core/util/WalkLookahead.h"

#include <QHash>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace harbex {

namespace {

// No more entries than this wait listed ahead.
constexpr qsizetype kEntriesAhead = 16384;

// Siblings share one ancestor chain, which stays alive here even after the walk has dropped its
// own hold on it.
struct Asked {
    WalkedFolder folder;
    std::shared_ptr<const WalkLookahead::Ancestors> above;
};

ListedFolder listNow(const FileSystem& fs, const WalkExclusions& leaveOut, bool subFolders, const WalkedFolder& folder,
                     const WalkLookahead::Ancestors* above)
{
    const EntryInfo& self = folder.info;
    return listForWalk(fs, leaveOut, subFolders, WalkedFolder{folder.path, folder.relPath, self, folder.depth, {}, {}, {}},
                       [&](const EntryInfo& e) {
                           // The chain ends with the folder above, so the listed folder itself is
                           // compared separately.
                           if (e.device == self.device && e.inode == self.inode)
                               return true;
                           if (above) {
                               for (const auto& [device, inode] : *above) {
                                   if (device == e.device && inode == e.inode)
                                       return true;
                               }
                           }
                           return false;
                       });
}

} // namespace

struct WalkLookahead::Shared {
    const FileSystem& fs;
    WalkExclusions leaveOut;
    bool subFolders = true;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Asked> waiting; // taken from the back
    QSet<QString> underWay;     // being listed by a thread now
    QSet<QString> claimed;      // the walk lists these itself
    QHash<QString, ListedFolder> listed;
    qsizetype held = 0;
    bool stopping = false;
    std::vector<std::thread> threads;

    void work();
};

void WalkLookahead::Shared::work()
{
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        // Room is tested before a listing, not after: with 16000 entries held a thread still lists
        // a folder of 5000, and at 21000 the threads pause until the walk takes some.
        changed.wait(hold, [&] { return stopping || (!waiting.empty() && held < kEntriesAhead); });
        if (stopping)
            return;
        Asked next = std::move(waiting.back());
        waiting.pop_back();
        // The walk got to this folder first; the request is dropped and its mark cleared.
        if (claimed.remove(next.folder.path))
            continue;
        underWay.insert(next.folder.path);
        // Listing runs unlocked, so other threads and the walk can go on meanwhile.
        hold.unlock();
        ListedFolder result = listNow(fs, leaveOut, subFolders, next.folder, next.above.get());
        hold.lock();
        underWay.remove(next.folder.path);
        held += result.folder.entries.size();
        listed.insert(next.folder.path, std::move(result));
        changed.notify_all();
    }
}

// The braces fill the fields of Shared in their declared order, so a field added there needs its
// place here too.
WalkLookahead::WalkLookahead(const FileSystem& fs, const WalkExclusions& leaveOut, bool subFolders, int threads)
    : m_shared(new Shared{fs, leaveOut, subFolders, {}, {}, {}, {}, {}, {}, 0, false, {}})
{
    for (int i = 0; i < threads; ++i)
        m_shared->threads.emplace_back([this] { m_shared->work(); });
}

WalkLookahead::~WalkLookahead()
{
    {
        // The lock must be released before the joins, since a thread needs it to see the flag.
        // Requests still waiting are dropped.
        const std::lock_guard<std::mutex> hold(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->changed.notify_all();
    for (std::thread& t : m_shared->threads)
        t.join();
}

void WalkLookahead::ask(const std::vector<WalkedFolder>& folders, std::shared_ptr<const Ancestors> above)
{
    if (folders.empty())
        return;
    {
        const std::lock_guard<std::mutex> hold(m_shared->mutex);
        // Pushed in reverse because threads take from the back: a, b, c go in as c, b, a, and a
        // comes out first.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            m_shared->waiting.push_back({*it, above});
    }
    m_shared->changed.notify_all();
}

ListedFolder WalkLookahead::take(const WalkedFolder& folder, const std::shared_ptr<const Ancestors>& above)
{
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> hold(s.mutex);
    s.changed.wait(hold, [&] { return !s.underWay.contains(folder.path); });
    if (const auto it = s.listed.find(folder.path); it != s.listed.end()) {
        ListedFolder result = std::move(*it);
        s.listed.erase(it);
        s.held -= result.folder.entries.size();
        s.changed.notify_all();
        return result;
    }
    // Claimed before unlocking, so no thread starts on the same folder. Listing it here also keeps
    // the walk moving when the threads are paused for lack of room.
    s.claimed.insert(folder.path);
    hold.unlock();
    return listNow(s.fs, s.leaveOut, s.subFolders, folder, above.get());
}

} // namespace harbex
