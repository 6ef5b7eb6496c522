#pragma once

#include "core/util/FsError.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

namespace harbex {

// A file as the system knows it, whatever its path: the file system that
// holds it and its inode there.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileId&, const FileId&) = default;
};

inline size_t qHash(const FileId& id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.device, id.inode);
}

// Everything the processes of the system hold open at one moment: their open
// descriptors, their working and root folders, and the files they have mapped
// into memory. Read once at the start of a cleaning run; the run compares each
// entry against it, so no process is looked at again per file.
class OpenFiles {
public:
    void add(FileId id) { m_ids.insert(id); }
    bool contains(FileId id) const { return m_ids.contains(id); }
    qsizetype size() const { return m_ids.size(); }

    // Reads the process folders under procRoot ("/proc"; tests hand in a tree
    // of their own): for every process, fd/*, cwd, root and the files named in
    // maps. A process that ends meanwhile, or that this user may not look
    // into, is passed over: its files cannot be told apart from closed ones,
    // which is why the cleaner also keeps every recently changed entry.
    // Fails when the folder cannot be read or shows no process at all: then
    // nothing can be known to be closed.
    static FsResult<OpenFiles> read(const QString& procRoot = QStringLiteral("/proc"));

private:
    QSet<FileId> m_ids;
};

// The user this process acts as (its effective user id; 0 is root).
quint32 effectiveUserId();

} // namespace harbex
