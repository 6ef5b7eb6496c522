#pragma once

#include "core/util/FsError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace harbex {

enum class EntryKind {
    Missing,
    File,
    Folder,
    Symlink, // only reported where links are not followed
    Special, // sockets, FIFOs, devices
};

struct EntryInfo {
    EntryKind kind = EntryKind::Missing;
    qint64 size = 0;
    qint64 mtimeSec = 0;  // seconds since the epoch
    qint32 mtimeNsec = 0; // nanoseconds within that second
    quint32 mode = 0;     // permission bits (07777)
    qint64 ctimeSec = 0;  // last status change, seconds since the epoch
    qint32 ctimeNsec = 0;
    quint64 device = 0; // the file system that holds the entry
    quint64 inode = 0;  // (device, inode) names the file itself, whatever its path
    quint32 owner = 0;  // user id
    quint32 group = 0;  // group id
    quint64 links = 0;  // hard links to the file

    bool exists() const { return kind != EntryKind::Missing; }
    bool isFile() const { return kind == EntryKind::File; }
    bool isFolder() const { return kind == EntryKind::Folder; }
};

struct DirEntry {
    QString name;
    EntryInfo info; // of the entry itself: links are not followed
};

// One extended attribute of a file, folder or link: its full name with its
// namespace ("user.tag", "security.capability", "system.posix_acl_access",
// which holds an access control list) and its bytes.
struct ExtendedAttribute {
    QByteArray name;
    QByteArray value;
    bool operator==(const ExtendedAttribute&) const = default;
};

// A moment as the file system stamps it on the entries it changes.
struct FileTime {
    qint64 sec = 0;
    qint32 nsec = 0;
};

struct VolumeInfo {
    QString root;   // mount point
    QString device; // block device or source
    QString fsType; // file-system type
    bool ready = false;
    bool fixed = false;   // local, non-removable block device
    qint64 bytesFree = 0; // free to an ordinary user
    qint64 bytesTotal = 0;
};

// The error of an open that found something other than a regular file (a
// pipe, a socket, a device) where a file was to be read.
inline constexpr int kNotRegularFile = 1010;

// Called between the chunks of a large copy, so that the caller can keep the
// interface alive; false stops the copy there (it fails with ECANCELED, and
// its partial target is removed).
using ChunkCallback = std::function<bool()>;

// Whether a failed linkFile says that the destination cannot hold the link
// (no hard links on that file system, another file system, too many links to
// the file) rather than that something else went wrong.
bool refusesHardLinks(const FsError& error);

// An exclusive lock on a file, held until this object goes.
class HeldLock {
public:
    virtual ~HeldLock() = default;
};

