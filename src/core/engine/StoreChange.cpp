#include "core/engine/StoreChange.h"

#include "core/store/CommentFile.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/OwnFileNames.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/ProcessInfo.h"

#include <cerrno>

namespace harbex {

namespace leftover {

bool isLeftover(const QString& name)
{
    return name.startsWith(kNewCopy) || name.startsWith(kOldCopy) || name.startsWith(kPlan) || name.startsWith(kAtomic)
        || name.startsWith(kProbe);
}

QString freeName(const FileSystem& fs, const QString& folder, const QString& prefix)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(currentProcessId()) + QLatin1Char('-') + QString::number(n);
        if (!fs.linkInfo(joinPath(folder, name)).exists()
            && !fs.linkInfo(joinPath(folder, name + kCommentSuffix)).exists())
            return name;
    }
}

} // namespace leftover

namespace {

// Whether a leftover may be cleared: with the lock, any; without it, only one
// that names a process that is not running (".harbex-new-<pid>-<n>...").
bool mayClear(const QString& name, LeftoverOwners owners)
{
    if (owners == LeftoverOwners::Any)
        return true;
    for (const QString& prefix : {leftover::kNewCopy, leftover::kOldCopy, leftover::kPlan, leftover::kProbe}) {
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        return ok && pid != currentProcessId() && !processIsRunning(pid);
    }
    return false;
}

const QByteArray kPlanHeader = QByteArrayLiteral("Harbex store change");
constexpr qint64 kPlanReadLimit = 1024 * 1024;

QString commentName(const QString& name)
{
    return name + kCommentSuffix;
}

// A name a plan may hold: one entry directly in the folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(kSep);
}

// The plan's bytes: a header line, then one rename a line, both names encoded
// so that no byte of a name can end the line or the field.
QByteArray planBytes(const QList<StoreChange::Rename>& steps)
{
    QByteArray out = kPlanHeader + "\r\n";
    for (const StoreChange::Rename& r : steps)
        out += store::encodeLocation(r.from).toLatin1() + '\t' + store::encodeLocation(r.to).toLatin1() + "\r\n";
    return out;
}

// The renames of a plan; nullopt when the file is not a whole plan.
std::optional<QList<StoreChange::Rename>> parsePlan(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != kPlanHeader)
        return std::nullopt;
    QList<StoreChange::Rename> steps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            return std::nullopt;
        const QString from = store::decodeLocation(QString::fromLatin1(fields.at(0)));
        const QString to = store::decodeLocation(QString::fromLatin1(fields.at(1)));
        if (!isPlainName(from) || !isPlainName(to))
            return std::nullopt;
        steps.append({from, to});
    }
    return steps;
}

// Undoes the first `done` renames of a plan, last first. A rename counts as
// made when its source is gone and its target is there, so undoing is safe to
// repeat after a kill in the middle of it.
FsError undoRenames(FileSystem& fs, const QString& folder, const QList<StoreChange::Rename>& steps, qsizetype done)
{
    FsError first;
    for (qsizetype i = done - 1; i >= 0; --i) {
        const QString from = joinPath(folder, steps.at(i).from);
        const QString to = joinPath(folder, steps.at(i).to);
        if (fs.linkInfo(from).exists() || !fs.linkInfo(to).exists())
            continue;
        if (const FsError e = fs.renameNoReplace(to, from); e && !first)
            first = e;
    }
    return first;
}

} // namespace

StoreChange::StoreChange(FileSystem& fs, QString folder) : m_fs(fs), m_folder(std::move(folder))
{
}

void StoreChange::rename(const QString& from, const QString& to)
{
    m_steps.append({from, to});
    m_movesStored = true;
}

void StoreChange::renameNew(const QString& from, const QString& to)
{
    m_steps.append({from, to});
}

void StoreChange::putAside(const QString& name, bool withComment)
{
    const QString aside = leftover::freeName(m_fs, m_folder, leftover::kOldCopy);
    // Two entries may go aside in one change: the second name must differ
    // from the first, which is not there yet when it is chosen.
    QString chosen = aside;
    for (int n = 2; m_aside.contains(chosen); ++n)
        chosen = aside + QLatin1Char('-') + QString::number(n);
    if (m_fs.linkInfo(joinPath(m_folder, name)).exists())
        rename(name, chosen);
    if (withComment && m_fs.linkInfo(joinPath(m_folder, commentName(name))).exists())
        rename(commentName(name), commentName(chosen));
    m_aside.append(chosen);
}

