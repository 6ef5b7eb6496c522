/*
 * Carries out the calls on entries of an open folder by joining the folder's path with the name
 * and handing the whole path to the matching path call. Those calls are virtual, so a subclass
 * that overrides only them is still reached from here. The handles made here keep just a path,
 * which is looked up anew on each call.
 */
#include "core/util/FileSystem.h"

#include "core/util/PathBytes.h"

#include <QCoreApplication>

#include <cerrno>

namespace harbex {

std::unique_ptr<FolderHandle> FileSystem::openFolder(const QString& path) const
{
    return std::make_unique<FolderHandle>(path);
}

std::unique_ptr<FolderHandle> FileSystem::openFolderAt(const FolderHandle& parent, const QString& name) const
{
    return openFolder(joinPath(parent.path(), name));
}

FsError FileSystem::makeFolderAt(const FolderHandle& parent, const QString& name)
{
    return makeFolder(joinPath(parent.path(), name));
}

EntryInfo FileSystem::linkInfoAt(const FolderHandle& folder, const QString& name) const
{
    return linkInfo(joinPath(folder.path(), name));
}

FsError FileSystem::linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName)
{
    // Needs no test of the target first, unlike copyFileAt: linkFile itself demands a free name.
    return linkFile(joinPath(from.path(), fromName), joinPath(to.path(), toName));
}

FsError FileSystem::copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName, const ChunkCallback& onChunk, EntryInfo* state)
{
    const QString source = joinPath(from.path(), fromName);
    const QString target = joinPath(to.path(), toName);
    // By paths: the source's state is read before the copy, and a link at
    // either name is looked for first.
    const EntryInfo before = linkInfo(source);
    if (before.kind == EntryKind::Symlink)
        return FsError::fromErrno(ELOOP).on(FsError::Side::Source);
    // A missing source or a folder passes both kind tests, so its error comes from copyFile.
    if (before.kind == EntryKind::Special) {
        return FsError::make(
                   kNotRegularFile,
                   QCoreApplication::translate("PosixFileSystem", "Not a regular file (a pipe, socket or device)"))
            .on(FsError::Side::Source);
    }
    // A dangling link counts as existing too. Without this test copyFile would replace the entry.
    if (linkInfo(target).exists())
        return FsError::fromErrno(EEXIST).on(FsError::Side::Target);
    // Filled before the copy starts, so it is set even when copyFile then fails.
    if (state)
        *state = before;
    return copyFile(source, target, Replace::InPlace, onChunk);
}

FsError FileSystem::copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName)
{
    return copyLink(joinPath(from.path(), fromName), joinPath(to.path(), toName));
}

} // namespace harbex
