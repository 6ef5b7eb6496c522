#include "core/util/PosixFileSystem.h"

#include "core/util/PathBytes.h"
#include "core/util/PosixAttributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex {

FsError FsError::fromErrno(int errnoValue)
{
    if (errnoValue == 0)
        return {};
    return FsError{errnoValue, QString::fromLocal8Bit(std::strerror(errnoValue))};
}

bool refusesHardLinks(const FsError& error)
{
    switch (error.code) {
    case EPERM:
    case EOPNOTSUPP:
    case EXDEV:
    case EMLINK:
    case ENOSYS:
        return true;
    default:
        return false;
    }
}

namespace {

constexpr qint64 kChunkBytes = 8 * 1024 * 1024;

// A path's bytes for a system call. A path that holds a NUL byte would be cut
// short there and name another entry, so it names nothing at all.
bool systemPath(const QString& path, QByteArray* bytes)
{
    *bytes = pathToBytes(path);
    return !bytes->contains('\0');
}

FsError notRegularFile()
{
    return FsError::make(
        kNotRegularFile,
        QCoreApplication::translate("PosixFileSystem", "Not a regular file (a pipe, socket or device)"));
}

// Opens the entry of a folder (AT_FDCWD: a path) for reading without
// waiting on a pipe or a device, and keeps the descriptor only for a regular
// file, whose state goes to st. The descriptor stays without waiting
// (O_NONBLOCK): reads of a regular file do not heed it (copyRange clears it
// should a read say it would block). Extra flags: O_NOFOLLOW, for one.
int openRegularAt(int folder, const char* name, struct stat* st, FsError* error, int extraFlags = 0)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0) {
        *error = FsError::fromErrno(errno);
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        *error = FsError::fromErrno(errno);
        ::close(fd);
        return -1;
    }
    if (S_ISDIR(st->st_mode)) {
        *error = FsError::fromErrno(EISDIR);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        *error = notRegularFile();
        ::close(fd);
        return -1;
    }
    return fd;
}

void clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// openRegularAt of a path, whose reads then block as usual.
int openRegularForReading(const QByteArray& path, FsError* error, int extraFlags = 0)
{
    struct stat st {};
    const int fd = openRegularAt(AT_FDCWD, path.constData(), &st, error, extraFlags);
    if (fd >= 0)
        clearNonBlocking(fd);
    return fd;
}

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    return EntryKind::Special;
}

EntryInfo fromStat(const struct stat& st)
{
    EntryInfo e;
    e.kind = kindOf(st.st_mode);
    e.size = qint64(st.st_size);
    e.mtimeSec = qint64(st.st_mtim.tv_sec);
    e.mtimeNsec = qint32(st.st_mtim.tv_nsec);
    e.mode = quint32(st.st_mode & 07777);
    e.ctimeSec = qint64(st.st_ctim.tv_sec);
    e.ctimeNsec = qint32(st.st_ctim.tv_nsec);
    e.device = quint64(st.st_dev);
    e.inode = quint64(st.st_ino);
    e.owner = quint32(st.st_uid);
    e.group = quint32(st.st_gid);
    e.links = quint64(st.st_nlink);
    return e;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size_t(qMin<qint64>(size, kChunkBytes)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        size -= w;
    }
    return true;
}

FsError cancelled()
{
    return FsError::fromErrno(ECANCELED);
}

// Copies the bytes [from, from + length) of in to the same place of out,
// through the kernel while it can (kernel turns false once it cannot, and the
// rest goes through read and write, which name the side that fails). done
// counts the bytes copied so far of the size; onChunk may stop the copy
// between two chunks (ECANCELED).
FsError copyRange(int in, int out, off_t from, qint64 length, qint64 size, qint64& done, bool& kernel,
                  const ChunkCallback& onChunk)
{
    off_t inAt = from;
    off_t outAt = from;
    const off_t end = from + off_t(length);
    while (kernel && inAt < end) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, size_t(qMin<qint64>(end - inAt, kChunkBytes)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            kernel = false; // read and write from here on
            break;
        }
        if (n == 0)
            return {}; // the file is shorter now: the checks after the copy see it
        done += n;
        if (onChunk && done < size && !onChunk())
            return cancelled();
    }
    QByteArray buffer;
    qint64 sinceChunk = 0;
    bool waits = false;
    while (inAt < end) {
        if (buffer.isEmpty())
            buffer.resize(int(qMin<qint64>(kChunkBytes, 1024 * 1024)));
        const ssize_t r = ::pread(in, buffer.data(), size_t(qMin<qint64>(end - inAt, buffer.size())), inAt);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && !waits) {
                // A file system that heeds O_NONBLOCK for its files: wait.
                clearNonBlocking(in);
                waits = true;
                continue;
            }
            return FsError::fromErrno(errno).on(FsError::Side::Source);
        }
        if (r == 0)
            return {};
        for (ssize_t written = 0; written < r;) {
            const ssize_t w = ::pwrite(out, buffer.constData() + written, size_t(r - written), outAt + written);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return FsError::fromErrno(errno ? errno : EIO).on(FsError::Side::Target);
            }
            written += w;
        }
        inAt += r;
        outAt += r;
        done += r;
        sinceChunk += r;
        if (sinceChunk >= kChunkBytes) {
            sinceChunk = 0;
            if (onChunk && done < size && !onChunk())
                return cancelled();
        }
    }
    return {};
}