StoreChange::Applied StoreChange::apply()
{
    if (m_movesStored) {
        m_planName = leftover::freeName(m_fs, m_folder, leftover::kPlan);
        if (const FsError e = m_fs.writeFile(joinPath(m_folder, m_planName), planBytes(m_steps), true))
            return {e, true};
    }
    // The new copy, its comment and the plan reach the disk before anything
    // of the store moves.
    if (const FsError e = m_fs.syncVolume(m_folder)) {
        if (!m_planName.isEmpty())
            m_fs.removeFile(joinPath(m_folder, m_planName));
        return {e, true};
    }
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const FsError e =
            m_fs.renameNoReplace(joinPath(m_folder, m_steps.at(i).from), joinPath(m_folder, m_steps.at(i).to));
        if (!e)
            continue;
        if (undoRenames(m_fs, m_folder, m_steps, i))
            return {e, false}; // the plan stays: the next run undoes the rest
        if (!m_planName.isEmpty()) {
            m_fs.syncVolume(m_folder);
            m_fs.removeFile(joinPath(m_folder, m_planName));
        }
        return {e, true};
    }
    return {};
}

FsError StoreChange::finish()
{
    FsError first;
    if (!m_planName.isEmpty()) {
        if (const FsError e = m_fs.removeFile(joinPath(m_folder, m_planName)))
            return e; // the plan stays, and so do the entries put aside
        // The plan's end must be on disk before anything put aside goes, or
        // a later undo could bring back a half-deleted copy.
        if (!m_aside.isEmpty()) {
            if (const FsError e = m_fs.syncVolume(m_folder))
                return e;
        }
    }
    for (const QString& name : std::as_const(m_aside)) {
        for (const QString& entry : {name, commentName(name)}) {
            if (const FsError e = path::removeTree(m_fs, joinPath(m_folder, entry), walkerCount()); e && !first)
                first = e;
        }
    }
    return first;
}

QList<Failure> undoUnfinishedChanges(FileSystem& fs, const QString& folder, LeftoverOwners owners)
{
    QList<Failure> failures;
    const FsResult<QList<DirEntry>> entries = fs.list(folder);
    if (!entries.ok())
        failures.append(Failure::at(ErrorSite::BackupRun, 60, entries.error));
    for (const DirEntry& e : entries.value) {
        if (!e.name.startsWith(leftover::kPlan) || !e.info.isFile() || !mayClear(e.name, owners))
            continue;
        const QString planPath = joinPath(folder, e.name);
        const FsResult<QByteArray> bytes = fs.readFile(planPath, kPlanReadLimit);
        if (!bytes.ok()) {
            failures.append(Failure::at(ErrorSite::BackupRun, 70, bytes.error));
            continue;
        }
        const std::optional<QList<StoreChange::Rename>> steps = parsePlan(bytes.value);
        if (!steps) {
            // Plans are written whole or not at all, so this is none of ours:
            // it is never followed, and goes with the other leftovers.
            if (const FsError removed = fs.removeFile(planPath))
                failures.append(Failure::at(ErrorSite::BackupRun, 80, removed));
            continue;
        }
        if (const FsError undone = undoRenames(fs, folder, *steps, steps->size())) {
            failures.append(Failure::at(ErrorSite::BackupRun, 90, undone));
            continue; // the plan stays for the next run
        }
        // The undone store reaches the disk before the plan goes; only then
        // may the leftovers it names be removed.
        if (const FsError synced = fs.syncVolume(folder)) {
            failures.append(Failure::at(ErrorSite::BackupRun, 100, synced));
            continue;
        }
        if (const FsError removed = fs.removeFile(planPath))
            failures.append(Failure::at(ErrorSite::BackupRun, 110, removed));
        else
            fs.syncVolume(folder);
    }
    return failures;
}

QList<Failure> removeLeftovers(FileSystem& fs, const QString& folder, LeftoverOwners owners)
{
    QList<Failure> failures;
    const FsResult<QList<DirEntry>> entries = fs.list(folder);
    // A plan that could not be followed yet keeps every leftover it may name.
    for (const DirEntry& e : entries.value) {
        if (e.name.startsWith(leftover::kPlan))
            return failures;
    }
    for (const DirEntry& e : entries.value) {
        if (!leftover::isLeftover(e.name) || !mayClear(e.name, owners))
            continue;
        if (const FsError removed = path::removeTree(fs, joinPath(folder, e.name), walkerCount()))
            failures.append(Failure::at(ErrorSite::BackupRun, 120, removed));
    }
    return failures;
}

} // namespace harbex
