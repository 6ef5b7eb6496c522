#include "core/engine/FolderCopy.h"

#include "core/engine/ChangeTest.h"
#include "core/engine/CheckedCopy.h"
#include "core/runtime/CancelRequest.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace harbex {

namespace {

// What came of one entry of a folder.
enum class Done : quint8 { Nothing, Copied, Shared, Failed, KeptChanging, Skipped, LinkSkipped, Cancelled };

// One folder handed to a worker: its entries are stored into target.
struct FolderTask {
    WalkedFolder folder;
    QString target;
    std::shared_ptr<FolderHandle> targetFolder; // held open since it was made
    QString stored;                             // the same folder in the copy before, a real one ("" for none)
    std::vector<bool> later;                    // files left for a hard link to their first name
    qint64 serial = 0;
    bool statusTracked = false; // the source's file system stamps every change with a later ctime
};

struct FolderResult {
    FolderTask task;
    std::vector<Done> done;
    QHash<qsizetype, FsError> errors; // by entry
    FsError sharingRefused;
};

// What the workers share: the copy before, the destination's links, and a
// halt that one of them sets when the destination can take no more.
struct StoreRules {
    const BaselineCopy* shareWith = nullptr;
    bool linksKept = true;
    const CancelRequest* cancel = nullptr;
    std::atomic<bool> halt{false};

    bool stopped() const { return halt.load() || (cancel && cancel->isRequested()); }
};

Done doneOf(const CheckedCopy& copied)
{
    switch (copied.kind) {
    case CheckedCopy::Kind::Copied:
        return Done::Copied;
    case CheckedCopy::Kind::Failed:
        return Done::Failed;
    case CheckedCopy::Kind::Skipped:
        return Done::Skipped;
    case CheckedCopy::Kind::KeptChanging:
        return Done::KeptChanging;
    case CheckedCopy::Kind::Cancelled:
        return Done::Cancelled;
    }
    return Done::Failed;
}

// The folders of one task, held open while their entries are stored.
struct TaskFolders {
    std::unique_ptr<FolderHandle> source;
    std::unique_ptr<FolderHandle> stored; // null without a copy before
    std::shared_ptr<FolderHandle> target;
};

// Whether the extended attributes of a source file that sameEntry found as
// the copy before holds it are the stored ones. A source whose status
// changed since that copy was read had them compared by sameEntry already;
// one whose status did not change still holds what it held when the copy
// was made of it, where its file system stamps every change (an attribute
// set among them) with a later status-change time; elsewhere they are
// compared.
bool attributesAsStored(FileSystem& fs, const BaselineCopy& copy, const QString& from, const EntryInfo& state,
                        const QString& stored, bool statusTracked)
{
    return statusTracked || statusChangedSince(state, copy) || sameAttributes(fs, from, stored, copy);
}

// Stores one file: a link to the file of the copy before when the source is
// in the state that file is in, otherwise a checked copy. The source's state
// is the one its folder's listing gave: the walk lists it after the run's
// moment before the walk, which the new copy records as the moment its item
// was read, so a change after the listing is stamped later than that moment
// and the next run sees it (compareFolder).
Done storeOneFile(FileSystem& fs, const StoreRules& rules, const TaskFolders& at, const DirEntry& entry,
                  bool statusTracked, const ChunkCallback& onChunk, FsError& error, FsError& refused)
{
    const QString& name = entry.name;
    if (at.stored && rules.shareWith) {
        const QString from = joinPath(at.source->path(), name);
        const QString stored = joinPath(at.stored->path(), name);
        if (sameEntry(fs, from, entry.info, stored, fs.linkInfoAt(*at.stored, name), *rules.shareWith, onChunk)
            && attributesAsStored(fs, *rules.shareWith, from, entry.info, stored, statusTracked)) {
            const FsError e = fs.linkFileAt(*at.stored, name, *at.target, name);
            if (!e)
                return Done::Shared;
            if (refusesHardLinks(e))
                refused = e;
        }
    }
    const CheckedCopy copied = copyCheckedAt(fs, *at.source, *at.target, name, onChunk);
    error = copied.error;
    return doneOf(copied);
}

// Stores the files and links of one folder; touches nothing but the file
// system, so any thread may do it.
FolderResult storeFolderEntries(FileSystem& fs, StoreRules& rules, FolderTask task)
{
    const ChunkCallback onChunk = [&rules] { return !rules.stopped(); };
    FolderResult r;
    const QList<DirEntry>& entries = task.folder.entries;
    r.done.assign(size_t(entries.size()), Done::Nothing);
    const TaskFolders at{fs.openFolder(task.folder.path), task.stored.isEmpty() ? nullptr : fs.openFolder(task.stored),
                         task.targetFolder ? task.targetFolder : fs.openFolder(task.target)};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DirEntry& e = entries.at(i);
        if (e.info.isFolder() || task.later[size_t(i)] || e.info.kind == EntryKind::Missing)
            continue;
        if (rules.stopped()) {
            r.done[size_t(i)] = Done::Cancelled;
            break;
        }
        FsError error;
        Done done = Done::Skipped;
        if (e.info.isFile()) {
            done = storeOneFile(fs, rules, at, e, task.statusTracked, onChunk, error, r.sharingRefused);
        } else if (e.info.kind == EntryKind::Symlink) {
            if (!rules.linksKept) {
                done = Done::LinkSkipped;
            } else {
                error = fs.copyLinkAt(*at.source, e.name, *at.target, e.name);
                done = error ? Done::Failed : Done::Copied;
            }
        }
        if (done == Done::Failed && isDestinationFailure(error))
            rules.halt.store(true);
        r.done[size_t(i)] = done;
        if (error)
            r.errors.insert(i, error);
    }
    r.task = std::move(task);
    return r;
}

