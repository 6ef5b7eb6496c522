#include "core/engine/CopyComparison.h"

#include "core/store/CommentFile.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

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
bool lackedIsChange(const FileSystem& fs, const SourceFolder& folder, const DirEntry& e, const StoredCopy& copy,
                    ChangeTest& test)
{
    const QString path = joinPath(folder.path, e.name);
    switch (e.info.kind) {
    case EntryKind::Folder:
        if (const auto it = folder.unlisted.constFind(e.name); it != folder.unlisted.constEnd()) {
            test.unreadable.append({path, *it});
            return false;
        }
        return true;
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

std::optional<StoredCopy> storedCopyAt(const FileSystem& fs, const QString& copyPath, const StoreTraits& traits)
{
    if (!fs.linkInfo(copyPath).exists())
        return std::nullopt;
    StoredCopy copy{copyPath, {}, false, traits};
    const EntryInfo comment = fs.linkInfo(store::commentPathOf(copyPath));
    if (comment.isFile()) {
        copy.committed = {comment.mtimeSec, comment.mtimeNsec};
        copy.committedKnown = true;
    }
    return copy;
}

bool sameState(const EntryInfo& source, const EntryInfo& stored, const StoredCopy& copy)
{
    const StoreTraits& t = copy.traits;
    if (source.kind != stored.kind || !copy.committedKnown || laterThan(source, copy.committed))
        return false;
    if (t.owners && (source.owner != stored.owner || source.group != stored.group))
        return false;
    if (source.kind == EntryKind::Symlink)
        return true; // its text decides
    if (source.kind == EntryKind::File && source.size != stored.size)
        return false;
    return sameTime(source, stored, t.timeStepNs) && (!t.permissions || source.mode == stored.mode);
}

bool sameAttributes(const FileSystem& fs, const QString& source, const QString& stored, const StoredCopy& copy)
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

ChangeTest compareFolder(const FileSystem& fs, const SourceFolder& folder, const StoredCopy& copy, bool subFolders)
{
    const QString storedFolder = folder.relPath.isEmpty() ? copy.path : joinPath(copy.path, folder.relPath);
    const FsResult<QList<DirEntry>> listing = fs.list(storedFolder);
    if (!listing.ok())
        return changedAt(folder.relPath); // a copy that cannot be read is no copy to keep as the newest
    QHash<QString, EntryInfo> stored;
    stored.reserve(listing.value.size());
    for (const DirEntry& e : listing.value)
        stored.insert(e.name, e.info);

    ChangeTest test;
    for (const DirEntry& e : folder.entries) {
        if (e.info.kind == EntryKind::Special || (!subFolders && e.info.isFolder()))
            continue; // no part of the copy
        const QString rel = joinPath(folder.relPath, e.name);
        const auto it = stored.constFind(e.name);
        if (it == stored.constEnd()) {
            if (lackedIsChange(fs, folder, e, copy, test))
                return changedAt(rel);
            continue;
        }
        const EntryInfo there = *it;
        stored.erase(it);
        if (!sameState(e.info, there, copy))
            return changedAt(rel);
        if (e.info.kind == EntryKind::Symlink
            && !sameLink(fs, joinPath(folder.path, e.name), joinPath(storedFolder, e.name)))
            return changedAt(rel);
    }
    // What the copy holds beyond the source was removed or renamed since.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (subFolders || !it.value().isFolder())
            return changedAt(joinPath(folder.relPath, it.key()));
    }
    return test;
}

ChangeTest compareWithCopy(const FileSystem& fs, const TreeScan& tree, const StoredCopy& copy, bool subFolders)
{
    const TreeNode& root = tree.root();
    // The item itself: a listed file that is a link is stored as what it
    // points to, a stored folder is never reached through a link.
    const EntryInfo storedRoot = root.info.isFolder() ? fs.linkInfo(copy.path) : fs.info(copy.path);
    if (!sameState(root.info, storedRoot, copy))
        return changedAt(QString());
    if (!root.info.isFolder())
        return {};

    // The walk's folders with their entries, in the order it met them.
    const qsizetype rootLength = root.path.size();
    QHash<QString, FsError> failed;
    for (const TreeFailure& f : tree.failures)
        failed.insert(f.path.mid(rootLength + 1), f.error);
    if (const auto f = failed.constFind(QString()); f != failed.constEnd()) {
        // The item's folder itself could not be listed: nothing of it can be
        // compared, nor copied.
        ChangeTest test;
        test.unreadable.append({root.path, *f});
        return test;
    }
    QList<SourceFolder> folders;
    QHash<QString, qsizetype> folderAt;
    folders.append({root.path, QString(), {}, {}});
    folderAt.insert(QString(), 0);
    for (qsizetype i = 1; i < tree.nodes.size(); ++i) {
        const TreeNode& node = tree.nodes.at(i);
        const qsizetype slash = node.relPath.lastIndexOf(kSep);
        const QString parent = slash < 0 ? QString() : node.relPath.left(slash);
        const QString name = node.relPath.mid(slash + 1);
        const auto at = folderAt.constFind(parent);
        if (at == folderAt.constEnd())
            continue;
        SourceFolder& into = folders[*at];
        into.entries.append({name, node.info});
        if (!node.info.isFolder() || !subFolders)
            continue;
        if (const auto f = failed.constFind(node.relPath); f != failed.constEnd()) {
            into.unlisted.insert(name, *f);
            continue;
        }
        folderAt.insert(node.relPath, folders.size());
        folders.append({node.path, node.relPath, {}, {}});
    }

    ChangeTest test;
    for (const SourceFolder& folder : std::as_const(folders)) {
        const ChangeTest found = compareFolder(fs, folder, copy, subFolders);
        if (found.changed)
            return found;
        test.unreadable += found.unreadable;
    }
    // A folder the walk could not list, which the copy holds: what it holds
    // cannot be compared, nor copied again; it stays reported.
    for (const TreeFailure& f : tree.failures) {
        const bool noted = std::any_of(test.unreadable.cbegin(), test.unreadable.cend(),
                                       [&](const ChangeTest::Unreadable& u) { return u.path == f.path; });
        if (!noted)
            test.unreadable.append({f.path, f.error});
    }
    return test;
}

} // namespace harbex
