#include "core/engine/ChangeTest.h"

#include "core/store/CommentFile.h"
#include "core/util/PathBytes.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace harbex {

namespace {

// Whether two last-modified times are one at the destination's precision.
bool sameTime(const EntryInfo& a, const EntryInfo& b, qint64 step)
{
    if (step == 0)
        return true; // the destination keeps no times: they tell nothing
    const qint64 seconds = a.mtimeSec - b.mtimeSec;
    if (std::llabs(seconds) > step / 1'000'000'000 + 1)
        return false;
    const qint64 off = std::llabs(seconds * 1'000'000'000 + (a.mtimeNsec - b.mtimeNsec));
    return off < step;
}

bool laterThan(const EntryInfo& source, const FileTime& moment)
{
    return source.ctimeSec > moment.sec || (source.ctimeSec == moment.sec && source.ctimeNsec > moment.nsec);
}

// The attributes a comparison looks at: those the destination keeps and the
// process may write.
QList<ExtendedAttribute> comparable(const QList<ExtendedAttribute>& all, const StoreTraits& traits, bool root)
{
    QList<ExtendedAttribute> out;
    for (const ExtendedAttribute& a : all) {
        const bool accessList = a.name.startsWith("system.posix_acl_");
        if (a.name == "security.selinux")
            continue;
        if (accessList ? !traits.accessLists : !traits.extendedAttributes)
            continue;
        if (!root && (a.name.startsWith("security.") || a.name.startsWith("trusted.")))
            continue;
        out.append(a);
    }
    return out;
}

bool sameLink(const FileSystem& fs, const QString& source, const QString& stored)
{
    const FsResult<QByteArray> a = fs.readLink(source);
    const FsResult<QByteArray> b = fs.readLink(stored);
    return a.ok() && b.ok() && a.value == b.value;
}

ChangeTest changedAt(const QString& relPath)
{
    ChangeTest t;
    t.changed = true;
    t.firstChange = relPath;
    return t;
}

// Whether an entry the copy lacks is a change; an entry that cannot be read
// now is not, and is noted.
bool lackedIsChange(const FileSystem& fs, const SourceFolder& folder, const DirEntry& e, const BaselineCopy& copy,
                    ChangeTest& test)
{
    const QString path = joinPath(folder.path, e.name);
    switch (e.info.kind) {
    case EntryKind::Folder: {
        if (const auto it = folder.unlisted.constFind(e.name); it != folder.unlisted.constEnd()) {
            test.unreadable.append({path, *it});
            return false;
        }
        // A new folder is a change when it can be listed; the walk reaches
        // it only later.
        const FsResult<QList<DirEntry>> inside = fs.listNames(path);
        if (!inside.ok()) {
            if (inside.error.code != ENOENT)
                test.unreadable.append({path, inside.error});
            return false;
        }
        return true;
    }
    case EntryKind::Symlink:
        return copy.traits.symlinks;
    case EntryKind::File:
        if (const FsError unreadable = fs.checkReadable(path)) {
            if (unreadable.code != ENOENT) // gone since the walk saw it: nothing to store
                test.unreadable.append({path, unreadable});
            return false;
        }
        return true;
    case EntryKind::Special:
    case EntryKind::Missing:
        break;
    }
    return false;
}

} // namespace

std::optional<BaselineCopy> baselineAt(const FileSystem& fs, const QString& copyPath, const StoreTraits& traits)
{
    if (!fs.linkInfo(copyPath).exists())
        return std::nullopt;
    BaselineCopy copy{copyPath, {}, false, traits};
    const EntryInfo comment = fs.linkInfo(store::commentPathOf(copyPath));
    if (comment.isFile()) {
        copy.committed = {comment.mtimeSec, comment.mtimeNsec};
        copy.committedKnown = true;
    }
    return copy;
}

namespace {

// The state the destination keeps: kind, size, time, permissions, owner.
bool sameKeptState(const EntryInfo& source, const EntryInfo& stored, const StoreTraits& t)
{
    if (source.kind != stored.kind)
        return false;
    if (t.owners && (source.owner != stored.owner || source.group != stored.group))
        return false;
    if (source.kind == EntryKind::Symlink)
        return true; // its text decides
    if (source.kind == EntryKind::File && source.size != stored.size)
        return false;
    return sameTime(source, stored, t.timeStepNs) && (!t.permissions || source.mode == stored.mode);
}

} // namespace

bool statusChangedSince(const EntryInfo& source, const BaselineCopy& copy)
{
    return !copy.committedKnown || laterThan(source, copy.committed);
}

bool sameState(const EntryInfo& source, const EntryInfo& stored, const BaselineCopy& copy)
{
    return sameKeptState(source, stored, copy.traits) && !statusChangedSince(source, copy);
}

bool sameEntry(const FileSystem& fs, const QString& source, const EntryInfo& sourceInfo, const QString& stored,
               const EntryInfo& storedInfo, const BaselineCopy& copy, const ChunkCallback& onChunk)
{
    if (!sameKeptState(sourceInfo, storedInfo, copy.traits))
        return false;
    if (sourceInfo.kind == EntryKind::Symlink)
        return sameLink(fs, source, stored);
    if (!statusChangedSince(sourceInfo, copy))
        return true;
    // Its status changed since: what it holds may still be what is stored.
    if (!sameAttributes(fs, source, stored, copy))
        return false;
    if (sourceInfo.kind != EntryKind::File)
        return true; // a folder's entries are compared on their own
    const FsResult<bool> same = fs.sameContent(source, stored, onChunk);
    return same.ok() && same.value;
}

bool sameAttributes(const FileSystem& fs, const QString& source, const QString& stored, const BaselineCopy& copy)
{
    if (!copy.traits.keepsAttributes())
        return true;
    const FsResult<QList<ExtendedAttribute>> a = fs.extendedAttributes(source);
    const FsResult<QList<ExtendedAttribute>> b = fs.extendedAttributes(stored);
    if (!a.ok() || !b.ok())
        return false;
    const bool root = fs.givesFilesAway();
    return comparable(a.value, copy.traits, root) == comparable(b.value, copy.traits, root);
}

// How many entries a listing ahead holds at most before the comparison has
// taken them (about 150 bytes each).
constexpr qsizetype kEntriesAhead = 20'000;

struct CopyListing::Shared {
    Shared(const FileSystem& f, const QString& r, bool sub, bool names)
        : fs(f),
          root(r),
          subFolders(sub),
          namesOnly(names)
    {
        waiting.push_back({});
    }

    const FileSystem& fs;
    QString root;
    bool subFolders = true;
    bool namesOnly = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QString> waiting; // folders to list, relative to the root
    int busy = 0;                // threads listing a folder now
    bool stopping = false;
    qsizetype held = 0; // entries listed and not taken yet
    QHash<QString, FsResult<QList<DirEntry>>> listed;
    QSet<QString> claimed; // folders the comparison lists itself
    std::vector<std::thread> threads;

    QString pathOf(const QString& rel) const { return rel.isEmpty() ? root : joinPath(root, rel); }
    FsResult<QList<DirEntry>> read(const QString& rel) const
    {
        return namesOnly ? fs.listNames(pathOf(rel)) : fs.list(pathOf(rel));
    }
    // Its sub-folders wait their turn; called with the mutex held.
    void enqueueFolders(const QString& rel, const FsResult<QList<DirEntry>>& listing)
    {
        if (!subFolders)
            return;
        for (const DirEntry& e : listing.value) {
            if (e.info.isFolder())
                waiting.push_back(joinPath(rel, e.name));
        }
        changed.notify_all();
    }
};

CopyListing::CopyListing(const FileSystem& fs, const QString& root, bool subFolders, bool namesOnly)
    : m_shared(std::make_unique<Shared>(fs, root, subFolders, namesOnly))
{
    const int count = subFolders ? int(qBound(1u, std::thread::hardware_concurrency(), 3u)) : 1;
    for (int i = 0; i < count; ++i)
        m_shared->threads.emplace_back([this] { work(); });
}

CopyListing::~CopyListing()
{
    {
        const std::lock_guard<std::mutex> hold(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->changed.notify_all();
    for (std::thread& t : m_shared->threads)
        t.join();
}

void CopyListing::work()
{
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> hold(s.mutex);
    for (;;) {
        s.changed.wait(hold, [&] {
            return s.stopping || (!s.waiting.empty() && s.held < kEntriesAhead) || (s.waiting.empty() && s.busy == 0);
        });
        if (s.stopping || s.waiting.empty())
            return;
        const QString rel = std::move(s.waiting.front());
        s.waiting.pop_front();
        if (s.claimed.contains(rel))
            continue;
        ++s.busy;
        hold.unlock();
        FsResult<QList<DirEntry>> listing = s.read(rel);
        hold.lock();
        --s.busy;
        // The comparison may have listed it itself meanwhile, and gone on
        // with its sub-folders.
        if (!s.claimed.contains(rel)) {
            s.enqueueFolders(rel, listing);
            s.held += listing.value.size();
            s.listed.insert(rel, std::move(listing));
        }
        s.changed.notify_all();
    }
}

FsResult<QList<DirEntry>> CopyListing::take(const QString& relPath)
{
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> hold(s.mutex);
    s.claimed.insert(relPath);
    if (const auto it = s.listed.find(relPath); it != s.listed.end()) {
        FsResult<QList<DirEntry>> listing = std::move(*it);
        s.listed.erase(it);
        s.held -= listing.value.size();
        s.changed.notify_all();
        return listing;
    }
    hold.unlock();
    FsResult<QList<DirEntry>> listing = s.read(relPath);
    hold.lock();
    s.enqueueFolders(relPath, listing);
    return listing;
}

bool CopyListing::namesOnly() const
{
    return m_shared->namesOnly;
}

namespace {

// The entries of a stored folder, taken by name as the source's are met.
// Listings of one file system give the same names in the same order (ext4
// lists by a hash of the name), so they are first taken in order; at the
// first name out of order the rest go into a table.
class StoredEntries {
public:
    explicit StoredEntries(const QList<DirEntry>& listing) : m_listing(listing) {}

    // The entry of that name, taken out; null when there is none.
    const EntryInfo* take(const QString& name)
    {
        if (m_inOrder) {
            if (m_next < m_listing.size() && m_listing.at(m_next).name == name)
                return &m_listing.at(m_next++).info;
            m_inOrder = false;
            m_rest.reserve(m_listing.size() - m_next);
            for (qsizetype i = m_next; i < m_listing.size(); ++i)
                m_rest.insert(m_listing.at(i).name, &m_listing.at(i).info);
        }
        return m_rest.take(name);
    }
    // The first entry not taken, when one is left that counts.
    std::optional<QString> leftOver(bool folders) const
    {
        if (m_inOrder) {
            for (qsizetype i = m_next; i < m_listing.size(); ++i) {
                if (folders || !m_listing.at(i).info.isFolder())
                    return m_listing.at(i).name;
            }
            return std::nullopt;
        }
        for (auto it = m_rest.constBegin(); it != m_rest.constEnd(); ++it) {
            if (folders || !it.value()->isFolder())
                return it.key();
        }
        return std::nullopt;
    }

private:
    const QList<DirEntry>& m_listing;
    qsizetype m_next = 0;
    bool m_inOrder = true;
    QHash<QString, const EntryInfo*> m_rest;
};

} // namespace

ChangeTest compareFolder(const FileSystem& fs, const SourceFolder& folder, const BaselineCopy& copy, bool subFolders,
                         CopyListing* listed)
{
    const QString storedFolder = folder.relPath.isEmpty() ? copy.path : joinPath(copy.path, folder.relPath);
    const bool trusted = folder.statusTracked && copy.committedKnown;
    const bool namesOnly = listed ? listed->namesOnly() : trusted;
    const FsResult<QList<DirEntry>> listing = listed ? listed->take(folder.relPath)
        : namesOnly                                  ? fs.listNames(storedFolder)
                                                     : fs.list(storedFolder);
    if (!listing.ok())
        return changedAt(folder.relPath); // a copy that cannot be read is no copy to keep as the newest
    StoredEntries stored(listing.value);

    ChangeTest test;
    for (const DirEntry& e : folder.entries) {
        if (e.info.kind == EntryKind::Special || (!subFolders && e.info.isFolder()))
            continue; // no part of the copy
        const EntryInfo* there = stored.take(e.name);
        if (!there) {
            if (lackedIsChange(fs, folder, e, copy, test))
                return changedAt(joinPath(folder.relPath, e.name));
            continue;
        }
        if (trusted && !laterThan(e.info, copy.committed)) {
            // Untouched since the copy's item was read: the copy holds it.
            if (there->kind != e.info.kind)
                return changedAt(joinPath(folder.relPath, e.name));
            continue;
        }
        const QString storedPath = joinPath(storedFolder, e.name);
        const EntryInfo state = namesOnly ? fs.linkInfo(storedPath) : *there;
        if (!sameEntry(fs, joinPath(folder.path, e.name), e.info, storedPath, state, copy))
            return changedAt(joinPath(folder.relPath, e.name));
    }
    // What the copy holds beyond the source was removed or renamed since.
    if (const std::optional<QString> gone = stored.leftOver(subFolders))
        return changedAt(joinPath(folder.relPath, *gone));
    return test;
}

} // namespace harbex
