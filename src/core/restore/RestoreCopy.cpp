#include "core/restore/RestoreCopy.h"

#include "core/restore/CopyComparison.h"

#include "core/engine/BackupRun.h"
#include "core/engine/DestinationLock.h"
#include "core/engine/TreeCopy.h"
#include "core/restore/StoredItems.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/FileDialogKinds.h"
#include "core/store/CommentFile.h"
#include "core/store/ItemDate.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"

#include <QSet>

#include <cerrno>

namespace harbex::restore {

namespace {

using Status = RestoreResult::Status;

// A name that stays inside the folder it is written to.
bool isUsableName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(kSep);
}

// The highest copy number of the series of a name in a slot, as the store
// holds it now (0 when it holds none).
int highestCopyOnDisk(const FileSystem& fs, const QString& storeFolder, const QString& name, int slot)
{
    const FsResult<QList<DirEntry>> entries = fs.list(storeFolder);
    const QString digits = store::slotText(slot);
    int highest = 0;
    for (const DirEntry& e : entries.value) {
        if (store::isCopyName(e.name) && store::slotOf(e.name) == digits && store::itemNameOf(e.name) == name)
            highest = qMax(highest, store::copyNumberOf(e.name));
    }
    return highest;
}

} // namespace

RestoreJob::RestoreJob(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

QString RestoreJob::noCopySelectedText()
{
    return tr("لا يوجد ملفات في قائمة الاستعادة");
}

// One restore as it goes through its steps.
struct RestoreJob::Run {
    const RestoreRequest& request;
    RestoreResult result;
    QString location; // the folder the target is written into
    QString target;
    ErrorSite site = ErrorSite::RestoreCopy;
    bool targetThere = false;
};

RestoreResult RestoreJob::run(const RestoreRequest& request)
{
    Run run{request, {}, {}, {}, ErrorSite::RestoreCopy, false};
    if (!chooseTarget(run) || !targetIsClear(run))
        return run.result;
    m_progress.show({tr("Restoring: "), run.target, QString(), false});
    // The store's lock, held only while the restore reads and writes the
    // store (never while a question waits for the user).
    DestinationLock storeLock(m_ctx, m_progress, m_cancel);
    // The end of the job: the lock goes, then the report closes, after its
    // pause when a copy was written.
    auto finish = [&](Status status, bool pause = false) {
        run.result.status = status;
        storeLock.release();
        m_progress.finish(pause);
        return run.result;
    };
    if (!confirmed(run))
        return finish(Status::Declined);
    if (const std::optional<Status> stopped = holdStore(run, storeLock))
        return finish(*stopped);
    if (run.targetThere) {
        if (const std::optional<Status> failed = keepSafetyCopy(run))
            return finish(*failed);
    }
    const bool written = extract(run);
    if (m_cancel.isRequested())
        return finish(Status::Cancelled);
    // What could not be written was shown; the rest is written.
    return finish(written ? Status::Restored : Status::Failed, true);
}

bool RestoreJob::chooseTarget(Run& run)
{
    const RestoreRequest& request = run.request;
    UserDialogs& dialogs = *m_ctx.dialogs;
    if (!request.copy || request.copy->path.isEmpty() || !request.item) {
        showMessage(dialogs, noCopySelectedText());
        return false;
    }
    const StoredItem& item = *request.item;
    run.location = item.location.isEmpty() ? store::kUnknownFolder : item.location;
    const QString itemName = store::itemNameOf(path::fileName(request.copy->path));
    // A stored name that would leave its folder is never written.
    if (!isUsableName(itemName))
        return refuse(run, 40, tr("The copy has no usable name: ") + request.copy->path);
    if (run.location != store::kUnknownFolder && !request.chooseLocation) {
        run.target = joinPath(run.location, itemName);
        return true;
    }
    Outcome<FileDialogRequest> dialog = fileDialogRequest(kAddFiles, m_ctx.folders.documentsDir);
    if (dialog.failure) {
        showFailure(dialogs, dialog.failure);
        run.result.status = Status::Failed;
        return false;
    }
    dialog.value.mode = FileDialogRequest::Mode::SaveFile;
    dialog.value.confirmOverwrite = true;
    dialog.value.fileName = itemName;
    dialog.value.startFolder = run.location == store::kUnknownFolder ? m_ctx.folders.documentsDir : run.location;
    const FileDialogResult chosen = dialogs.fileDialog(dialog.value);
    if (!chosen.accepted || chosen.paths.isEmpty()) {
        run.result.status = Status::Declined;
        return false;
    }
    run.target = path::withoutTrailingSeparator(chosen.paths.first());
    run.location = path::parentPath(run.target);
    run.site = ErrorSite::RestoreToChosen;
    return true;
}

bool RestoreJob::targetIsClear(Run& run)
{
    FileSystem& fs = *m_ctx.fs;
    run.result.target = run.target;
    if (!isUsableName(path::fileName(run.target)) || run.location.isEmpty())
        return refuse(run, 50, tr("The copy cannot be restored under this name: ") + run.target);
    // Nothing is restored into the store, nor over a folder that holds it.
    const QString& store = run.request.storeFolder;
    const QString realStore = fs.canonicalPath(store);
    const QString realLocation = fs.canonicalPath(run.location);
    const QString realTarget = joinPath(realLocation, path::fileName(run.target));
    const bool nearStore = path::isSameOrInside(run.target, store) || path::isSameOrInside(store, run.target)
        || (!realStore.isEmpty() && !realLocation.isEmpty()
            && (path::isSameOrInside(realTarget, realStore) || path::isSameOrInside(realStore, realTarget)));
    if (nearStore)
        return refuse(run, 60, tr("لا يمكن نسخ المسار التالي إلى المجلد المحدد") + QStringLiteral("\r\n") + run.target);
    return true;
}

bool RestoreJob::refuse(Run& run, int line, const QString& text)
{
    showFailure(*m_ctx.dialogs, Failure::at(run.site, line, FsError::make(EINVAL, text)));
    run.result.status = Status::Refused;
    return false;
}

bool RestoreJob::confirmed(Run& run)
{
    run.targetThere = m_ctx.fs->linkInfo(run.target).exists();
    if (!run.targetThere)
        return true;
    QString text =
        tr("هل تريد بالتأكيد حذف الملف التالي واستبداله بالنسخة الاحتياطية:") + QStringLiteral("\r\n") + run.target;
    // A folder over a folder: the question says what the restore does to the
    // files in it.
    if (m_ctx.fs->linkInfo(run.target).isFolder() && m_ctx.fs->linkInfo(run.request.copy->path).isFolder()) {
        const Outcome<RestoreCounts> counts = restoreCounts(*m_ctx.fs, run.request.copy->path, run.target);
        if (!counts.failure)
            text += QStringLiteral("\r\n")
                + tr("Files this restore replaces in the folder: %1; files it adds: %2.")
                      .arg(counts.value.replaced)
                      .arg(counts.value.added);
    }
    MessageBoxRequest question = MessageBoxRequest::yesNo(text);
    question.rightToLeft = true;
    return m_ctx.dialogs->message(question) == MsgAnswer::Yes;
}

std::optional<RestoreResult::Status> RestoreJob::holdStore(Run& run, DestinationLock& storeLock)
{
    UserDialogs& dialogs = *m_ctx.dialogs;
    // From here on the store is read and written: not while a backup run, a
    // deletion or another restore works on it. Waiting for one of them is
    // reported and can be cancelled.
    switch (storeLock.take(run.request.storeFolder, run.site, 70,
                           [&dialogs](const Failure& f) { showFailure(dialogs, f); })) {
    case DestinationLock::Status::Held:
        break;
    case DestinationLock::Status::Cancelled:
        return Status::Cancelled;
    case DestinationLock::Status::Failed:
        return Status::Failed;
    }
    // A run that went first may have renumbered the copies: the name listed
    // may now belong to another generation, which is never restored in the
    // listed one's place.
    const StoredCopy& copy = *run.request.copy;
    if (copy.changedSince(m_ctx.fs->linkInfo(copy.path))) {
        const QString text =
            tr("The stored copy changed since the lists were made, so nothing was restored; look at the lists "
               "again:")
            + QStringLiteral("\r\n") + copy.path;
        m_progress.appendLine(text);
        showMessage(dialogs, text);
        return Status::Refused;
    }
    return std::nullopt;
}

std::optional<RestoreResult::Status> RestoreJob::keepSafetyCopy(Run& run)
{
    FileSystem& fs = *m_ctx.fs;
    // Is the present state one of the listed copies already? A date that
    // could not be read proves nothing: the safety copy is made then.
    const EntryInfo presentInfo = fs.info(run.target);
    const Outcome<QDateTime> presentDate = store::itemDate(fs, run.target);
    int highest = 0;
    for (const StoredCopy& listed : run.request.listedCopies) {
        highest = qMax(highest, copyNumberOfKey(listed.key));
        if (presentDate.failure)
            continue;
        const Outcome<QDateTime> listedDate = store::itemDate(fs, listed.path);
        if (!listedDate.failure && listedDate.value == presentDate.value)
            return std::nullopt; // stored already
    }
    switch (makeSafetyCopy(run, highest, !presentInfo.isFile())) {
    case Safety::Whole:
        return std::nullopt;
    case Safety::Cancelled:
        run.result.safetyCopy.clear();
        return Status::Cancelled;
    case Safety::None:
        run.result.safetyCopy.clear();
        break;
    case Safety::Partial:
        break; // kept: it may be all there is
    }
    // Without a whole safety copy the present state is not replaced.
    const QString text = tr("The present state could not be kept as a safety copy, so nothing was restored:")
        + QStringLiteral("\r\n") + run.target;
    m_progress.appendLine(text);
    showMessage(*m_ctx.dialogs, text);
    return Status::Failed;
}

RestoreJob::Safety RestoreJob::makeSafetyCopy(Run& run, int highestListed, bool folder)
{
    FileSystem& fs = *m_ctx.fs;
    const QString& store = run.request.storeFolder;
    // The safety copy joins the item's own series when the target is where
    // the item came from; any other place has a series of its own, as a
    // backup of it would.
    int slot = run.request.item->slot;
    int highest = highestListed;
    if (slot < 0 || run.target != run.request.item->originalPath()) {
        const Outcome<int> found = store::slotFor(fs, run.target, store);
        showFailure(*m_ctx.dialogs, found.failure);
        slot = found.value;
        highest = 0;
    }
    if (slot < 0)
        return Safety::None;
    const int number = qMax(store::kFirstSafetyCopy,
                            qMax(highest, highestCopyOnDisk(fs, store, path::fileName(run.target), slot)) + 1);
    const Outcome<QString> safetyPath = store::copyPath(run.target, number, slot, store);
    showFailure(*m_ctx.dialogs, safetyPath.failure);
    if (safetyPath.value.isEmpty())
        return Safety::None;
    BackupRun safety(m_ctx, m_progress, m_cancel);
    safety.setDestination(store);
    safety.setHeldLock(store);
    // A folder is kept with its whole tree.
    const BackupRun::ItemOutcome made = safety.backUpItem(run.target, slot, folder, folder, safetyPath.value);
    run.result.safetyCopy = safetyPath.value;
    if (made == BackupRun::ItemOutcome::Cancelled)
        return Safety::Cancelled;
    if (made != BackupRun::ItemOutcome::Copied)
        return Safety::None;
    // A copy that lacks some files is no whole safety copy.
    return safety.result().status == RunStatus::Ok ? Safety::Whole : Safety::Partial;
}

bool RestoreJob::extract(Run& run)
{
    UserDialogs& dialogs = *m_ctx.dialogs;
    const FailureSink onFailure = [&dialogs](const Failure& f) { showFailure(dialogs, f); };
    TreeCopy copier(*m_ctx.fs, m_progress, &m_cancel, onFailure);
    return copier.extractTo(run.request.copy->path, run.target, false);
}

} // namespace harbex::restore
