#include "core/restore/RestoreParts.h"

#include "core/engine/BackupRun.h"
#include "core/engine/DestinationLock.h"
#include "core/engine/TreeCopy.h"
#include "core/restore/CopyTree.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/RunStatus.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace harbex::restore {

namespace {

using Status = PartsResult::Status;

// The parts without trailing separators, each once, and without those that
// lie inside another part (restored with it).
QStringList normalisedParts(const QStringList& parts)
{
    QStringList out;
    for (const QString& part : parts) {
        QString p = part;
        while (p.endsWith(kSep))
            p.chop(1);
        if (!out.contains(p))
            out.append(p);
    }
    QStringList kept;
    for (const QString& p : std::as_const(out)) {
        const bool inside = std::any_of(
            out.cbegin(), out.cend(), [&p](const QString& other) { return p != other && p.startsWith(other + kSep); });
        if (!inside)
            kept.append(p);
    }
    return kept;
}

// Whether the path is the store, lies inside it or holds it, also once
// links are resolved (for a path not there yet, its nearest folder that is).
bool touchesStore(const FileSystem& fs, const QString& path, const QString& store)
{
    if (path::isSameOrInside(path, store) || path::isSameOrInside(store, path))
        return true;
    const QString realStore = fs.canonicalPath(store);
    QString rest;
    QString existing = path;
    while (!existing.isEmpty() && fs.canonicalPath(existing).isEmpty()) {
        rest = joinPath(path::fileName(existing), rest);
        existing = path::parentPath(existing);
    }
    if (realStore.isEmpty() || existing.isEmpty())
        return false;
    const QString real = joinPath(fs.canonicalPath(existing), rest);
    return path::isSameOrInside(real, realStore) || path::isSameOrInside(realStore, real);
}

// The number of a new safety copy of a name in a slot: above every copy of
// that series the store holds, 21 at least.
int nextSafetyNumber(const FileSystem& fs, const QString& store, const QString& name, int slot)
{
    int highest = 0;
    const QString digits = store::slotText(slot);
    for (const DirEntry& e : fs.list(store).value) {
        if (store::isCopyName(e.name) && store::slotOf(e.name) == digits && store::itemNameOf(e.name) == name)
            highest = qMax(highest, store::copyNumberOf(e.name));
    }
    return qMax(store::kFirstSafetyCopy, highest + 1);
}

// Whether a stored entry holds exactly what is at the present path: the same
// link, or the same tree of files, their times to the nanosecond and their
// bytes (a file changed with its time put back is not the stored one).
bool holdsPresentState(const FileSystem& fs, const QString& stored, const QString& present, const CancelRequest& cancel)
{
    const EntryInfo s = fs.linkInfo(stored);
    const EntryInfo p = fs.linkInfo(present);
    if (s.kind == EntryKind::Symlink || p.kind == EntryKind::Symlink)
        return s.kind == p.kind && fs.sameContent(stored, present, {}).value;
    CompareOptions exact;
    exact.timeWindowNs = -1;
    exact.checkContent = true;
    return compareTrees(fs, stored, present, exact, &cancel).same();
}

// Where the parts go, and whether they can go there; the refusal's text
// otherwise.
struct Planner {
    const FileSystem& fs;
    const PartsRequest& request;
    QString base;    // the item's folder, or the chosen folder
    bool toOriginal; // each part at its own place inside the item's folder

    QString plan(QList<PartTarget>& out) const
    {
        out.clear();
        QSet<QString> targets;
        for (const QString& part : normalisedParts(request.parts)) {
            PartTarget t;
            t.part = part;
            if (const QString why = locate(t); !why.isEmpty())
                return why;
            if (targets.contains(t.target))
                return PartsRestoreJob::tr("Two of the chosen parts would be restored to the same place:\r\n%1")
                    .arg(shownPath(t.target));
            targets.insert(t.target);
            if (const QString why = checkWay(t); !why.isEmpty())
                return why;
            if (t.kind == EntryKind::Symlink) {
                const bool there = fs.linkInfo(t.target).exists();
                t.counts.replaced = there ? 1 : 0;
                t.counts.added = there ? 0 : 1;
                if (there)
                    t.counts.replacedPaths.append(t.target);
            } else {
                const Outcome<RestoreCounts> counts = restoreCounts(fs, t.source, t.target);
                if (counts.failure)
                    return errorBoxText(counts.failure);
                t.counts = counts.value;
            }
            out.append(t);
        }
        if (out.isEmpty())
            return PartsRestoreJob::tr("No part of the copy was chosen to be restored.");
        return QString();
    }

