/*
 * Declares the POSIX implementation of the FileSystem interface, which callers use through virtual
 * calls. The class adds no data members of its own, so what links one call to the next is the disk
 * itself and the objects handed back, such as folder handles and locks. Failure comes back in the
 * return value: FsError where there is only an outcome, FsResult where a value goes with it.
 */
#pragma once

#include "core/util/FileSystem.h"

namespace harbex {

// The file-system service on POSIX systems: std::filesystem is avoided for the
// hot paths because every path must keep its exact bytes (pathToBytes).
class PosixFileSystem : public FileSystem {
public:
    EntryInfo info(const QString& path) const override;
    EntryInfo linkInfo(const QString& path) const override;
    FsResult<QList<DirEntry>> list(const QString& folder) const override;
    FsResult<QList<DirEntry>> listNames(const QString& folder) const override;
    std::unique_ptr<FolderHandle> openFolder(const QString& path) const override;
    // A walk down a tree starts with openFolder and passes each handle in as the next parent. The
    // caller owns the returned handle, while the parent is only borrowed.
    std::unique_ptr<FolderHandle> openFolderAt(const FolderHandle& parent, const QString& name) const override;
    FsError makeFolderAt(const FolderHandle& parent, const QString& name) override;
    EntryInfo linkInfoAt(const FolderHandle& folder, const QString& name) const override;
    FsError linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                       const QString& toName) override;
    FsError copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to, const QString& toName,
                       const ChunkCallback& onChunk, EntryInfo* state) override;
    FsError copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                       const QString& toName) override;
    bool tracksStatusChanges(const QString& path) const override;

    FsError makeFolder(const QString& path) override;
    FsError removeFile(const QString& path) override;
    FsError removeEmptyFolder(const QString& path) override;
    FsError rename(const QString& from, const QString& to) override;
    // Separate from rename because POSIX rename() silently replaces an existing target file.
    FsError renameNoReplace(const QString& from, const QString& to) override;

    FsError copyFile(const QString& from, const QString& to, Replace replace, const ChunkCallback& onChunk) override;
    FsError linkFile(const QString& from, const QString& to) override;
    FsError copyLink(const QString& from, const QString& to) override;
    // The target is raw bytes because POSIX gives link text no encoding; readLink returns the same
    // type, so a target can be copied without a trip through QString.
    FsError makeLink(const QByteArray& text, const QString& at) override;
    FsResult<QByteArray> readLink(const QString& path) const override;
    FsError copyAttributes(const QString& from, const QString& to, const EntryInfo& state) override;
    FsError setModified(const QString& path, qint64 sec, qint32 nsec) override;
    FsError setPermissions(const QString& path, quint32 mode) override;
    // On POSIX a change of owner can clear the set-user-ID and set-group-ID bits, so call
    // setPermissions after this, not before.
    FsError setOwner(const QString& path, quint32 owner, quint32 group) override;
    FsResult<QList<ExtendedAttribute>> extendedAttributes(const QString& path) const override;
    FsError setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value) override;
    bool givesFilesAway() const override;
    FileTime changeMoment() const override;
    void waitUntilStampedAfter(const FileTime& moment) const override;

    FsError checkReadable(const QString& path) const override;

    FsResult<QByteArray> readFile(const QString& path, qint64 maxBytes) const override;
    FsError writeFile(const QString& path, const QByteArray& data, bool atomic) override;
    FsResult<bool> sameContent(const QString& a, const QString& b, const ChunkCallback& onChunk) const override;

    FsResult<std::unique_ptr<HeldLock>> lockExclusive(const QString& path, int waitMs) override;

    FsResult<VolumeInfo> volume(const QString& path) const override;
    FsError syncVolume(const QString& path) override;
    QString tempPath() const override;
    QString canonicalPath(const QString& path) const override;
    // Asked per folder because the limit can differ between mounted file systems. POSIX counts
    // bytes, not characters: 200 letters "é" take 400 bytes in UTF-8.
    qint64 maxNameLength(const QString& folder) const override;
};

} // namespace harbex
