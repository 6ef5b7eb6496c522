#pragma once

#include "core/util/FsError.h"

#include <QList>
#include <QString>

#include <vector>

namespace harbex {

class CancelRequest;
class FileSystem;

// The files of a restore as they are written out: each under a temporary
// name beside its target. Once a batch is written, it is flushed to disk in
// one go and each file is renamed over its target, so that a target is either
// as it was or the stored file, whole, whatever happens meanwhile; and the
// disk is flushed once for many files rather than once for each.
class BesideTargets {
public:
    // A batch is placed once it holds this many files or bytes.
    static constexpr int kBatchFiles = 1000;
    static constexpr qint64 kBatchBytes = qint64(128) << 20;

    BesideTargets(FileSystem& fs, const CancelRequest* cancel);
    // Whatever was written and not placed goes.
    ~BesideTargets();
    BesideTargets(const BesideTargets&) = delete;
    BesideTargets& operator=(const BesideTargets&) = delete;

    // The name beside the target that the file is written under first.
    QString tempFor(const QString& target);
    // The stored file at source (of size bytes) is written whole under its
    // temporary name.
    void written(const QString& temp, const QString& target, const QString& source, qint64 size);
    bool isFull() const { return int(m_written.size()) >= kBatchFiles || m_bytes >= kBatchBytes; }

    struct Failed {
        QString source; // the stored file
        FsError error;
    };
    struct Placed {
        QList<Failed> failed;
        bool cancelled = false; // a stop came between two renames: the rest stays as it was
    };
    // Flushes the volume that holds the path, then renames every file
    // written over its target.
    Placed place(const QString& volumePath);
    // Removes the files written and not placed.
    void drop();

    // A link made under a temporary name beside its target, then renamed
    // over it: the target is the old entry or the new link.
    FsError placeLink(const QString& from, const QString& to);

    // Removes from a folder that a restore writes into the files that a
    // restore which ended before placing them left there: temporary names
    // of the form these are written under (or the one a later name of a
    // file takes, leftover::freeName) that name a process no longer running.
    // Nothing else is touched; a failure leaves the file, and the restore
    // goes on.
    static void clearEndedRestores(FileSystem& fs, const QString& folder);

private:
    struct Written {
        QString temp;
        QString target;
        QString source;
    };

    FileSystem& m_fs;
    const CancelRequest* m_cancel;
    std::vector<Written> m_written;
    qint64 m_bytes = 0;
    int m_serial = 0;
};

} // namespace harbex