    QString locate(PartTarget& t) const
    {
        if (!isPathInsideCopy(t.part))
            return PartsRestoreJob::tr("This path does not lie inside the copy:\r\n%1").arg(shownPath(t.part));
        const Outcome<QString> source = pathInCopy(fs, request.copy.path, t.part);
        t.source = source.value;
        t.kind = fs.linkInfo(t.source).kind;
        if (source.failure
            || (t.kind != EntryKind::File && t.kind != EntryKind::Folder && t.kind != EntryKind::Symlink))
            return PartsRestoreJob::tr("The stored copy holds no such file or folder:\r\n%1").arg(shownPath(t.part));
        t.target = joinPath(base, toOriginal ? t.part : path::fileName(t.part));
        return QString();
    }

    // Inside the item's folder every folder on the way is a real one or is
    // missing (then made); at the target itself stands nothing, or an entry
    // the part may replace.
    QString checkWay(const PartTarget& t) const
    {
        const auto inTheWay = [](const QString& where) {
            return PartsRestoreJob::tr(
                       "Something that is not a folder stands in the way, so nothing was "
                       "restored:\r\n%1")
                .arg(shownPath(where));
        };
        if (toOriginal) {
            QString way = base;
            const QStringList names = t.part.split(kSep);
            for (qsizetype i = 0; i + 1 < names.size(); ++i) {
                way = joinPath(way, names.at(i));
                const EntryInfo here = fs.linkInfo(way);
                if (!here.exists())
                    break;
                if (!here.isFolder())
                    return inTheWay(way);
            }
        }
        const EntryInfo there = fs.linkInfo(t.target);
        const bool fits = !there.exists()
            || (t.kind == EntryKind::Folder ? there.isFolder() : there.isFile() || there.kind == EntryKind::Symlink);
        if (!fits)
            return PartsRestoreJob::tr(
                       "Something of another kind stands where this is restored, so nothing was "
                       "restored:\r\n%1")
                .arg(shownPath(t.target));
        return QString();
    }
};

// A link made under a temporary name beside its target, then renamed over
// it: the target is the old entry or the new link.
FsError replaceLink(FileSystem& fs, const QString& from, const QString& to)
{
    const QString folder = path::parentPath(to);
    for (int n = 1;; ++n) {
        const QString temp = joinPath(folder, QStringLiteral(".harbex-tmp-link-%1").arg(n));
        if (fs.linkInfo(temp).exists())
            continue;
        if (const FsError e = fs.copyLink(from, temp))
            return e;
        const FsError e = fs.rename(temp, to);
        if (e)
            fs.removeFile(temp);
        return e;
    }
}

// One restore of parts, step by step.
class PartsRun {
public:
    PartsRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel, const PartsRequest& request)
        : m_ctx(ctx),
          m_fs(*ctx.fs),
          m_progress(progress),
          m_cancel(cancel),
          m_request(request),
          m_storeLock(ctx, progress, cancel)
    {
    }

    PartsResult run()
    {
        if (const QString why = choosePlace(); !why.isEmpty())
            return refuse(why, 10);
        m_progress.show({PartsRestoreJob::tr("Restoring: "), shownPath(m_place), QString(), false});
        if (const std::optional<Status> stopped = lockAndPlan())
            return finish(*stopped);
        if (m_result.counts.replaced > 0) {
            // The question waits without the lock: a backup run may go on
            // meanwhile, so the plan is made again once it is held again.
            m_storeLock.release();
            MessageBoxRequest question =
                MessageBoxRequest::yesNo(PartsRestoreJob::questionText(m_place, m_result.counts));
            if (m_ctx.dialogs->message(question) != MsgAnswer::Yes)
                return finish(Status::Declined);
            if (const std::optional<Status> stopped = lockAndPlan())
                return finish(*stopped);
        }
        if (const std::optional<Status> stopped = keepPresentStates())
            return finish(*stopped);
        const bool written = writeParts();
        if (m_cancel.isRequested())
            return finish(Status::Cancelled);
        return finish(written ? Status::Restored : Status::Failed, true);
    }

private:
    // The folder the parts go to; the refusal's text when there is none.
    QString choosePlace()
    {
        const QString store = m_request.storeFolder;
        m_toOriginal = m_request.toFolder.isEmpty();
        if (!m_fs.info(m_request.copy.path).isFolder())
            return PartsRestoreJob::tr("Only parts of a folder copy can be restored this way:\r\n%1")
                .arg(shownPath(m_request.copy.path));
        if (m_toOriginal) {
            m_place = m_request.item.originalPath();
            if (m_place.isEmpty())
                return PartsRestoreJob::tr(
                    "The folder this item came from is not known or no longer there; choose "
                    "a folder to restore to.");
            const EntryInfo here = m_fs.info(m_place);
            if (here.exists() && !here.isFolder())
                return PartsRestoreJob::tr(
                           "Something that is not a folder stands in the way, so nothing was "
                           "restored:\r\n%1")
                    .arg(shownPath(m_place));
        } else {
            m_place = path::withoutTrailingSeparator(m_request.toFolder);
            if (!m_place.startsWith(kSep) || !m_fs.info(m_place).isFolder())
                return PartsRestoreJob::tr("The folder to restore to does not exist:\r\n%1").arg(shownPath(m_place));
        }
        // Nothing is restored into the store, nor over a folder that holds it.
        if (touchesStore(m_fs, m_place, store))
            return PartsRestoreJob::tr("This path cannot be copied to the chosen folder:\r\n%1")
                .arg(shownPath(m_place));
        return QString();
    }

