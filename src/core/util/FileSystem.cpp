#include "core/util/FileSystem.h"

#include "core/util/PathBytes.h"

namespace harbex {

std::unique_ptr<FolderHandle> FileSystem::openFolder(const QString& path) const
{
    return std::make_unique<FolderHandle>(path);
}

EntryInfo FileSystem::linkInfoAt(const FolderHandle& folder, const QString& name) const
{
    return linkInfo(joinPath(folder.path(), name));
}

FsError FileSystem::linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName)
{
    return linkFile(joinPath(from.path(), fromName), joinPath(to.path(), toName));
}

} // namespace harbex