// The threads that store whole folders; the job's thread hands them out and
// takes the results, and alone reports.
class FolderWorkers {
public:
    FolderWorkers(FileSystem& fs, StoreRules& rules, int count) : m_fs(fs), m_rules(rules)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~FolderWorkers()
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_closing = true;
            m_pending -= qsizetype(m_tasks.size());
            m_tasks.clear();
        }
        m_taskReady.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    FolderWorkers(const FolderWorkers&) = delete;
    FolderWorkers& operator=(const FolderWorkers&) = delete;

    void submit(FolderTask task)
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_entries += task.folder.entries.size();
            m_tasks.push_back(std::move(task));
            ++m_pending;
        }
        m_taskReady.notify_one();
    }
    qsizetype pending() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_pending;
    }
    qsizetype entriesPending() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_entries;
    }
    // The results ready by now, after waiting for the first one.
    std::vector<FolderResult> take()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_resultReady.wait(hold, [this] { return !m_results.empty() || m_pending == 0; });
        std::vector<FolderResult> ready;
        ready.swap(m_results);
        m_pending -= qsizetype(ready.size());
        for (const FolderResult& r : ready)
            m_entries -= r.task.folder.entries.size();
        return ready;
    }

private:
    void work()
    {
        for (;;) {
            FolderTask task;
            {
                std::unique_lock<std::mutex> hold(m_mutex);
                m_taskReady.wait(hold, [this] { return m_closing || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // A stopped copy still hands every folder back, untouched.
            FolderResult result = storeFolderEntries(m_fs, m_rules, std::move(task));
            {
                const std::lock_guard<std::mutex> hold(m_mutex);
                m_results.push_back(std::move(result));
            }
            m_resultReady.notify_one();
        }
    }

    FileSystem& m_fs;
    StoreRules& m_rules;
    mutable std::mutex m_mutex;
    std::condition_variable m_taskReady;
    std::condition_variable m_resultReady;
    std::deque<FolderTask> m_tasks;
    std::vector<FolderResult> m_results;
    qsizetype m_pending = 0;
    qsizetype m_entries = 0;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

// The threads that list the folders the job's thread is about to enter: its
// own work on a folder (making it, handing it out, the report) is short
// beside the listing.
constexpr int kListersAhead = 2;

// How much is handed out and not yet stored: a few folders for each worker,
// and no more entries than this unless a single folder holds more.
constexpr qsizetype kEntriesInFlight = 4096;

// The folders on the walk's way down are held open to this depth; deeper
// ones are made by their paths, so that however deep a tree goes, the copy
// holds few descriptors.
constexpr int kHeldFolderDepth = 32;

// A folder made in the target that waits for its attributes: they come once
// its files are stored and the walk has left it (its sub-folders are made).
struct OpenFolder {
    QString source;
    QString target;
    EntryInfo info;
    int depth = 0;
    // Held open while the walk is inside it: its sub-folders are made in it,
    // and its worker stores its entries into it.
    std::shared_ptr<FolderHandle> handle;
    bool filled = false;
    bool left = false;
};

// A later name of a file with several names in the tree: linked to the
// first name once every folder is stored.
struct LaterName {
    QString source;
    QString to;
    QString first;
    EntryInfo info;
    qint64 folder = 0; // the serial of its folder
};

// One copy of a tree into the store, on the job's thread.
class FolderWriter {
public:
    FolderWriter(FileSystem& fs, ProgressReport& progress, const CancelRequest* cancel, const FailureSink& onFailure,
                 const FolderCopyInputs& in)
        : m_fs(fs),
          m_progress(progress),
          m_onFailure(onFailure),
          m_in(in)
    {
        m_rules.shareWith = in.shareWith;
        m_rules.linksKept = in.linksKept;
        m_rules.cancel = cancel;
        m_counted.filesTotal = in.total.filesTotal;
        m_counted.bytesTotal = in.total.bytesTotal;
        if (const int count = fileWorkerCount(); count > 1)
            m_workers = std::make_unique<FolderWorkers>(fs, m_rules, count);
        m_folderLimit = 3 * qsizetype(fileWorkerCount());
    }

    TreeCopy::Result outcome;

    void run(const QString& target, const QString& root)
    {
        TreeWalk walk(m_fs, root, m_in.subFolders, m_in.leaveOut, kListersAhead);
        int skipBelow = -1; // a folder that could not be made: nothing below it is copied
        while (std::optional<WalkedFolder> folder = walk.next()) {
            if (stopRequested()) {
                outcome.cancelled = true;
                break;
            }
            if (skipBelow >= 0 && folder->depth > skipBelow)
                continue;
            skipBelow = -1;
            leaveUpTo(folder->depth);
            if (halted())
                break;
            if (folder->error) {
                outcome.failedFolders.append(folder->path);
                showFailure(folder->error, 10);
            }
            const QString to = folder->depth == 0 ? target : joinPath(target, folder->relPath);
            if (!makeFolder(*folder, to)) {
                if (halted() || folder->depth == 0)
                    break;
                skipBelow = folder->depth;
                continue;
            }
            handOut(std::move(*folder), to);
            if (halted())
                break;
        }
        settle();
        if (halted())
            return;
        leaveUpTo(0);
        if (!halted())
            storeLaterNames();
    }

private:
    bool stopRequested() const { return m_rules.cancel && m_rules.cancel->isRequested(); }
    bool halted() const { return outcome.cancelled || bool(outcome.destinationFailure); }

    void showFailure(const FsError& e, int line)
    {
        if (m_onFailure)
            m_onFailure(Failure::at(ErrorSite::CopyFolder, line, e));
    }
    bool destinationFailed(const FsError& e, int line)
    {
        if (!isDestinationFailure(e))
            return false;
        outcome.destinationFailure = e;
        m_rules.halt.store(true);
        showFailure(e, line);
        return true;
    }
    void fileFailed(const QString& path, const FsError& e)
    {
        outcome.failedFiles.append(path);
        m_progress.appendLine(TreeCopy::tr("\tFailed: %1 - %2").arg(shownPath(path), e.text));
    }

    // Makes the folder in the target, in its parent where that is held open
    // (the walk has left the folders beside and below the parent, so the
    // parent is the last folder on its way down), and holds it open for its
    // sub-folders and its worker.
    bool makeFolder(const WalkedFolder& folder, const QString& to)
    {
        const FolderHandle* parent = nullptr;
        if (folder.depth > 0 && !m_chain.empty())
            parent = m_open.at(m_chain.back()).handle.get();
        const QString name = path::fileName(to);
        const FsError e = parent ? m_fs.makeFolderAt(*parent, name) : m_fs.makeFolder(to);
        if (!e) {
            std::shared_ptr<FolderHandle> handle;
            if (folder.depth < kHeldFolderDepth)
                handle = parent ? m_fs.openFolderAt(*parent, name) : m_fs.openFolder(to);
            m_open.insert({m_serial, OpenFolder{folder.path, to, folder.info, folder.depth, std::move(handle)}});
            m_chain.push_back(m_serial);
            return true;
        }
        if (destinationFailed(e, 20))
            return false;
        outcome.failedFolders.append(folder.path);
        showFailure(e, 20);
        return false;
    }

    // The walk has gone on to a folder at this depth: the folders at the
    // same depth and deeper are left.
    void leaveUpTo(int depth)
    {
        while (!m_chain.empty() && m_open.at(m_chain.back()).depth >= depth) {
            const qint64 serial = m_chain.back();
            m_chain.pop_back();
            OpenFolder& folder = m_open.at(serial);
            folder.left = true;
            folder.handle.reset(); // its task holds it while its entries are stored

            closeIfDone(serial);
            if (halted())
                return;
        }
    }

    void closeIfDone(qint64 serial)
    {
        const auto it = m_open.find(serial);
        if (it == m_open.end() || !it->second.filled || !it->second.left)
            return;
        if (!m_laterFolders.contains(serial)) {
            giveAttributes(it->second);
            m_open.erase(it);
        }
    }

    void giveAttributes(const OpenFolder& folder)
    {
        const FsError e = m_fs.copyAttributes(folder.source, folder.target, folder.info);
        if (!e || destinationFailed(e, 50))
            return;
        outcome.failedFolders.append(folder.source);
        showFailure(e, 50);
    }

    // The place of the folder in the copy before, when it is a real folder
    // reached through real folders only (a link there could lead out of the
    // store); the walk goes depth first, so the folders above are the last
    // ones met at each depth.
    QString storedFolderOf(const WalkedFolder& folder)
    {
        if (!m_in.shareWith)
            return {};
        m_realAtDepth.resize(size_t(folder.depth));
        const bool above = folder.depth == 0 || m_realAtDepth.back();
        const QString stored =
            folder.relPath.isEmpty() ? m_in.shareWith->path : joinPath(m_in.shareWith->path, folder.relPath);
        const bool real = above && m_fs.linkInfo(stored).isFolder();
        m_realAtDepth.push_back(real);
        return real ? stored : QString();
    }

    void handOut(WalkedFolder folder, const QString& to)
    {
        const qint64 serial = m_serial++;
        FolderTask task{{}, to, m_open.at(serial).handle, storedFolderOf(folder), {}, serial, false};
        if (!task.stored.isEmpty())
            task.statusTracked = statusTracked(folder);
        task.later.assign(size_t(folder.entries.size()), false);
        bool work = false;
        // Each file is shown as it is handed out; a stop asked for meanwhile
        // ends the copy before the folder goes to a worker.
        for (qsizetype i = 0; i < folder.entries.size(); ++i) {
            const DirEntry& e = folder.entries.at(i);
            if (e.info.isFolder())
                continue;
            if (e.info.isFile()) {
                if (stopRequested()) {
                    outcome.cancelled = true;
                    return;
                }
                if (e.info.links > 1 && isLaterName(folder, e, to, serial)) {
                    task.later[size_t(i)] = true;
                    continue;
                }
                m_progress.show({TreeCopy::tr("Backing:"), shownPath(joinPath(folder.path, e.name)), QString(), true});
            }
            work = true;
        }
        task.folder = std::move(folder);
        if (!work) {
            took(FolderResult{std::move(task), {}, {}, {}});
            return;
        }
        if (!m_workers) {
            took(storeFolderEntries(m_fs, m_rules, std::move(task)));
            return;
        }
        m_workers->submit(std::move(task));
        while (!halted() && m_workers->pending() > 0
               && (m_workers->pending() >= m_folderLimit || m_workers->entriesPending() > kEntriesInFlight))
            takeResults();
    }

    // Whether the folder's file system stamps every change with a later
    // ctime; asked once for each file system.
    bool statusTracked(const WalkedFolder& folder)
    {
        const auto known = m_tracked.constFind(folder.info.device);
        if (known != m_tracked.constEnd())
            return *known;
        return *m_tracked.insert(folder.info.device, m_fs.tracksStatusChanges(folder.path));
    }

    // Notes where the first name of a file with several names went; true
    // for a later name.
    bool isLaterName(const WalkedFolder& folder, const DirEntry& e, const QString& to, qint64 serial)
    {
        const QPair<quint64, quint64> id{e.info.device, e.info.inode};
        const QString target = joinPath(to, e.name);
        const auto first = m_firstNames.constFind(id);
        if (first == m_firstNames.constEnd()) {
            m_firstNames.insert(id, target);
            return false;
        }
        m_later.push_back({joinPath(folder.path, e.name), target, *first, e.info, serial});
        m_laterFolders.insert(serial);
        return true;
    }

    void takeResults()
    {
        for (FolderResult& r : m_workers->take()) {
            if (!halted())
                took(std::move(r));
        }
        if (!halted() && stopRequested())
            outcome.cancelled = true;
    }

    void settle()
    {
        while (m_workers && m_workers->pending() > 0)
            takeResults();
    }

    // What came of one folder's entries.
    void took(FolderResult r)
    {
        const WalkedFolder& folder = r.task.folder;
        if (r.sharingRefused && !outcome.sharingRefused)
            outcome.sharingRefused = r.sharingRefused;
        for (size_t i = 0; i < r.done.size() && !halted(); ++i) {
            if (r.done[i] == Done::Nothing)
                continue;
            const DirEntry& e = folder.entries.at(qsizetype(i));
            tookEntry(joinPath(folder.path, e.name), e.info, r.done[i], r.errors.value(qsizetype(i)));
        }
        if (halted())
            return;
        m_open.at(r.task.serial).filled = true;
        closeIfDone(r.task.serial);
    }

    void tookEntry(const QString& path, const EntryInfo& info, Done done, const FsError& error)
    {
        if (info.isFile()) {
            ++m_counted.files;
            m_counted.bytes += info.size;
            m_progress.count(m_counted);
        }
        switch (done) {
        case Done::Nothing:
            return;
        case Done::Shared:
            ++outcome.filesShared;
            ++outcome.filesCopied;
            return;
        case Done::Copied:
            if (info.isFile())
                ++outcome.filesCopied;
            return;
        case Done::Cancelled:
            outcome.cancelled = true;
            return;
        case Done::Skipped:
            m_progress.appendLine(TreeCopy::tr("\tSkipped, not a file or folder: %1").arg(shownPath(path)));
            return;
        case Done::LinkSkipped:
            m_progress.appendLine(
                TreeCopy::tr("\tSkipped, the destination cannot keep symbolic links: %1").arg(shownPath(path)));
            return;
        case Done::Failed:
            if (destinationFailed(error, info.isFile() ? 30 : 40))
                return;
            break;
        case Done::KeptChanging:
            break;
        }
        fileFailed(path, error);
        if (info.isFile())
            showFailure(error, 30);
    }

    // Gives the later names of files with several names their link to the
    // first one; where that cannot be (the first failed, the source file
    // was replaced meanwhile, the destination has no hard links), the file is
    // stored on its own. Their folders then get their attributes.
    void storeLaterNames()
    {
        const ChunkCallback onChunk = [this] { return !m_rules.stopped(); };
        for (const LaterName& later : m_later) {
            if (stopRequested()) {
                outcome.cancelled = true;
                return;
            }
            const EntryInfo now = m_fs.linkInfo(later.source);
            const bool sameFile = now.device == later.info.device && now.inode == later.info.inode;
            if (sameFile && m_fs.linkInfo(later.first).isFile() && !m_fs.linkFile(later.first, later.to)) {
                tookEntry(later.source, later.info, Done::Copied, {});
                continue;
            }
            m_progress.show({TreeCopy::tr("Backing:"), shownPath(later.source), QString(), true});
            const TaskFolders at{m_fs.openFolder(path::parentPath(later.source)), nullptr,
                                 m_fs.openFolder(path::parentPath(later.to))};
            FsError error, refused;
            const Done done = storeOneFile(m_fs, m_rules, at, DirEntry{path::fileName(later.source), now}, false,
                                           onChunk, error, refused);
            tookEntry(later.source, later.info, done, error);
            if (halted())
                return;
        }
        for (auto& [serial, folder] : m_open)
            giveAttributes(folder);
        m_open.clear();
    }

    FileSystem& m_fs;
    ProgressReport& m_progress;
    const FailureSink& m_onFailure;
    const FolderCopyInputs& m_in;
    StoreRules m_rules;
    std::unique_ptr<FolderWorkers> m_workers;
    qsizetype m_folderLimit = 1;
    ProgressCount m_counted;
    qint64 m_serial = 0;
    std::map<qint64, OpenFolder> m_open;
    std::vector<qint64> m_chain; // the folders on the walk's way down
    std::vector<bool> m_realAtDepth;
    QHash<QPair<quint64, quint64>, QString> m_firstNames; // files with several names: where the first went
    std::vector<LaterName> m_later;
    QSet<qint64> m_laterFolders;    // folders that get a later name: their attributes come last
    QHash<quint64, bool> m_tracked; // by device: whether its file system tracks status changes
};

} // namespace

TreeCopy::Result storeFolderTree(FileSystem& fs, ProgressReport& progress, const CancelRequest* cancel,
                                 const FailureSink& onFailure, const QString& target, const QString& root,
                                 const FolderCopyInputs& in)
{
    FolderWriter writer(fs, progress, cancel, onFailure, in);
    writer.run(target, root);
    return writer.outcome;
}

} // namespace harbex
