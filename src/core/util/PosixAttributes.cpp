#include "core/util/PosixAttributes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex::posix {

namespace {

// The names a node lists, NUL-separated; sized again when it grew meanwhile.
ssize_t listNames(Node node, QByteArray* names)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = node.fd >= 0 ? ::flistxattr(node.fd, nullptr, 0) : ::llistxattr(node.path, nullptr, 0);
        if (size <= 0)
            return size;
        names->resize(size);
        const ssize_t n = node.fd >= 0 ? ::flistxattr(node.fd, names->data(), size_t(size))
                                       : ::llistxattr(node.path, names->data(), size_t(size));
        if (n >= 0 || errno != ERANGE) {
            if (n >= 0)
                names->truncate(n);
            return n;
        }
    }
    errno = ERANGE;
    return -1;
}

ssize_t readValue(Node node, const char* name, QByteArray* value)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size =
            node.fd >= 0 ? ::fgetxattr(node.fd, name, nullptr, 0) : ::lgetxattr(node.path, name, nullptr, 0);
        if (size < 0)
            return size;
        value->resize(size);
        if (size == 0)
            return 0;
        const ssize_t n = node.fd >= 0 ? ::fgetxattr(node.fd, name, value->data(), size_t(size))
                                       : ::lgetxattr(node.path, name, value->data(), size_t(size));
        if (n >= 0 || errno != ERANGE) {
            if (n >= 0)
                value->truncate(n);
            return n;
        }
    }
    errno = ERANGE;
    return -1;
}

int writeValue(Node node, const QByteArray& name, const QByteArray& value)
{
    return node.fd >= 0 ? ::fsetxattr(node.fd, name.constData(), value.constData(), size_t(value.size()), 0)
                        : ::lsetxattr(node.path, name.constData(), value.constData(), size_t(value.size()), 0);
}

void removeValue(Node node, const QByteArray& name)
{
    if (node.fd >= 0)
        ::fremovexattr(node.fd, name.constData());
    else
        ::lremovexattr(node.path, name.constData());
}

// No extended attributes here at all, or none the process may see.
bool hasNone(int error)
{
    return error == ENOTSUP || error == ENOSYS || error == ENODATA;
}

// The target or the process cannot hold this name: a file system without
// that namespace, one the process may not write (trusted.* as a user,
// user.* on a link).
bool cannotHold(int error)
{
    return error == ENOTSUP || error == EPERM || error == EACCES || error == ENOSYS || error == EINVAL;
}

// The value does not fit beside the target (ext4 keeps one block for them).
bool tooLarge(int error)
{
    return error == E2BIG || error == ENOSPC || error == ERANGE;
}

} // namespace

FsResult<QList<ExtendedAttribute>> readAttributes(Node node)
{
    FsResult<QList<ExtendedAttribute>> result;
    QByteArray names;
    if (listNames(node, &names) < 0) {
        if (!hasNone(errno))
            result.error = FsError::fromErrno(errno);
        return result;
    }
    for (qsizetype start = 0; start < names.size();) {
        qsizetype end = names.indexOf('\0', start);
        if (end < 0)
            end = names.size();
        ExtendedAttribute a{names.mid(start, end - start), {}};
        start = end + 1;
        if (a.name.isEmpty())
            continue;
        if (readValue(node, a.name.constData(), &a.value) < 0) {
            // Gone meanwhile, or listed but not readable by this process.
            if (errno == ENODATA || errno == EACCES || errno == EPERM || errno == ENOTSUP)
                continue;
            result.error = FsError::fromErrno(errno);
            return result;
        }
        result.value.append(std::move(a));
    }
    std::sort(result.value.begin(), result.value.end(),
              [](const ExtendedAttribute& x, const ExtendedAttribute& y) { return x.name < y.name; });
    return result;
}

FsError copyAttributes(Node from, Node to)
{
    const FsResult<QList<ExtendedAttribute>> source = readAttributes(from);
    if (!source.ok())
        return source.error.on(FsError::Side::Source);
    for (const ExtendedAttribute& a : source.value) {
        if (writeValue(to, a.name, a.value) == 0)
            continue;
        const int error = errno;
        if (cannotHold(error))
            continue;
        if (tooLarge(error)) {
            return FsError::make(E2BIG,
                                 QCoreApplication::translate("PosixFileSystem",
                                                             "The destination cannot hold the extended "
                                                             "attribute %1 of this size")
                                     .arg(QString::fromUtf8(a.name)))
                .on(FsError::Side::Target);
        }
        return FsError::fromErrno(error).on(FsError::Side::Target);
    }
    // What the target got on its own (an inherited access control list)
    // goes, so that it holds what the source holds and nothing else.
    QByteArray names;
    if (listNames(to, &names) <= 0)
        return {};
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const bool kept = std::any_of(source.value.cbegin(), source.value.cend(),
                                      [&](const ExtendedAttribute& a) { return a.name == name; });
        if (!kept)
            removeValue(to, name);
    }
    return {};
}

namespace {

FsError ownerResult(int r)
{
    if (r == 0)
        return {};
    const int error = errno;
    if (error == EPERM || error == EINVAL || error == ENOTSUP || error == ENOSYS)
        return {}; // a file system without owners: the probe names it
    return FsError::fromErrno(error).on(FsError::Side::Target);
}

} // namespace

FsError copyOwner(Node to, uid_t owner, gid_t group)
{
    if (!givesFilesAway())
        return {};
    return ownerResult(to.fd >= 0 ? ::fchown(to.fd, owner, group) : ::lchown(to.path, owner, group));
}

FsError copyOwnerAt(int folder, const char* name, uid_t owner, gid_t group)
{
    if (!givesFilesAway())
        return {};
    return ownerResult(::fchownat(folder, name, owner, group, AT_SYMLINK_NOFOLLOW));
}

bool givesFilesAway()
{
    // The process keeps its user while it runs: asked once.
    static const bool root = ::geteuid() == 0;
    return root;
}

} // namespace harbex::posix