// Copies the size bytes of in to out, region by region: the holes of a sparse
// file are skipped and stay holes in the copy (the target's size is set at
// the end). A file system that cannot tell its holes gives one region. A file
// with as many blocks as its size needs has no holes: it is copied whole,
// without asking where they are.
FsError copyData(int in, int out, const struct stat& st, const ChunkCallback& onChunk)
{
    const qint64 size = qint64(st.st_size);
    qint64 done = 0;
    bool kernel = true;
    if (qint64(st.st_blocks) * 512 >= size)
        return copyRange(in, out, 0, size, size, done, kernel, onChunk);
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                break; // a hole up to the end
            data = at; // no holes known: everything is data
        } else {
            if (data >= size)
                break;
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > size)
                hole = size;
        }
        if (const FsError e = copyRange(in, out, data, qint64(hole - data), size, done, kernel, onChunk))
            return e;
        at = hole;
    }
    if (::ftruncate(out, off_t(size)) != 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    return {};
}

// Below this size the kernel's own read-ahead takes in a file in a read or
// two: telling it that the file is read in order gains nothing.
constexpr qint64 kAdviseFrom = 1024 * 1024;

// Asks the kernel to start writing a new file's bytes to the disk now, not
// when the closing flush of the run asks for all of them at once: the disk
// writes while the next files are copied (a first backup of many small
// files spent most of its time in that flush). Only a start: it does not
// wait for the bytes to reach the disk, and a failure to write them reaches
// the flush.
void startWriteback(int fd)
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
#endif
}

// Gives the new file out what the open file in holds (its state st): its
// bytes, then its owner (a change of owner clears set-id bits and
// capabilities), its extended attributes while the file is still writable,
// its permission bits, and its times last.
FsError copyOpenFile(int in, int out, const struct stat& st, const ChunkCallback& onChunk)
{
#ifdef POSIX_FADV_SEQUENTIAL
    if (qint64(st.st_size) >= kAdviseFrom)
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    if (const FsError e = copyData(in, out, st, onChunk))
        return e;
    startWriteback(out);
    if (const FsError e = posix::copyOwner({out}, st.st_uid, st.st_gid))
        return e;
    if (const FsError e = posix::copyAttributes({in}, {out}))
        return e;
    if (::fchmod(out, st.st_mode & 07777) != 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    return {};
}

// Creates a new file at the path for writing. An entry there is removed
// first and never written into: a stored file may share its data with the
// files of other generations. A folder there is refused.
int createFresh(const QByteArray& path)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.constData(), kFlags, 0600);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return -1;
    return ::open(path.constData(), kFlags, 0600);
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// A temporary file beside the target, named so that no package or list
// pattern matches it.
int openTempBeside(const QByteArray& target, QByteArray* tempName)
{
    QByteArray name = parentOf(target) + "/.harbex-tmp-" + nameOf(target).left(180) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        *tempName = name;
    return fd;
}

// Sets the last-modified time of an entry (a link itself), keeping its
// access time. The access time is given as it stands rather than left out:
// some FUSE file systems (exFAT's among them) then leave the modification
// time alone too.
FsError setModifiedAt(const QByteArray& path, qint64 sec, qint32 nsec)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return FsError::fromErrno(errno);
    struct timespec times[2];
    times[0] = st.st_atim;
    times[1].tv_sec = time_t(sec);
    times[1].tv_nsec = nsec;
    if (::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return FsError::fromErrno(errno);
    return {};
}

QString readSysText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

