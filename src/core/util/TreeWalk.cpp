#include "core/util/TreeWalk.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"
#include "core/util/WalkLookahead.h"

#include <cerrno>

namespace harbex {

TreeWalk::TreeWalk(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                   int listersAhead)
    : m_fs(fs),
      m_root(root),
      m_subFolders(subFolders),
      m_leaveOut(leaveOut),
      m_rootInfo(fs.info(root))
{
    if (listersAhead > 0 && subFolders && m_rootInfo.isFolder())
        m_ahead = std::make_unique<WalkLookahead>(fs, leaveOut, subFolders, listersAhead);
}

TreeWalk::~TreeWalk() = default;

bool TreeWalk::isAncestor(const EntryInfo& info) const
{
    for (const Frame& above : m_stack) {
        if (above.device == info.device && above.inode == info.inode)
            return true;
    }
    return false;
}

namespace {

// Whether a folder asks to be left out of backups: it holds a .nobackup
// entry, or a regular file CACHEDIR.TAG that begins with the signature of
// cache tags. The tag is read only when it is a regular file, and then
// without waiting (the file system's reads open without blocking and refuse
// anything but a regular file), so a pipe or a device of that name never
// holds up the walk. A tag that cannot be read leaves the folder in.
bool isCacheFolder(const FileSystem& fs, const QString& folder)
{
    static const QString kNoBackup = QStringLiteral(".nobackup");
    static const QString kTag = QStringLiteral("CACHEDIR.TAG");
    if (fs.linkInfo(joinPath(folder, kNoBackup)).exists())
        return true;
    const QString tag = joinPath(folder, kTag);
    if (!fs.linkInfo(tag).isFile())
        return false;
    const QByteArray signature(kCacheTagSignature);
    const FsResult<QByteArray> head = fs.readFile(tag, signature.size());
    return head.ok() && head.value == signature;
}

} // namespace

ListedFolder listForWalk(const FileSystem& fs, const WalkExclusions& leaveOut, bool subFolders, WalkedFolder folder,
                         const std::function<bool(const EntryInfo&)>& isAncestor)
{
    ListedFolder listed;
    FsResult<QList<DirEntry>> listing = fs.list(folder.path);
    folder.error = listing.error;
    folder.entries.reserve(listing.value.size());
    for (DirEntry& e : listing.value) {
        const bool isFolder = e.info.isFolder();
        if (leaveOut.patterns) {
            const QString entryPath = joinPath(folder.path, e.name);
            if (leaveOut.patterns->excludes(entryPath, joinPath(folder.relPath, e.name), isFolder)) {
                ++listed.excluded;
                continue;
            }
        }
        if (isFolder && subFolders) {
            if (leaveOut.cacheFolders && isCacheFolder(fs, joinPath(folder.path, e.name))) {
                ++listed.cacheFolders;
                continue;
            }
            if (isAncestor(e.info))
                folder.unentered.insert(e.name, FsError::fromErrno(ELOOP));
            listed.subFolders.append(e);
        }
        folder.entries.append(std::move(e));
    }
    listed.folder = std::move(folder);
    return listed;
}

// Lists a folder (or takes it listed ahead): the sub-folders to enter wait in
// a new frame on the stack.
WalkedFolder TreeWalk::enter(const QString& path, const QString& relPath, const EntryInfo& info, int depth,
                             const Ancestors& above)
{
    WalkedFolder folder{path, relPath, info, depth, {}, {}, {}};
    // The frame is not on the stack yet: the folder itself counts.
    ListedFolder listed = m_ahead && depth > 0
        ? m_ahead->take(folder, above)
        : listForWalk(m_fs, m_leaveOut, m_subFolders, std::move(folder), [&](const EntryInfo& e) {
              return (e.device == info.device && e.inode == info.inode) || isAncestor(e);
          });
    m_excluded += listed.excluded;
    m_cacheFolders += listed.cacheFolders;
    m_stack.append(Frame{path, relPath, depth, info.device, info.inode, std::move(listed.subFolders), 0, {}});
    if (m_ahead)
        askAhead(listed.folder, m_stack.back(), above);
    return std::move(listed.folder);
}

// Asks the listers for the sub-folders the walk will enter (not the ones it
// meets as loops).
void TreeWalk::askAhead(const WalkedFolder& folder, Frame& frame, const Ancestors& above)
{
    auto chain = std::make_shared<std::vector<std::pair<quint64, quint64>>>();
    if (above)
        *chain = *above;
    chain->emplace_back(frame.device, frame.inode);
    frame.ancestors = chain;
    std::vector<WalkedFolder> ahead;
    ahead.reserve(size_t(frame.folders.size()));
    for (const DirEntry& e : std::as_const(frame.folders)) {
        if (!folder.unentered.contains(e.name))
            ahead.push_back({joinPath(frame.path, e.name), joinPath(frame.relPath, e.name), e.info, frame.depth + 1,
                             {}, {}, {}});
    }
    m_ahead->ask(ahead, frame.ancestors);
}

std::optional<WalkedFolder> TreeWalk::next()
{
    if (!m_started) {
        m_started = true;
        if (!m_rootInfo.isFolder())
            return std::nullopt;
        return enter(m_root, QString(), m_rootInfo, 0, nullptr);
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
        const Ancestors above = frame.ancestors;
        if (isAncestor(child.info)) {
            WalkedFolder loop{path, relPath, child.info, depth, {}, FsError::fromErrno(ELOOP), {}};
            return loop;
        }
        return enter(path, relPath, child.info, depth, above);
    }
    return std::nullopt;
}

} // namespace harbex
