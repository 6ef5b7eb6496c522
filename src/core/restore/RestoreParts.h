#pragma once

#include "core/restore/CopyComparison.h"
#include "core/restore/StoredItems.h"
#include "core/util/FileSystem.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

struct Context;
class CancelRequest;
class ProgressReport;

namespace restore {

// What a restore of parts is asked to do: put chosen files, links and
// sub-folders of one stored folder copy back on disk, each where it came
// from inside the item's folder, or each under its own name in a chosen
// folder.
struct PartsRequest {
    QString storeFolder;
    StoredItem item;
    StoredCopy copy;                // a folder copy of the item
    QList<StoredCopy> listedCopies; // the copies the list shows for the item
    QStringList parts;              // paths inside the copy ("sub/report.ods", "photos")
    QString toFolder;               // "": where they came from
};

// One part and where it goes.
struct PartTarget {
    QString part;   // inside the copy
    QString source; // in the store
    QString target; // where it is written
    EntryKind kind = EntryKind::Missing;
    RestoreCounts counts; // what it replaces and adds there
};

struct PartsResult {
    enum class Status {
        Restored, // every part was written (failures of single files were shown)
        Declined, // the user answered No to the question
        Refused,  // a part, the copy or the place cannot be used: said so, nothing written
        Failed,   // no safety copy could be made (nothing written), or files failed
        Cancelled,
    };
    Status status = Status::Refused;
    QList<PartTarget> targets; // the parts as planned
    RestoreCounts counts;      // of all parts together
    QStringList safetyCopies;  // the safety copies made of what was replaced
    QString refusal;           // why it was refused ("" otherwise)
};

// Restores parts of a folder copy with the rules of a whole restore.
//
// Each part is looked up inside the copy through real folders only, and
// refused, with nothing written, when it is not there, when its path would
// leave the copy, when two parts would go to one place, when something of
// another kind (or a link where a folder goes) stands at its target, or when
// a link or a file stands on the way to it inside the item's folder: nothing
// is written through a link. Folders missing on the way are made, with the
// copy's permissions and times.
//
// When the restore replaces anything, the user is asked first, with the
// counts of the files it replaces and adds. Before anything is replaced, the
// present state of each part it replaces is kept in the store as a safety
// copy of its own (a folder with its whole tree), unless one of the listed
// copies holds that part exactly as it is now; as for a whole restore to
// another place, each such part has its own series, numbered 21 and up.
// Then each file is written beside its target and renamed over it, so a
// restore that fails, is stopped or is killed leaves every file as it was or
// as stored; restored files share nothing with the store.
//
// The store's lock is held while the store is read or written, never while
// the question waits; a copy that a backup run renumbered meanwhile is not
// restored. The progress report ends with its pause.
class PartsRestoreJob {
    Q_DECLARE_TR_FUNCTIONS(PartsRestoreJob)

public:
    PartsRestoreJob(Context& ctx, ProgressReport& progress, CancelRequest& cancel);
    PartsResult run(const PartsRequest& request);

    // The question asked before a restore of parts replaces anything.
    static QString questionText(const QString& place, const RestoreCounts& counts);

private:
    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
};

} // namespace restore
} // namespace harbex
