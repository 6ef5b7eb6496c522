/*
 * Builds and inspects a real file tree under a temporary folder, using POSIX calls on raw path
 * bytes. The creating methods resolve the path, make missing parents, create the entry and, for
 * files and folders, set the time last. A failed creation throws through check, while the reading
 * methods report a missing entry as empty or false. Adding an entry updates its folder's modified
 * time, so a folder's chosen time must be set after filling it.
 */
#include "TestDir.h"

#include "core/util/PathBytes.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex::test {

namespace {

void check(bool ok, const char* what, const QString& path)
{
    // The message reads errno, so call this straight after the system call it judges.
    if (!ok)
        throw std::runtime_error(std::string(what) + " failed for " + path.toStdString() + ": " + std::strerror(errno));
}

void makeParents(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return;
    const QString parent = path.left(slash);
    struct stat st {};
    if (::lstat(pathToBytes(parent).constData(), &st) == 0)
        return;
    // Recursion ends at the nearest ancestor that exists; folders are then made from the top down.
    makeParents(parent);
    check(::mkdir(pathToBytes(parent).constData(), 0777) == 0 || errno == EEXIST, "mkdir", parent);
}

void setTime(const QString& path, const QDateTime& modified)
{
    if (!modified.isValid())
        return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(epochOfWallClock(modified));
    times[1].tv_nsec = 0;
    // AT_SYMLINK_NOFOLLOW gives a link its own time and leaves its target alone.
    check(::utimensat(AT_FDCWD, pathToBytes(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat", path);
}

} // namespace

qint64 epochOfWallClock(const QDateTime& wallClock)
{
    // Only the date and clock reading count: 12:00 marked as UTC becomes 12:00 local time.
    return QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime).toSecsSinceEpoch();
}

TestDir::TestDir()
{
    check(m_dir.isValid(), "QTemporaryDir", QString());
}

TestDir::TestDir(const QString& parentFolder) : m_dir(parentFolder + QStringLiteral("/harbex-test-XXXXXX"))
{
    check(m_dir.isValid(), "QTemporaryDir", parentFolder);
}

QString TestDir::path(const QString& rel) const
{
    return absolute(rel);
}

QString TestDir::absolute(const QString& relOrAbsolute) const
{
    if (relOrAbsolute.startsWith(QLatin1Char('/')))
        return relOrAbsolute;
    if (relOrAbsolute.isEmpty())
        return m_dir.path();
    return m_dir.path() + QLatin1Char('/') + relOrAbsolute;
}

QString TestDir::file(const QString& rel, const QByteArray& content, const QDateTime& modified)
{
    const QString p = absolute(rel);
    makeParents(p);
    const int fd = ::open(pathToBytes(p).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0, "open", p);
    qsizetype done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked, so done advances by what was stored.
        const ssize_t w = ::write(fd, content.constData() + done, size_t(content.size() - done));
        check(w > 0, "write", p);
        done += w;
    }
    ::close(fd);
    // Must follow the last write, which would replace the chosen time.
    setTime(p, modified);
    return p;
}

QString TestDir::folder(const QString& rel, const QDateTime& modified)
{
    const QString p = absolute(rel);
    // makeParents creates what precedes the last slash, so the dummy "/x" makes p itself: "a/b"
    // yields a and b, but no x.
    makeParents(p + QStringLiteral("/x"));
    setTime(p, modified);
    return p;
}

QString TestDir::link(const QString& rel, const QString& target)
{
    const QString p = absolute(rel);
    makeParents(p);
    check(::symlink(pathToBytes(target).constData(), pathToBytes(p).constData()) == 0, "symlink", p);
    return p;
}

void TestDir::touch(const QString& rel, const QDateTime& modified)
{
    setTime(absolute(rel), modified);
}

QByteArray TestDir::read(const QString& relOrAbsolute) const
{
    const QString p = absolute(relOrAbsolute);
    const int fd = ::open(pathToBytes(p).constData(), O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray out;
    char buf[65536];
    ssize_t r;
    while ((r = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, r);
    ::close(fd);
    return out;
}

bool TestDir::exists(const QString& relOrAbsolute) const
{
    struct stat st {};
    // lstat does not follow links, so a dangling link still exists here.
    return ::lstat(pathToBytes(absolute(relOrAbsolute)).constData(), &st) == 0;
}

QStringList TestDir::names(const QString& rel) const
{
    QStringList out;
    DIR* d = ::opendir(pathToBytes(absolute(rel)).constData());
    if (!d)
        return out;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            out.append(pathFromBytes(n));
    }
    ::closedir(d);
    // readdir promises no order; sorting makes results comparable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace harbex::test