// A folder held open while its entries are worked on: the calls that take
// one name an entry of it, so that no call resolves the folder's whole path
// again. The base handle holds the path alone, and the calls go by paths.
class FolderHandle {
public:
    explicit FolderHandle(QString path) : m_path(std::move(path)) {}
    virtual ~FolderHandle() = default;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// The one service through which Harbex touches the file system. The program
// makes one (PosixFileSystem); tests put a decorator in front of it to make
// chosen operations fail. A folder copy stores its files from a few threads
// at once, so every operation must be safe to call from several threads.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Follows a link at the path itself.
    virtual EntryInfo info(const QString& path) const = 0;
    // Does not follow a link at the path itself.
    virtual EntryInfo linkInfo(const QString& path) const = 0;
    // The entries of a folder in the order the file system lists them, with
    // "." and ".." left out. Each entry is described without following links.
    virtual FsResult<QList<DirEntry>> list(const QString& folder) const = 0;
    // The names of a folder's entries, each with nothing of its state but its
    // kind as the folder's listing tells it (an entry whose kind the listing
    // does not tell is looked at): far cheaper than list() in a large folder.
    virtual FsResult<QList<DirEntry>> listNames(const QString& folder) const = 0;
    // The folder at the path, held open for the calls that name its entries
    // (a link there is not followed). A folder that cannot be opened gives a
    // handle of its path alone: the calls then go by paths and fail as
    // those would.
    virtual std::unique_ptr<FolderHandle> openFolder(const QString& path) const;
    // openFolder of the folder of that name in an open folder.
    virtual std::unique_ptr<FolderHandle> openFolderAt(const FolderHandle& parent, const QString& name) const;
    // makeFolder of a folder of that name in an open folder.
    virtual FsError makeFolderAt(const FolderHandle& parent, const QString& name);
    // linkInfo of the entry of that name in the folder.
    virtual EntryInfo linkInfoAt(const FolderHandle& folder, const QString& name) const;
    // linkFile from the entry of one folder to a free name in another.
    virtual FsError linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName);
    // copyFile from the entry of one folder to a free name in another,
    // following no link at either name: a link at fromName fails with ELOOP
    // and anything else that is no regular file with kNotRegularFile (both
    // the source's), and an entry at toName with EEXIST (the target's),
    // which stays as it is. The copy keeps what copyFile keeps, and a failed
    // one leaves no target. state receives the source's state as it was
    // when its bytes began to be read, so that the caller can tell whether
    // it changed meanwhile.
    virtual FsError copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName, const ChunkCallback& onChunk, EntryInfo* state);
    // copyLink from the entry of one folder to a name in another.
    virtual FsError copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                               const QString& toName);
    // Whether the file system at the path stamps every change of an entry
    // (its bytes, permissions, owner, attributes, its name, its links) with a
    // later status-change time (ctime) from this machine's clock. The local
    // Linux file systems do; FUSE, network and FAT file systems are not
    // relied on.
    virtual bool tracksStatusChanges(const QString& path) const = 0;

    virtual FsError makeFolder(const QString& path) = 0; // one level
    virtual FsError removeFile(const QString& path) = 0; // a file, link or special entry
    virtual FsError removeEmptyFolder(const QString& path) = 0;
    // Renames in place; an existing file at the target is replaced, an existing
    // folder is not.
    virtual FsError rename(const QString& from, const QString& to) = 0;
    // Renames in place, but only onto a free name: anything at the target
    // (even a dangling link) fails the rename with EEXIST and stays as it is.
    virtual FsError renameNoReplace(const QString& from, const QString& to) = 0;

    enum class Replace {
        InPlace,    // a new file at the target itself (a file in a package being built)
        Atomically, // write beside the target, then rename over it (the target stays whole on failure)
    };
    // Copies a regular file to the target as cp -a does: its bytes (the holes
    // of a sparse file stay holes), then its owner and group (when the process
    // may give files away, that is as root), its extended attributes (access
    // control lists among them), its permission bits and its last-modified
    // time to the nanosecond. An attribute the target's file system or the
    // process cannot hold is left out without a failure; the destination's
    // probe tells what a store keeps. Whatever stood at the target is
    // replaced, never written into: a stored file may share its data with
    // other generations (linkFile), so InPlace removes a file there first and
    // writes a new one. The data goes through the kernel in large chunks;
    // onChunk runs between them and may stop the copy. A failed copy leaves
    // no partial target behind; its error tells which side failed. The source
    // is opened without waiting (a pipe never blocks the copy), and anything
    // but a regular file is refused (kNotRegularFile).
    virtual FsError copyFile(const QString& from, const QString& to, Replace replace, const ChunkCallback& onChunk) = 0;
    // Gives an existing regular file a second name at to (a hard link): both
    // names then share one file, its data and its times. A link at from is
    // never followed; to must be free. A file system that has no hard links,
    // or none across these places, fails with EPERM, EOPNOTSUPP, EXDEV or
    // EMLINK (see refusesHardLinks).
    virtual FsError linkFile(const QString& from, const QString& to) = 0;
    // Creates at the target a symbolic link with the same text as the link at
    // from, with its owner (as root), extended attributes and times.
    virtual FsError copyLink(const QString& from, const QString& to) = 0;
    // Creates a symbolic link holding text at a free path.
    virtual FsError makeLink(const QByteArray& text, const QString& at) = 0;
    // The text of the symbolic link at the path.
    virtual FsResult<QByteArray> readLink(const QString& path) const = 0;
    // Gives the entry at to (a folder, as a rule, once its contents are
    // written) the extended attributes of the entry at from, and the owner
    // and group (when the process may give files away), permission bits and
    // last-modified time that state records. Links are never followed.
    virtual FsError copyAttributes(const QString& from, const QString& to, const EntryInfo& state) = 0;
    virtual FsError setModified(const QString& path, qint64 sec, qint32 nsec) = 0;
    // Sets the permission bits (07777) of a file or folder; links are left alone.
    virtual FsError setPermissions(const QString& path, quint32 mode) = 0;
    // Gives the entry (a link itself, never what it points to) to a user and
    // a group; only root may give files away.
    virtual FsError setOwner(const QString& path, quint32 owner, quint32 group) = 0;
    // The extended attributes of the entry (a link itself), sorted by name,
    // of every namespace the process may read. A file system without them
    // gives none.
    virtual FsResult<QList<ExtendedAttribute>> extendedAttributes(const QString& path) const = 0;
    virtual FsError setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value) = 0;
    // Whether the process may give files away to other users (root may): a
    // copy then keeps the owner and group of its source.
    virtual bool givesFilesAway() const = 0;
    // A moment that parts the status changes of files: every change made
    // before the call carries a status-change time (ctime) no later than it.
    virtual FileTime changeMoment() const = 0;
    // Returns once every change from now on is stamped later than the
    // moment. File systems stamp their changes from a clock that ticks in
    // steps of a few milliseconds, so this may wait up to one such step.
    virtual void waitUntilStampedAfter(const FileTime& moment) const = 0;

    // Whether the regular file at the path can be opened for reading now: the
    // error that keeps it from that, none when it can.
    virtual FsError checkReadable(const QString& path) const = 0;
    // Reads at most maxBytes of a regular file. The file is opened without
    // waiting, so a pipe in its place never blocks; anything but a regular
    // file is refused (kNotRegularFile, or EISDIR for a folder).
    virtual FsResult<QByteArray> readFile(const QString& path, qint64 maxBytes) const = 0;
    // Writes the whole file. With atomic, the bytes go to a temporary file
    // beside the target, are flushed and then renamed over it, so the target is
    // either the old file or the new one.
    virtual FsError writeFile(const QString& path, const QByteArray& data, bool atomic) = 0;
    // Whether two entries hold the same content: two regular files the same
    // bytes, two links the same target text. A link is never followed, and
    // entries of different kinds are not the same. Files are opened without
    // waiting, read in large chunks, and compared until the first difference;
    // onChunk runs between the chunks and may stop the comparison (ECANCELED).
    virtual FsResult<bool> sameContent(const QString& a, const QString& b, const ChunkCallback& onChunk) const = 0;

    // Takes an exclusive lock (flock) on the file at the path, creating it when
    // missing; the lock lasts as long as the returned object. While another
    // holder keeps it, tries again for up to waitMs milliseconds, then fails
    // with EWOULDBLOCK. Something other than a regular file there is refused.
    virtual FsResult<std::unique_ptr<HeldLock>> lockExclusive(const QString& path, int waitMs) = 0;

    virtual FsResult<VolumeInfo> volume(const QString& path) const = 0;
    // Flushes the file system that holds the path to its device.
    virtual FsError syncVolume(const QString& path) = 0;
    virtual QString tempPath() const = 0;
    // The path with links and "." / ".." resolved, or empty when it does not exist.
    virtual QString canonicalPath(const QString& path) const = 0;
    // The longest file name the folder's file system accepts, in bytes.
    virtual qint64 maxNameLength(const QString& folder) const = 0;
};

} // namespace harbex
