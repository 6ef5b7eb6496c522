#pragma once

#include "core/util/Failure.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

class FileSystem;

// The names a backup run leaves in a destination only while it works. None
// of them has the form of a stored copy, and each begins with a dot.
namespace leftover {

inline const QString kNewCopy = QStringLiteral(".harbex-new-");  // a copy being built
inline const QString kOldCopy = QStringLiteral(".harbex-old-");  // a copy put aside, deleted once a change is final
inline const QString kPlan = QStringLiteral(".harbex-plan-");    // the renames of a change under way
inline const QString kAtomic = QStringLiteral(".harbex-tmp-");   // a file being written beside its target
inline const QString kProbe = QStringLiteral(".harbex-probe-");  // what a run tries the destination out with
inline const QString kLockFile = QStringLiteral(".harbex-lock"); // the run's lock: never a leftover

// Whether a name in the destination is one of those leftovers.
bool isLeftover(const QString& name);

// A leftover name with the prefix that is free in the folder, and whose
// comment name (+ ".hxc") is free too.
QString freeName(const FileSystem& fs, const QString& folder, const QString& prefix);

} // namespace leftover

// A change of the store made of renames inside one folder: the new copy
// renamed in as copy 1, the older ones moved up, the oldest put aside.
//
// Before a change moves anything that was in the store, its renames are
// written to a plan file and flushed with the new copy; the plan goes when
// the change is final. So a run that is killed in the middle leaves a plan
// that the next run follows backwards (undoUnfinishedChanges): the store is
// then the old one, or, once the plan is gone, the new one. Only after that
// are the entries put aside deleted.
class StoreChange {
public:
    struct Rename {
        QString from; // names in the folder
        QString to;
    };

    StoreChange(FileSystem& fs, QString folder);

    // Plans a rename of an entry of the store onto a name that is free by
    // then.
    void rename(const QString& from, const QString& to);
    // Plans a rename of an entry the run made (the new copy, its comment):
    // such renames alone need no plan file, since undoing them only leaves
    // leftovers and harmless comments.
    void renameNew(const QString& from, const QString& to);
    // Plans putting an entry and its comment, whichever of them is there,
    // aside under a leftover name that the change deletes once it is final.
    void putAside(const QString& name, bool withComment);
    const QList<Rename>& steps() const { return m_steps; }

    struct Applied {
        FsError error;             // the rename (or the plan's writing) that failed
        bool storeAsBefore = true; // false only when undoing failed too: the plan stays for the next run
    };
    // Writes the plan down when needed, flushes the folder, and makes the
    // renames in order. A rename that fails undoes the ones made.
    Applied apply();
    // After apply went through: the plan goes (flushed when entries were put
    // aside), then the entries put aside. A failure here leaves only
    // leftovers that the next run removes.
    FsError finish();

private:
    FsError undo(qsizetype done);

    FileSystem& m_fs;
    QString m_folder;
    QList<Rename> m_steps;
    QStringList m_aside; // names put aside
    bool m_movesStored = false;
    QString m_planName;
};

// Whose leftovers a run may clear: under the destination's lock every one
// belongs to a run that ended. Where the destination cannot be locked (some
// network file systems), only those whose process id names no running
// process, and no file being written beside its target.
enum class LeftoverOwners { Any, EndedProcesses };

// Follows backwards every plan that a run which ended left in the folder,
// then removes the plan.
QList<Failure> undoUnfinishedChanges(FileSystem& fs, const QString& folder,
                                     LeftoverOwners owners = LeftoverOwners::Any);

// Removes the leftovers in the folder (after undoUnfinishedChanges).
QList<Failure> removeLeftovers(FileSystem& fs, const QString& folder, LeftoverOwners owners = LeftoverOwners::Any);

} // namespace harbex