bool isNetworkOrMemoryFs(const QString& type)
{
    static const char* const kTypes[] = {"nfs",     "nfs4",      "cifs",           "smb3",  "smbfs", "ncpfs",
                                         "afs",     "9p",        "fuse.sshfs",     "sshfs", "davfs", "fuse.davfs",
                                         "ceph",    "glusterfs", "fuse.glusterfs", "tmpfs", "ramfs", "devtmpfs",
                                         "iso9660", "udf",       "fuse.rclone",    "proc",  "sysfs"};
    for (const char* t : kTypes) {
        if (type == QLatin1String(t))
            return true;
    }
    return false;
}

// Whether a block device (its name under /sys/class/block) is local and not
// removable: USB sticks, card readers and optical drives are not.
bool blockDeviceIsFixed(const QString& devName, int depth = 0)
{
    if (depth > 4)
        return true;
    const QString sys = QStringLiteral("/sys/class/block/") + devName;
    const QString real = QFileInfo(sys).canonicalFilePath();
    if (real.isEmpty())
        return true; // not a block device we can look at: a local file system
    if (real.contains(QLatin1String("/usb")) || devName.startsWith(QLatin1String("sr")))
        return false;
    // A partition's "removable" flag sits on its whole disk, one level up.
    QString disk = real;
    if (QFile::exists(real + QStringLiteral("/partition")))
        disk = QFileInfo(real).path();
    if (readSysText(disk + QStringLiteral("/removable")) == QLatin1String("1"))
        return false;
    // Device-mapper and RAID devices are as fixed as what they are built on.
    const QDir slaves(real + QStringLiteral("/slaves"));
    const QStringList below = slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& s : below) {
        if (!blockDeviceIsFixed(s, depth + 1))
            return false;
    }
    return true;
}

} // namespace

EntryInfo PosixFileSystem::info(const QString& path) const
{
    QByteArray bytes;
    struct stat st {};
    if (!systemPath(path, &bytes) || ::stat(bytes.constData(), &st) != 0)
        return {};
    return fromStat(st);
}

EntryInfo PosixFileSystem::linkInfo(const QString& path) const
{
    QByteArray bytes;
    struct stat st {};
    if (!systemPath(path, &bytes) || ::lstat(bytes.constData(), &st) != 0)
        return {};
    return fromStat(st);
}

namespace {

EntryKind kindOfListed(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Symlink;
    case DT_UNKNOWN:
        return EntryKind::Missing; // not told: to be looked at
    default:
        return EntryKind::Special;
    }
}

// The entries of a folder, each looked at (fstatat) or, with namesOnly, only
// those whose kind the listing does not tell.
FsResult<QList<DirEntry>> listFolder(const QString& folder, bool namesOnly)
{
    FsResult<QList<DirEntry>> result;
    QByteArray bytes;
    if (!systemPath(folder, &bytes)) {
        result.error = FsError::fromErrno(ENOENT);
        return result;
    }
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    // Room for about as many entries as the folder's size suggests.
    struct stat folderState {};
    if (::fstat(fd, &folderState) == 0)
        result.value.reserve(qsizetype(qBound<off_t>(off_t(8), folderState.st_size / 32, off_t(4096))));
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        result.error = FsError::fromErrno(errno);
        ::close(fd);
        return result;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) {
            if (errno != 0)
                result.error = FsError::fromErrno(errno);
            break;
        }
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        DirEntry entry;
        entry.name = pathFromBytes(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
        entry.info.kind = namesOnly ? kindOfListed(d->d_type) : EntryKind::Missing;
        if (entry.info.kind == EntryKind::Missing) {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.info = fromStat(st);
            } else if (errno != ENOENT) {
                result.error = FsError::fromErrno(errno);
                break;
            } else {
                continue; // vanished between readdir and stat
            }
        }
        result.value.append(std::move(entry));
    }
    ::closedir(dir);
    return result;
}

} // namespace

FsResult<QList<DirEntry>> PosixFileSystem::list(const QString& folder) const
{
    return listFolder(folder, false);
}

FsResult<QList<DirEntry>> PosixFileSystem::listNames(const QString& folder) const
{
    return listFolder(folder, true);
}

bool PosixFileSystem::tracksStatusChanges(const QString& path) const
{
    QByteArray bytes;
    struct statfs fs {};
    if (!systemPath(path, &bytes) || ::statfs(bytes.constData(), &fs) != 0)
        return false;
    // The local file systems whose every change of an inode updates its
    // ctime from the kernel's clock.
    static const unsigned long kTracking[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0xF2F52010, // f2fs
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x794C7630, // overlayfs
    };
    for (const unsigned long magic : kTracking) {
        if ((unsigned long)fs.f_type == magic)
            return true;
    }
    return false;
}

