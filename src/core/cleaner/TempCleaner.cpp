#include "core/cleaner/TempCleaner.h"

#include "core/util/PathBytes.h"
#include "core/util/Wildcard.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cerrno>

namespace harbex {

namespace {

QString inUse()
{
    return QCoreApplication::translate("TempCleaner", "in use");
}

// Whether the entry found now is still the one the walk saw.
bool sameEntry(const EntryInfo& now, const EntryInfo& seen)
{
    return now.kind == seen.kind && now.device == seen.device && now.inode == seen.inode && now.owner == seen.owner
        && now.mtimeSec == seen.mtimeSec && now.mtimeNsec == seen.mtimeNsec;
}

FileId idOf(const EntryInfo& info)
{
    return FileId{info.device, info.inode};
}

} // namespace

FsResult<CleanerFacts> CleanerFacts::ofThisSystem()
{
    FsResult<CleanerFacts> facts;
    facts.value.userId = effectiveUserId();
    facts.value.now = QDateTime::currentSecsSinceEpoch();
    FsResult<OpenFiles> open = OpenFiles::read();
    facts.value.openFiles = std::move(open.value);
    facts.error = open.error;
    return facts;
}

TempCleaner::TempCleaner(FileSystem& fs, CleanerReport& report, CleanerFacts facts)
    : m_fs(fs),
      m_report(report),
      m_facts(std::move(facts))
{
}

CleanerOutcome TempCleaner::run(const QList<CleanerFolder>& folders)
{
    for (const CleanerFolder& folder : folders) {
        if (!folder.refused.isEmpty()) {
            m_report.passedOver(folder.path, folder.refused);
            ++m_outcome.passedOver;
        } else if (folder.shared && m_facts.userId == 0) {
            m_report.passedOver(folder.path, tr("shared by every user; left alone when Harbex runs as root"));
            ++m_outcome.passedOver;
        } else if (!m_fs.info(folder.path).exists()) {
            m_report.passedOver(folder.path, tr("does not exist"));
            ++m_outcome.passedOver;
        } else if (const FsError error = cleanFolder(folder.path)) {
            m_report.folderFailed(folder.path, error);
            m_outcome.failures.append({folder.path, error});
        }
    }
    return m_outcome;
}

FsError TempCleaner::cleanFolder(const QString& folder, bool keepVbFiles)
{
    Node top;
    top.info = m_fs.info(folder);
    if (!top.info.isFolder())
        return FsError::fromErrno(top.info.exists() ? ENOTDIR : ENOENT);
    FsResult<QList<DirEntry>> listing = m_fs.list(folder);
    if (!listing.ok())
        return listing.error;
    top.children.reserve(size_t(listing.value.size()));
    for (DirEntry& e : listing.value)
        top.children.push_back(Node{std::move(e.name), e.info, {}, {}, false, false, false});
    // The files first, then each sub-folder in turn: walked, then at once
    // deleted or cleaned, so that little time passes between the look at an
    // entry and its deletion.
    std::vector<FileId> above{idOf(top.info)};
    for (Node& child : top.children) {
        if (!child.info.isFolder())
            assess(child, joinPath(folder, child.name), top.info.device, above);
    }
    cleanFiles(top, folder, keepVbFiles);
    for (Node& sub : top.children) {
        if (!sub.info.isFolder())
            continue;
        const QString subPath = joinPath(folder, sub.name);
        assess(sub, subPath, top.info.device, above);
        cleanSubfolder(sub, subPath, keepVbFiles);
        sub.children = {}; // done with: the memory goes back at once
    }
    return {};
}

bool TempCleaner::changedRecently(const EntryInfo& info) const
{
    // Changed less than an hour ago (a time in the future counts as recent).
    // The status change time counts as well as the modification time: tar,
    // cp -p, wget and the like give a file the date it had elsewhere, but its
    // status changes when it arrives here, and nobody can set that back.
    const qint64 limit = m_facts.now - kInUseSeconds;
    const auto recent = [limit](qint64 sec, qint32 nsec) { return sec > limit || (sec == limit && nsec > 0); };
    return recent(info.mtimeSec, info.mtimeNsec) || recent(info.ctimeSec, info.ctimeNsec);
}

// Decides, for an entry and everything under it, what may go. Folders are
// listed here, once; the deletion that follows works from this walk.
void TempCleaner::assess(Node& node, const QString& path, quint64 device, std::vector<FileId>& above)
{
    const EntryInfo& info = node.info;
    node.changed = changedRecently(info);
    if (info.kind == EntryKind::Special)
        node.stays = tr("a socket, pipe or device; never deleted");
    else if (info.device != device)
        node.stays = tr("on another file system");
    else if (info.owner != m_facts.userId)
        node.stays = tr("belongs to another user");
    else if (node.changed || m_facts.openFiles.contains(idOf(info)))
        node.stays = inUse();
    if (!info.isFolder() || !node.stays.isEmpty())
        return;
    // Only a bind mount can bring a folder back below itself on one file system.
    if (std::find(above.begin(), above.end(), idOf(info)) != above.end()) {
        node.stays = tr("repeats a folder above it");
        return;
    }
    FsResult<QList<DirEntry>> listing = m_fs.list(path);
    if (!listing.ok()) {
        node.stays = listing.error.text;
        return;
    }
    node.children.reserve(size_t(listing.value.size()));
    for (DirEntry& e : listing.value)
        node.children.push_back(Node{std::move(e.name), e.info, {}, {}, false, false, false});
    above.push_back(idOf(info));
    bool whole = true;
    for (Node& child : node.children) {
        assess(child, joinPath(path, child.name), device, above);
        node.changed = node.changed || child.changed;
        whole = whole && child.stays.isEmpty() && (child.whole || !child.info.isFolder());
    }
    above.pop_back();
    if (node.changed)
        node.stays = inUse(); // something in it is being worked on: all of it stays
    node.whole = whole && node.stays.isEmpty();
}

void TempCleaner::cleanInside(Node& folder, const QString& path, bool keepVbFiles)
{
    cleanFiles(folder, path, keepVbFiles);
    for (Node& sub : folder.children) {
        if (sub.info.isFolder()) {
            cleanSubfolder(sub, joinPath(path, sub.name), keepVbFiles);
        }
    }
}

// The entries of a folder that are not folders, one by one, each announced.
void TempCleaner::cleanFiles(Node& folder, const QString& path, bool keepVbFiles)
{
    for (Node& entry : folder.children) {
        if (entry.info.isFolder() || entry.removed)
            continue;
        if (keepVbFiles && wildcardMatch(entry.name, u"VB*.*")) {
            continue;
        }
        const QString entryPath = joinPath(path, entry.name);
        m_report.deleting(entryPath);
        QString stays = entry.stays;
        if (stays.isEmpty()) {
            const EntryInfo now = m_fs.linkInfo(entryPath);
            if (!now.exists())
                entry.removed = true; // someone else removed it meanwhile
            else if (!sameEntry(now, entry.info))
                stays = inUse(); // replaced or changed since the walk
            else if (!(stays = removeEntry(entry, entryPath)).isEmpty())
                ++m_outcome.refused;
        }
        if (!stays.isEmpty()) {
            m_report.kept(entryPath, stays);
            ++m_outcome.kept;
        }
    }
}

// A sub-folder goes whole when all of it may go; otherwise it is cleaned
// inside and stays.
void TempCleaner::cleanSubfolder(Node& sub, const QString& path, bool keepVbFiles)
{
    if (sub.removed)
        return;
    if (!sub.stays.isEmpty()) {
        m_report.folderKept(path, sub.stays);
        ++m_outcome.kept;
        return;
    }
    if (sub.whole && removeWhole(sub, path))
        return;
    const EntryInfo now = m_fs.linkInfo(path);
    if (now.isFolder() && now.device == sub.info.device && now.inode == sub.info.inode) {
        cleanInside(sub, path, keepVbFiles);
    } else if (now.exists()) {
        m_report.folderKept(path, inUse()); // replaced since the walk
        ++m_outcome.kept;
    }
}

// Deletes a folder with everything in it, silently; stops at the first entry
// that does not go (the caller then cleans the folder entry by entry). Each
// folder is looked at once more before anything in it goes: one that was
// replaced (by a link, say) or changed since the walk is not touched.
bool TempCleaner::removeWhole(Node& folder, const QString& path)
{
    if (!sameEntry(m_fs.linkInfo(path), folder.info))
        return false;
    if ((folder.info.mode & 0700) != 0700) {
        // A read-only folder of the user's own goes too.
        if (m_fs.setPermissions(path, folder.info.mode | 0700))
            return false;
    }
    for (Node& entry : folder.children) {
        if (entry.info.isFolder() || entry.removed)
            continue;
        if (!removeEntry(entry, joinPath(path, entry.name)).isEmpty())
            return false;
    }
    for (Node& sub : folder.children) {
        if (sub.info.isFolder() && !sub.removed && !removeWhole(sub, joinPath(path, sub.name)))
            return false;
    }
    const FsError error = m_fs.removeEmptyFolder(path);
    if (error && error.code != ENOENT)
        return false;
    folder.removed = true;
    if (!error)
        ++m_outcome.deleted;
    return true;
}

// Deletes one entry that is not a folder. Returns why it stays, or nothing
// when it is gone.
QString TempCleaner::removeEntry(Node& entry, const QString& path)
{
    const FsError error = m_fs.removeFile(path);
    if (error && error.code != ENOENT)
        return error.text;
    entry.removed = true;
    if (!error)
        ++m_outcome.deleted;
    return {};
}

} // namespace harbex