    // Takes the store's lock and plans the parts under it; the status to end
    // with when that does not go through.
    std::optional<Status> lockAndPlan()
    {
        const auto shown = [this](const Failure& f) { showFailure(*m_ctx.dialogs, f); };
        switch (m_storeLock.take(m_request.storeFolder, ErrorSite::RestoreParts, 20, shown)) {
        case DestinationLock::Status::Held:
            break;
        case DestinationLock::Status::Cancelled:
            return Status::Cancelled;
        case DestinationLock::Status::Failed:
            return Status::Failed;
        }
        // A run that went first may have renumbered the copies: the name
        // listed may now belong to another generation.
        if (m_request.copy.changedSince(m_fs.linkInfo(m_request.copy.path))) {
            noteRefusal(PartsRestoreJob::tr("The stored copy changed since the lists were made, so nothing was "
                                            "restored; look at the lists again:\r\n%1")
                            .arg(shownPath(m_request.copy.path)),
                        30);
            return Status::Refused;
        }
        const Planner planner{m_fs, m_request, m_place, m_toOriginal};
        if (const QString why = planner.plan(m_result.targets); !why.isEmpty()) {
            noteRefusal(why, 40);
            return Status::Refused;
        }
        m_result.counts = RestoreCounts{};
        for (const PartTarget& t : std::as_const(m_result.targets)) {
            m_result.counts.replaced += t.counts.replaced;
            m_result.counts.added += t.counts.added;
            m_result.counts.replacedPaths += t.counts.replacedPaths;
        }
        return std::nullopt;
    }

    // Keeps the present state of every part that the restore replaces as a
    // safety copy, unless a listed copy holds it as it is. Nothing is
    // replaced without it.
    std::optional<Status> keepPresentStates()
    {
        for (const PartTarget& t : std::as_const(m_result.targets)) {
            if (t.counts.replaced == 0 || isStoredAlready(t))
                continue;
            if (m_cancel.isRequested())
                return Status::Cancelled;
            const BackupRun::ItemOutcome made = keepSafetyCopy(t.target);
            if (made == BackupRun::ItemOutcome::Cancelled)
                return Status::Cancelled;
            if (made != BackupRun::ItemOutcome::Copied) {
                const QString text = PartsRestoreJob::tr(
                                         "The present state could not be kept as a safety copy, so nothing was "
                                         "restored:\r\n%1")
                                         .arg(shownPath(t.target));
                m_progress.appendLine(text);
                showMessage(*m_ctx.dialogs, text);
                return Status::Failed;
            }
        }
        return std::nullopt;
    }

    bool isStoredAlready(const PartTarget& t) const
    {
        for (const StoredCopy& listed : m_request.listedCopies) {
            const Outcome<QString> stored = pathInCopy(m_fs, listed.path, t.part);
            if (!stored.failure && holdsPresentState(m_fs, stored.value, t.target, m_cancel))
                return true;
        }
        return false;
    }

    // A safety copy of what is at the target, in the series a backup of it
    // would have. A partial one is kept (it may be all there is) but counts
    // as failed.
    BackupRun::ItemOutcome keepSafetyCopy(const QString& target)
    {
        const QString store = m_request.storeFolder;
        const Outcome<int> slot = store::slotFor(m_fs, target, store);
        showFailure(*m_ctx.dialogs, slot.failure);
        if (slot.value < 0)
            return BackupRun::ItemOutcome::Refused;
        const int number = nextSafetyNumber(m_fs, store, path::fileName(target), slot.value);
        const Outcome<QString> safetyPath = store::copyPath(target, number, slot.value, store);
        showFailure(*m_ctx.dialogs, safetyPath.failure);
        if (safetyPath.value.isEmpty())
            return BackupRun::ItemOutcome::Failed;
        BackupRun safety(m_ctx, m_progress, m_cancel);
        safety.setDestination(store);
        safety.setHeldLock(store);
        // A folder is kept with its whole tree.
        const bool folder = m_fs.info(target).isFolder();
        const BackupRun::ItemOutcome made = safety.backUpItem(target, slot.value, folder, folder, safetyPath.value);
        if (made == BackupRun::ItemOutcome::Copied)
            m_result.safetyCopies.append(safetyPath.value);
        if (made == BackupRun::ItemOutcome::Copied && safety.result().status != RunStatus::Ok)
            return BackupRun::ItemOutcome::Failed;
        return made;
    }