FsError PosixFileSystem::makeFolder(const QString& path)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(EINVAL);
    if (::mkdir(bytes.constData(), 0777) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::removeFile(const QString& path)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    if (::unlink(bytes.constData()) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::removeEmptyFolder(const QString& path)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    if (::rmdir(bytes.constData()) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::rename(const QString& from, const QString& to)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src) || !systemPath(to, &dst))
        return FsError::fromErrno(EINVAL);
    if (::rename(src.constData(), dst.constData()) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::renameNoReplace(const QString& from, const QString& to)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src) || !systemPath(to, &dst))
        return FsError::fromErrno(EINVAL);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return FsError::fromErrno(errno);
    // A file system without the kernel's no-replace rename: look first.
    struct stat st {};
    if (::lstat(dst.constData(), &st) == 0)
        return FsError::fromErrno(EEXIST);
    if (::rename(src.constData(), dst.constData()) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::copyFile(const QString& from, const QString& to, Replace replace, const ChunkCallback& onChunk)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src))
        return FsError::fromErrno(ENOENT).on(FsError::Side::Source);
    if (!systemPath(to, &dst))
        return FsError::fromErrno(EINVAL).on(FsError::Side::Target);
    FsError opened;
    struct stat st {};
    Fd in(openRegularAt(AT_FDCWD, src.constData(), &st, &opened));
    if (in.fd < 0)
        return opened.on(FsError::Side::Source);

    QByteArray written = dst;
    int outFd = -1;
    if (replace == Replace::Atomically)
        outFd = openTempBeside(dst, &written);
    else
        outFd = createFresh(dst);
    if (outFd < 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    Fd out(outFd);

    FsError failure = copyOpenFile(in.fd, out.fd, st, onChunk);
    auto targetFailed = [&] {
        if (!failure)
            failure = FsError::fromErrno(errno).on(FsError::Side::Target);
    };
    if (!failure && replace == Replace::Atomically && ::fdatasync(out.fd) != 0)
        targetFailed();
    if (::close(out.release()) != 0)
        targetFailed();
    if (!failure && replace == Replace::Atomically && ::rename(written.constData(), dst.constData()) != 0)
        targetFailed();
    if (failure) {
        ::unlink(written.constData());
        return failure;
    }
    return {};
}

