#include "core/util/TreeWalk.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"

#include <cerrno>

namespace harbex {

TreeWalk::TreeWalk(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut)
    : m_fs(fs),
      m_root(root),
      m_subFolders(subFolders),
      m_leaveOut(leaveOut),
      m_rootInfo(fs.info(root))
{
}

bool TreeWalk::isAncestor(const EntryInfo& info) const
{
    for (const Frame& above : m_stack) {
        if (above.device == info.device && above.inode == info.inode)
            return true;
    }
    return false;
}

// Whether a folder asks to be left out of backups: it holds a .nobackup
// entry, or a regular file CACHEDIR.TAG that begins with the signature of
// cache tags. The tag is read only when it is a regular file, and then
// without waiting (the file system's reads open without blocking and refuse
// anything but a regular file), so a pipe or a device of that name never
// holds up the walk. A tag that cannot be read leaves the folder in.
bool TreeWalk::isCacheFolder(const QString& folder) const
{
    static const QString kNoBackup = QStringLiteral(".nobackup");
    static const QString kTag = QStringLiteral("CACHEDIR.TAG");
    if (m_fs.linkInfo(joinPath(folder, kNoBackup)).exists())
        return true;
    const QString tag = joinPath(folder, kTag);
    if (!m_fs.linkInfo(tag).isFile())
        return false;
    const QByteArray signature(kCacheTagSignature);
    const FsResult<QByteArray> head = m_fs.readFile(tag, signature.size());
    return head.ok() && head.value == signature;
}

// Lists a folder and sorts its entries: what the walk leaves out goes, the
// sub-folders to enter wait in a new frame on the stack.
WalkedFolder TreeWalk::enter(const QString& path, const QString& relPath, const EntryInfo& info, int depth)
{
    WalkedFolder folder{path, relPath, info, depth, {}, {}, {}};
    FsResult<QList<DirEntry>> listing = m_fs.list(path);
    folder.error = listing.error;
    Frame frame{path, relPath, depth, info.device, info.inode, {}, 0};
    folder.entries.reserve(listing.value.size());
    for (DirEntry& e : listing.value) {
        const bool isFolder = e.info.isFolder();
        if (m_leaveOut.patterns) {
            const QString entryPath = joinPath(path, e.name);
            if (m_leaveOut.patterns->excludes(entryPath, joinPath(relPath, e.name), isFolder)) {
                ++m_excluded;
                continue;
            }
        }
        if (isFolder && m_subFolders) {
            if (m_leaveOut.cacheFolders && isCacheFolder(joinPath(path, e.name))) {
                ++m_cacheFolders;
                continue;
            }
            // The frame is not on the stack yet: the folder itself counts.
            if ((e.info.device == info.device && e.info.inode == info.inode) || isAncestor(e.info))
                folder.unentered.insert(e.name, FsError::fromErrno(ELOOP));
            frame.folders.append(e);
        }
        folder.entries.append(std::move(e));
    }
    m_stack.append(std::move(frame));
    return folder;
}

std::optional<WalkedFolder> TreeWalk::next()
{
    if (!m_started) {
        m_started = true;
        if (!m_rootInfo.isFolder())
            return std::nullopt;
        return enter(m_root, QString(), m_rootInfo, 0);
    }
    while (!m_stack.isEmpty()) {
        Frame& frame = m_stack.back();
        if (frame.nextFolder >= frame.folders.size()) {
            m_stack.removeLast();
            continue;
        }
        const DirEntry child = frame.folders.at(frame.nextFolder++);
        const QString path = joinPath(frame.path, child.name);
        const QString relPath = joinPath(frame.relPath, child.name);
        const int depth = frame.depth + 1;
        if (isAncestor(child.info)) {
            WalkedFolder loop{path, relPath, child.info, depth, {}, FsError::fromErrno(ELOOP), {}};
            return loop;
        }
        return enter(path, relPath, child.info, depth);
    }
    return std::nullopt;
}

} // namespace harbex