    bool writeParts()
    {
        const FailureSink onFailure = [this](const Failure& f) { showFailure(*m_ctx.dialogs, f); };
        TreeCopy copier(m_fs, m_progress, &m_cancel, onFailure);
        bool written = true;
        for (const PartTarget& t : std::as_const(m_result.targets)) {
            if (m_cancel.isRequested())
                return false;
            m_progress.show({PartsRestoreJob::tr("Restoring: "), shownPath(t.target), QString(), true});
            if (!makeWay(t)) {
                written = false;
                continue;
            }
            if (t.kind == EntryKind::Symlink) {
                if (const FsError e = replaceLink(m_fs, t.source, t.target)) {
                    onFailure(Failure::at(ErrorSite::RestoreParts, 60, e));
                    written = false;
                }
            } else if (!copier.extractTo(t.source, t.target, true)) {
                written = false;
            }
        }
        settleMadeFolders();
        return written;
    }

    // Makes the folders missing on the way to a part inside the item's
    // folder (and that folder itself), each noted with its stored
    // counterpart.
    bool makeWay(const PartTarget& t)
    {
        if (!m_toOriginal)
            return true;
        QString way = m_place;
        QString stored = m_request.copy.path;
        const QStringList names = t.part.split(kSep);
        for (qsizetype i = -1; i + 1 < names.size(); ++i) {
            if (i >= 0) {
                way = joinPath(way, names.at(i));
                stored = joinPath(stored, names.at(i));
            }
            if (m_fs.linkInfo(way).isFolder() || (i < 0 && m_fs.info(way).isFolder()))
                continue;
            if (const FsError e = m_fs.makeFolder(way)) {
                showFailure(*m_ctx.dialogs, Failure::at(ErrorSite::RestoreParts, 50, e));
                return false;
            }
            m_madeFolders.append({way, stored});
        }
        return true;
    }

    // The folders made on the way get their stored permissions and times
    // once everything is written into them, deepest first.
    void settleMadeFolders()
    {
        for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) {
            const EntryInfo stored = m_fs.linkInfo(it->second);
            if (!stored.isFolder())
                continue;
            m_fs.setPermissions(it->first, stored.mode);
            m_fs.setModified(it->first, stored.mtimeSec, stored.mtimeNsec);
        }
    }

    void noteRefusal(const QString& text, int line)
    {
        m_result.refusal = text;
        m_progress.appendLine(text);
        showFailure(*m_ctx.dialogs, Failure::at(ErrorSite::RestoreParts, line, FsError::make(EINVAL, text)));
    }

    PartsResult refuse(const QString& text, int line)
    {
        noteRefusal(text, line);
        m_result.status = Status::Refused;
        return m_result;
    }

    // The end of the job: the lock goes, then the report closes, after its
    // pause when something was written.
    PartsResult finish(Status status, bool pause = false)
    {
        m_result.status = status;
        m_storeLock.release();
        if (status == Status::Failed)
            m_progress.finishWithFailures(pause, PartsRestoreJob::tr("Not everything was restored."));
        else
            m_progress.finish(pause);
        return m_result;
    }

    Context& m_ctx;
    FileSystem& m_fs;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
    const PartsRequest& m_request;
    DestinationLock m_storeLock;
    PartsResult m_result;
    QString m_place;
    bool m_toOriginal = true;
    QList<std::pair<QString, QString>> m_madeFolders; // made on the way, and their stored counterparts
};

} // namespace

PartsRestoreJob::PartsRestoreJob(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

QString PartsRestoreJob::questionText(const QString& place, const RestoreCounts& counts)
{
    return tr("Restore the chosen files and folders of this copy to this folder?\r\n%1\r\nFiles replaced: "
              "%2\r\nFiles added: %3\r\nWhat is replaced is kept in the store as a safety copy first, unless a "
              "stored copy holds it already.")
        .arg(shownPath(place), QString::number(counts.replaced), QString::number(counts.added));
}

PartsResult PartsRestoreJob::run(const PartsRequest& request)
{
    return PartsRun(m_ctx, m_progress, m_cancel, request).run();
}

} // namespace harbex::restore