namespace {

// A folder held open by its descriptor (O_PATH: it is only named, never
// read), closed when the handle goes.
class OpenFolderHandle : public FolderHandle {
public:
    OpenFolderHandle(QString path, int fd) : FolderHandle(std::move(path)), m_fd(fd) {}
    ~OpenFolderHandle() override { ::close(m_fd); }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The descriptor of an open handle and the entry's name as the system's
// bytes; false for a handle of a path alone, or a name that is no single
// entry's.
bool entryAt(const FolderHandle& folder, const QString& name, int* fd, QByteArray* bytes)
{
    const auto* open = dynamic_cast<const OpenFolderHandle*>(&folder);
    if (!open || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    *bytes = pathToBytes(name);
    if (bytes->contains('\0'))
        return false;
    *fd = open->fd();
    return true;
}

} // namespace

std::unique_ptr<FolderHandle> PosixFileSystem::openFolder(const QString& path) const
{
    QByteArray bytes;
    if (systemPath(path, &bytes)) {
        const int fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return std::make_unique<OpenFolderHandle>(path, fd);
    }
    return FileSystem::openFolder(path);
}

std::unique_ptr<FolderHandle> PosixFileSystem::openFolderAt(const FolderHandle& parent, const QString& name) const
{
    int fd = -1;
    QByteArray bytes;
    if (!entryAt(parent, name, &fd, &bytes))
        return FileSystem::openFolderAt(parent, name);
    const int opened = ::openat(fd, bytes.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return FileSystem::openFolder(joinPath(parent.path(), name)); // a handle of the path alone
    return std::make_unique<OpenFolderHandle>(joinPath(parent.path(), name), opened);
}

FsError PosixFileSystem::makeFolderAt(const FolderHandle& parent, const QString& name)
{
    int fd = -1;
    QByteArray bytes;
    if (!entryAt(parent, name, &fd, &bytes))
        return FileSystem::makeFolderAt(parent, name);
    if (::mkdirat(fd, bytes.constData(), 0777) != 0)
        return FsError::fromErrno(errno);
    return {};
}

EntryInfo PosixFileSystem::linkInfoAt(const FolderHandle& folder, const QString& name) const
{
    int fd = -1;
    QByteArray bytes;
    if (!entryAt(folder, name, &fd, &bytes))
        return FileSystem::linkInfoAt(folder, name);
    struct stat st {};
    if (::fstatat(fd, bytes.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return fromStat(st);
}

FsError PosixFileSystem::linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                    const QString& toName)
{
    int fromFd = -1;
    int toFd = -1;
    QByteArray src;
    QByteArray dst;
    if (!entryAt(from, fromName, &fromFd, &src) || !entryAt(to, toName, &toFd, &dst))
        return FileSystem::linkFileAt(from, fromName, to, toName);
    if (::linkat(fromFd, src.constData(), toFd, dst.constData(), 0) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                    const QString& toName, const ChunkCallback& onChunk, EntryInfo* state)
{
    int fromFd = -1;
    int toFd = -1;
    QByteArray src;
    QByteArray dst;
    if (!entryAt(from, fromName, &fromFd, &src) || !entryAt(to, toName, &toFd, &dst))
        return FileSystem::copyFileAt(from, fromName, to, toName, onChunk, state);
    // The state comes from the open file itself: it is the state of the
    // bytes read, whatever takes the name meanwhile.
    FsError opened;
    struct stat st {};
    Fd in(openRegularAt(fromFd, src.constData(), &st, &opened, O_NOFOLLOW));
    if (in.fd < 0)
        return opened.on(FsError::Side::Source);
    if (state)
        *state = fromStat(st);
    Fd out(::openat(toFd, dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    FsError failure = copyOpenFile(in.fd, out.fd, st, onChunk);
    if (::close(out.release()) != 0 && !failure)
        failure = FsError::fromErrno(errno).on(FsError::Side::Target);
    if (failure)
        ::unlinkat(toFd, dst.constData(), 0);
    return failure;
}

FsError PosixFileSystem::copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                    const QString& toName)
{
    int fromFd = -1;
    int toFd = -1;
    QByteArray src;
    QByteArray dst;
    if (!entryAt(from, fromName, &fromFd, &src) || !entryAt(to, toName, &toFd, &dst))
        return FileSystem::copyLinkAt(from, fromName, to, toName);
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(fromFd, src.constData(), text.data(), size_t(text.size()));
    if (n < 0)
        return FsError::fromErrno(errno).on(FsError::Side::Source);
    text.truncate(n);
    if (::symlinkat(text.constData(), toFd, dst.constData()) != 0) {
        if (errno != EEXIST)
            return FsError::fromErrno(errno).on(FsError::Side::Target);
        struct stat there {};
        if (::fstatat(toFd, dst.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode))
            return FsError::fromErrno(EEXIST).on(FsError::Side::Target);
        if (::unlinkat(toFd, dst.constData(), 0) != 0 || ::symlinkat(text.constData(), toFd, dst.constData()) != 0)
            return FsError::fromErrno(errno).on(FsError::Side::Target);
    }
    struct stat st {};
    if (::fstatat(fromFd, src.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (const FsError e = posix::copyOwnerAt(toFd, dst.constData(), st.st_uid, st.st_gid))
        return e;
    // The extended attributes of a link can be reached by its path alone.
    const QByteArray srcPath = pathToBytes(joinPath(from.path(), fromName));
    const QByteArray dstPath = pathToBytes(joinPath(to.path(), toName));
    if (const FsError e = posix::copyAttributes({-1, srcPath.constData()}, {-1, dstPath.constData()}))
        return e;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(toFd, dst.constData(), times, AT_SYMLINK_NOFOLLOW);
    return {};
}

FsError PosixFileSystem::linkFile(const QString& from, const QString& to)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src))
        return FsError::fromErrno(ENOENT).on(FsError::Side::Source);
    if (!systemPath(to, &dst))
        return FsError::fromErrno(EINVAL).on(FsError::Side::Target);
    // Without AT_SYMLINK_FOLLOW a link at from is linked as the link itself;
    // the callers link regular files only.
    if (::linkat(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), 0) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::copyLink(const QString& from, const QString& to)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src))
        return FsError::fromErrno(ENOENT).on(FsError::Side::Source);
    if (!systemPath(to, &dst))
        return FsError::fromErrno(EINVAL).on(FsError::Side::Target);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(src.constData(), target.data(), size_t(target.size()));
    if (n < 0)
        return FsError::fromErrno(errno).on(FsError::Side::Source);
    target.truncate(n);
    if (::symlink(target.constData(), dst.constData()) != 0) {
        if (errno != EEXIST)
            return FsError::fromErrno(errno).on(FsError::Side::Target);
        struct stat st {};
        if (::lstat(dst.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return FsError::fromErrno(EEXIST).on(FsError::Side::Target);
        if (::unlink(dst.constData()) != 0 || ::symlink(target.constData(), dst.constData()) != 0)
            return FsError::fromErrno(errno).on(FsError::Side::Target);
    }
    struct stat st {};
    if (::lstat(src.constData(), &st) == 0) {
        if (const FsError e = posix::copyOwner({-1, dst.constData()}, st.st_uid, st.st_gid))
            return e;
        if (const FsError e = posix::copyAttributes({-1, src.constData()}, {-1, dst.constData()}))
            return e;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dst.constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    return {};
}

FsError PosixFileSystem::makeLink(const QByteArray& text, const QString& at)
{
    QByteArray bytes;
    if (!systemPath(at, &bytes) || text.contains('\0'))
        return FsError::fromErrno(EINVAL);
    if (::symlink(text.constData(), bytes.constData()) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsResult<QByteArray> PosixFileSystem::readLink(const QString& path) const
{
    FsResult<QByteArray> result;
    QByteArray bytes;
    if (!systemPath(path, &bytes)) {
        result.error = FsError::fromErrno(ENOENT);
        return result;
    }
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(bytes.constData(), target.data(), size_t(target.size()));
    if (n < 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    target.truncate(n);
    result.value = std::move(target);
    return result;
}

FsError PosixFileSystem::copyAttributes(const QString& from, const QString& to, const EntryInfo& state)
{
    QByteArray src;
    QByteArray dst;
    if (!systemPath(from, &src))
        return FsError::fromErrno(ENOENT).on(FsError::Side::Source);
    if (!systemPath(to, &dst))
        return FsError::fromErrno(EINVAL).on(FsError::Side::Target);
    // In the order of a file's copy: owner, extended attributes while the
    // entry is still writable, permission bits, time.
    if (const FsError e = posix::copyOwner({-1, dst.constData()}, uid_t(state.owner), gid_t(state.group)))
        return e;
    if (const FsError e = posix::copyAttributes({-1, src.constData()}, {-1, dst.constData()}))
        return e;
    if (state.kind != EntryKind::Symlink && ::fchmodat(AT_FDCWD, dst.constData(), mode_t(state.mode & 07777), 0) != 0)
        return FsError::fromErrno(errno).on(FsError::Side::Target);
    if (const FsError e = setModifiedAt(dst, state.mtimeSec, state.mtimeNsec))
        return e.on(FsError::Side::Target);
    return {};
}

FsError PosixFileSystem::setModified(const QString& path, qint64 sec, qint32 nsec)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    return setModifiedAt(bytes, sec, nsec);
}

FsError PosixFileSystem::setPermissions(const QString& path, quint32 mode)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    if (::fchmodat(AT_FDCWD, bytes.constData(), mode_t(mode & 07777), 0) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError PosixFileSystem::setOwner(const QString& path, quint32 owner, quint32 group)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    if (::lchown(bytes.constData(), uid_t(owner), gid_t(group)) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsResult<QList<ExtendedAttribute>> PosixFileSystem::extendedAttributes(const QString& path) const
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return {{}, FsError::fromErrno(ENOENT)};
    return posix::readAttributes({-1, bytes.constData()});
}

FsError PosixFileSystem::setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    if (::lsetxattr(bytes.constData(), name.constData(), value.constData(), size_t(value.size()), 0) != 0)
        return FsError::fromErrno(errno);
    return {};
}

bool PosixFileSystem::givesFilesAway() const
{
    return posix::givesFilesAway();
}

FileTime PosixFileSystem::changeMoment() const
{
    // File systems stamp a change with the kernel's coarse clock, or with
    // its precise one where they give finer times; the coarse clock is never
    // ahead of the precise one. So a precise reading is no earlier than any
    // stamp made before it.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return {qint64(now.tv_sec), qint32(now.tv_nsec)};
}

void PosixFileSystem::waitUntilStampedAfter(const FileTime& moment) const
{
    // Once the coarse clock has passed the moment, every stamp is later.
    for (int waited = 0; waited < 200; ++waited) {
        struct timespec coarse {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
        if (coarse.tv_sec > moment.sec || (coarse.tv_sec == moment.sec && coarse.tv_nsec > moment.nsec))
            return;
        const struct timespec step {
            0, 250'000
        };
        ::nanosleep(&step, nullptr);
    }
}

FsError PosixFileSystem::checkReadable(const QString& path) const
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FsError::fromErrno(errno);
    ::close(fd);
    return {};
}

FsResult<QByteArray> PosixFileSystem::readFile(const QString& path, qint64 maxBytes) const
{
    FsResult<QByteArray> result;
    QByteArray bytes;
    if (!systemPath(path, &bytes)) {
        result.error = FsError::fromErrno(ENOENT);
        return result;
    }
    Fd fd(openRegularForReading(bytes, &result.error));
    if (fd.fd < 0)
        return result;
    QByteArray buffer;
    char chunk[65536];
    while (buffer.size() < maxBytes) {
        const ssize_t r = ::read(fd.fd, chunk, size_t(qMin<qint64>(sizeof chunk, maxBytes - buffer.size())));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            result.error = FsError::fromErrno(errno);
            return result;
        }
        if (r == 0)
            break;
        buffer.append(chunk, r);
    }
    result.value = std::move(buffer);
    return result;
}

FsError PosixFileSystem::writeFile(const QString& path, const QByteArray& data, bool atomic)
{
    QByteArray dst;
    if (!systemPath(path, &dst))
        return FsError::fromErrno(EINVAL);
    if (!atomic) {
        // Without waiting: a pipe in the file's place fails (or is refused
        // below) instead of blocking until something reads it.
        Fd fd(::open(dst.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
        if (fd.fd < 0)
            return FsError::fromErrno(errno);
        struct stat st {};
        if (::fstat(fd.fd, &st) != 0)
            return FsError::fromErrno(errno);
        if (!S_ISREG(st.st_mode))
            return notRegularFile();
        const int flags = ::fcntl(fd.fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK);
        if (::ftruncate(fd.fd, 0) != 0)
            return FsError::fromErrno(errno);
        if (!writeAll(fd.fd, data.constData(), data.size()))
            return FsError::fromErrno(errno);
        if (::close(fd.release()) != 0)
            return FsError::fromErrno(errno);
        return {};
    }
    QByteArray temp;
    Fd fd(openTempBeside(dst, &temp));
    if (fd.fd < 0)
        return FsError::fromErrno(errno);
    // The new file keeps the permissions of the one it replaces.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(dst.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int failure = 0;
    if (!writeAll(fd.fd, data.constData(), data.size()))
        failure = errno;
    if (!failure && ::fchmod(fd.fd, mode) != 0)
        failure = errno;
    if (!failure && ::fsync(fd.fd) != 0)
        failure = errno;
    if (::close(fd.release()) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temp.constData(), dst.constData()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temp.constData());
        return FsError::fromErrno(failure);
    }
    return {};
}

namespace {

// Reads a link's target text; false when the entry is no link or cannot be
// read.
bool readLinkText(const QByteArray& path, QByteArray* text, FsError* error)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0) {
        *error = FsError::fromErrno(errno);
        return false;
    }
    buffer.truncate(n);
    *text = buffer;
    return true;
}

// Reads up to size bytes, fewer only at the end of the file.
ssize_t readFully(int fd, char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::read(fd, buffer + done, size - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += size_t(r);
    }
    return ssize_t(done);
}

} // namespace

FsResult<bool> PosixFileSystem::sameContent(const QString& a, const QString& b, const ChunkCallback& onChunk) const
{
    FsResult<bool> result;
    QByteArray pathA;
    QByteArray pathB;
    if (!systemPath(a, &pathA) || !systemPath(b, &pathB)) {
        result.error = FsError::fromErrno(ENOENT);
        return result;
    }
    struct stat stA {};
    struct stat stB {};
    if (::lstat(pathA.constData(), &stA) != 0 || ::lstat(pathB.constData(), &stB) != 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    if (S_ISLNK(stA.st_mode) && S_ISLNK(stB.st_mode)) {
        QByteArray textA;
        QByteArray textB;
        if (readLinkText(pathA, &textA, &result.error) && readLinkText(pathB, &textB, &result.error))
            result.value = textA == textB;
        return result;
    }
    if (!S_ISREG(stA.st_mode) || !S_ISREG(stB.st_mode) || stA.st_size != stB.st_size)
        return result;
    if (stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino) {
        result.value = true; // one file under two names
        return result;
    }
    // Opened without following a link that took a file's place since, and
    // without waiting on a pipe.
    Fd fdA(openRegularForReading(pathA, &result.error, O_NOFOLLOW));
    if (fdA.fd < 0)
        return result;
    Fd fdB(openRegularForReading(pathB, &result.error, O_NOFOLLOW));
    if (fdB.fd < 0)
        return result;
    constexpr size_t kCompareChunk = 1024 * 1024;
    std::unique_ptr<char[]> bufferA(new char[kCompareChunk]);
    std::unique_ptr<char[]> bufferB(new char[kCompareChunk]);
    for (bool first = true;; first = false) {
        if (!first && onChunk && !onChunk()) {
            result.error = FsError::fromErrno(ECANCELED);
            return result;
        }
        const ssize_t readA = readFully(fdA.fd, bufferA.get(), kCompareChunk);
        const ssize_t readB = readA < 0 ? 0 : readFully(fdB.fd, bufferB.get(), kCompareChunk);
        if (readA < 0 || readB < 0) {
            result.error = FsError::fromErrno(errno);
            return result;
        }
        if (readA != readB || std::memcmp(bufferA.get(), bufferB.get(), size_t(readA)) != 0)
            return result; // a file that grew or shrank meanwhile differs too
        if (readA == 0) {
            result.value = true;
            return result;
        }
    }
}

namespace {

class PosixLock : public HeldLock {
public:
    explicit PosixLock(int fd) : m_fd(fd) {}
    ~PosixLock() override { ::close(m_fd); } // closing the descriptor releases the lock
    PosixLock(const PosixLock&) = delete;
    PosixLock& operator=(const PosixLock&) = delete;

private:
    int m_fd;
};

} // namespace

FsResult<std::unique_ptr<HeldLock>> PosixFileSystem::lockExclusive(const QString& path, int waitMs)
{
    FsResult<std::unique_ptr<HeldLock>> result;
    QByteArray bytes;
    if (!systemPath(path, &bytes)) {
        result.error = FsError::fromErrno(EINVAL);
        return result;
    }
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd fd(::open(bytes.constData(), flags, 0666));
    if (fd.fd < 0 && (errno == EROFS || errno == EACCES)) {
        // A lock file that is there already can be locked for reading too.
        flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        fd.fd = ::open(bytes.constData(), flags);
    }
    if (fd.fd < 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = notRegularFile();
        return result;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0) {
            result.value = std::make_unique<PosixLock>(fd.release());
            return result;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            result.error = FsError::fromErrno(errno);
            return result;
        }
        const qint64 left = qint64(waitMs) - waited.elapsed();
        if (left <= 0) {
            result.error = FsError::fromErrno(EWOULDBLOCK);
            return result;
        }
        ::poll(nullptr, 0, int(qMin<qint64>(left, 20)));
    }
}

FsResult<VolumeInfo> PosixFileSystem::volume(const QString& path) const
{
    FsResult<VolumeInfo> result;
    const QByteArray bytes = pathToBytes(path);
    struct statvfs vfs {};
    if (::statvfs(bytes.constData(), &vfs) != 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    VolumeInfo& v = result.value;
    v.ready = true;
    v.bytesFree = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    v.bytesTotal = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);

    // QStorageInfo takes a QString path; hand it the nearest ancestor whose
    // name is plain text so that no byte is altered on the way.
    QString probe = canonicalPath(path);
    if (probe.isEmpty())
        probe = path;
    while (probe.size() > 1 && pathToBytes(probe) != probe.toUtf8())
        probe = QFileInfo(probe).path();
    const QStorageInfo storage(probe);
    v.root = storage.rootPath();
    v.device = QString::fromUtf8(storage.device());
    v.fsType = QString::fromUtf8(storage.fileSystemType());
    if (isNetworkOrMemoryFs(v.fsType)) {
        v.fixed = false;
    } else if (v.device.startsWith(QLatin1String("/dev/"))) {
        const QString real = QFileInfo(v.device).canonicalFilePath();
        v.fixed = blockDeviceIsFixed(QFileInfo(real.isEmpty() ? v.device : real).fileName());
    } else {
        v.fixed = true; // overlay, zfs and other local pools
    }
    return result;
}

FsError PosixFileSystem::syncVolume(const QString& path)
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return FsError::fromErrno(ENOENT);
    Fd fd(::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0)
        return FsError::fromErrno(errno);
    if (::syncfs(fd.fd) != 0)
        return FsError::fromErrno(errno);
    return {};
}

QString PosixFileSystem::tempPath() const
{
    return QDir::tempPath();
}

QString PosixFileSystem::canonicalPath(const QString& path) const
{
    QByteArray bytes;
    if (!systemPath(path, &bytes))
        return {};
    char* real = ::realpath(bytes.constData(), nullptr);
    if (!real)
        return {};
    const QString result = pathFromBytes(QByteArray(real));
    ::free(real);
    return result;
}

qint64 PosixFileSystem::maxNameLength(const QString& folder) const
{
    const long n = ::pathconf(pathToBytes(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? qint64(n) : 255;
}

} // namespace harbex
