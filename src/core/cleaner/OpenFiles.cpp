#include "core/cleaner/OpenFiles.h"

#include "core/util/PathBytes.h"
#include "core/util/ShownText.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace harbex {

namespace {

bool isNumber(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Adds what the entry at (folderFd, name) leads to: the process folders'
// links (fd/N, cwd, root) are followed to the open file itself.
void addTarget(OpenFiles& open, int folderFd, const char* name)
{
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) == 0)
        open.add(FileId{quint64(st.st_dev), quint64(st.st_ino)});
}

void addDescriptors(OpenFiles& open, int processFd)
{
    const int fdFolder = ::openat(processFd, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0)
        return; // ended meanwhile, or not ours to look into
    DIR* dir = ::fdopendir(fdFolder);
    if (!dir) {
        ::close(fdFolder);
        return;
    }
    while (const dirent* d = ::readdir(dir)) {
        if (isNumber(d->d_name))
            addTarget(open, fdFolder, d->d_name);
    }
    ::closedir(dir);
}

QByteArray readAll(int folderFd, const char* name)
{
    QByteArray text;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[65536];
    for (;;) {
        const ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        text.append(chunk, r);
    }
    ::close(fd);
    return text;
}

// Reads a number in the given base from text[pos...], moving pos past it.
bool readNumber(const QByteArray& text, qsizetype& pos, qsizetype end, int base, quint64* value)
{
    quint64 v = 0;
    const qsizetype start = pos;
    while (pos < end) {
        const char c = text[pos];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        v = v * quint64(base) + quint64(digit);
        ++pos;
    }
    *value = v;
    return pos > start;
}

void skipBlanks(const QByteArray& text, qsizetype& pos, qsizetype end)
{
    while (pos < end && text[pos] == ' ')
        ++pos;
}

void skipField(const QByteArray& text, qsizetype& pos, qsizetype end)
{
    while (pos < end && text[pos] != ' ')
        ++pos;
    skipBlanks(text, pos, end);
}

// Lines of /proc/PID/maps: "address perms offset major:minor inode   path".
// The device and inode are taken as they stand; the path is kept as well,
// because on some file systems (overlays, sub-volumes) the mapped file's
// device differs from what a look-up of its path reports.
void addMaps(OpenFiles& open, int processFd, QSet<QByteArray>& mappedPaths)
{
    const QByteArray text = readAll(processFd, "maps");
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        qsizetype p = pos;
        skipField(text, p, end); // address
        skipField(text, p, end); // perms
        skipField(text, p, end); // offset
        quint64 major = 0;
        quint64 minor = 0;
        quint64 inode = 0;
        const bool device =
            readNumber(text, p, end, 16, &major) && p < end && text[p] == ':' && readNumber(text, ++p, end, 16, &minor);
        if (device) {
            skipBlanks(text, p, end);
            if (readNumber(text, p, end, 10, &inode) && inode != 0) {
                open.add(FileId{quint64(makedev(unsigned(major), unsigned(minor))), inode});
                skipBlanks(text, p, end);
                static const QByteArray kDeleted = QByteArrayLiteral(" (deleted)");
                const QByteArray path = text.mid(p, end - p);
                if (path.startsWith('/') && !path.endsWith(kDeleted))
                    mappedPaths.insert(path);
            }
        }
        pos = end + 1;
    }
}

} // namespace

FsResult<OpenFiles> OpenFiles::read(const QString& procRoot)
{
    FsResult<OpenFiles> result;
    OpenFiles& open = result.value;
    const int rootFd = ::open(pathToBytes(procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        result.error = FsError::fromErrno(errno);
        return result;
    }
    DIR* dir = ::fdopendir(rootFd);
    if (!dir) {
        result.error = FsError::fromErrno(errno);
        ::close(rootFd);
        return result;
    }
    QSet<QByteArray> mappedPaths;
    int processes = 0;
    while (const dirent* d = ::readdir(dir)) {
        if (!isNumber(d->d_name))
            continue;
        const int processFd = ::openat(rootFd, d->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (processFd < 0)
            continue; // the process ended meanwhile
        ++processes;
        addTarget(open, processFd, "cwd");
        addTarget(open, processFd, "root");
        addDescriptors(open, processFd);
        addMaps(open, processFd, mappedPaths);
        ::close(processFd);
    }
    ::closedir(dir);
    if (processes == 0) {
        // Not the process folders (nothing mounted there, say): what is in
        // use cannot be known, and nothing may be deleted on a guess.
        result.error = FsError::make(
            ENOENT, QCoreApplication::translate("OpenFiles", "No process can be seen in %1").arg(shownPath(procRoot)));
        return result;
    }
    for (const QByteArray& path : std::as_const(mappedPaths)) {
        struct stat st {};
        if (::stat(path.constData(), &st) == 0)
            open.add(FileId{quint64(st.st_dev), quint64(st.st_ino)});
    }
    return result;
}

quint32 effectiveUserId()
{
    return quint32(::geteuid());
}

} // namespace harbex
