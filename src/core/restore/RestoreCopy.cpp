#include "core/restore/RestoreCopy.h"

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
#include "core/util/EventPump.h"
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

// Writing a stored copy out under a name of the user's choosing: the same
// steps as the extraction under the item's own name, to another name. Each
// file and link is written beside its target and renamed over it.
struct NamedExtraction {
    FileSystem& fs;
    EventPump* events;
    const CancelRequest& cancel;
    const FailureSink& onFailure;
    ErrorSite site;
    bool failed = false;
    bool cancelled = false;

    void fail(const FsError& e, int line)
    {
        failed = true;
        if (onFailure)
            onFailure(Failure::at(site, line, e));
    }

    void yield() const
    {
        if (events)
            events->yield();
    }

    // Between the chunks of a large file: a stop asked for there leaves the
    // file as it was.
    bool nextChunk() const
    {
        yield();
        return !cancel.isRequested();
    }

    // Notes a failed copy of one file; a stop between its chunks is no failure.
    void copyFailed(const FsError& e, int line)
    {
        if (e.code == ECANCELED && cancel.isRequested())
            cancelled = true;
        else
            fail(e, line);
    }

    // A link made under a temporary name beside its target, then renamed
    // over it: the target is the old entry or the new link.
    FsError replaceLink(const QString& from, const QString& to)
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

    void run(const QString& copy, const QString& target)
    {
        if (!fs.info(copy).isFolder()) {
            if (const FsError e =
                    fs.copyFile(copy, target, FileSystem::Replace::Atomically, [this] { return nextChunk(); }))
                copyFailed(e, 80);
            return;
        }
        const TreeScan tree = scanTree(fs, copy, true, events);
        for (const TreeFailure& f : tree.failures)
            fail(f.error, 90);
        QSet<QString> failedFolders;
        auto insideFailed = [&](const QString& rel) {
            for (qsizetype s = rel.lastIndexOf(kSep); s > 0; s = rel.lastIndexOf(kSep, s - 1)) {
                if (failedFolders.contains(rel.left(s)))
                    return true;
            }
            return false;
        };
        QList<const TreeNode*> folders;
        for (const TreeNode& node : tree.nodes) {
            if (insideFailed(node.relPath))
                continue;
            const QString to = node.depth == 0 ? target : joinPath(target, node.relPath);
            switch (node.info.kind) {
            case EntryKind::Folder: {
                FsError e = fs.makeFolder(to);
                // An existing folder is filled; inside the target only a real
                // one, never a link in a folder's place (it could lead into
                // the store).
                if (e.code == EEXIST && (node.depth == 0 ? fs.info(to) : fs.linkInfo(to)).isFolder())
                    e = {};
                if (e) {
                    fail(e, 100);
                    if (node.depth == 0)
                        return;
                    failedFolders.insert(node.relPath);
                } else {
                    folders.append(&node);
                }
                break;
            }
            case EntryKind::File:
                if (cancel.isRequested()) {
                    cancelled = true;
                    return;
                }
                if (const FsError e =
                        fs.copyFile(node.path, to, FileSystem::Replace::Atomically, [this] { return nextChunk(); }))
                    copyFailed(e, 110);
                if (cancelled)
                    return;
                yield();
                break;
            case EntryKind::Symlink:
                if (const FsError e = replaceLink(node.path, to))
                    fail(e, 120);
                break;
            case EntryKind::Special:
            case EntryKind::Missing:
                break; // never stored
            }
        }
        // Folders get their own attributes, permissions and times once their
        // contents are written, deepest first.
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            const TreeNode& node = **it;
            fs.copyAttributes(node.path, node.depth == 0 ? target : joinPath(target, node.relPath), node.info);
        }
    }
};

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

RestoreResult RestoreJob::run(const RestoreRequest& request)
{
    const CancelRequest::Running running(m_cancel);
    m_cancel.clear();
    FileSystem& fs = *m_ctx.fs;
    UserDialogs& dialogs = *m_ctx.dialogs;
    RestoreResult result;
    auto lock = [this](bool busy) {
        if (m_ctx.lock)
            m_ctx.lock->setBusy(busy);
    };
    auto refuse = [&](ErrorSite site, int line, int code, const QString& text) {
        showFailure(dialogs, Failure::at(site, line, FsError::make(code, text)));
        result.status = Status::Refused;
        return result;
    };

    if (!request.copy || request.copy->path.isEmpty() || !request.item) {
        showMessage(dialogs, noCopySelectedText());
        return result;
    }
    const StoredItem& item = *request.item;
    const StoredCopy& copy = *request.copy;
    QString location = item.location.isEmpty() ? store::kUnknownFolder : item.location;
    const QString itemName = store::itemNameOf(path::fileName(copy.path));
    // A stored name that would leave its folder is never written.
    if (!isUsableName(itemName))
        return refuse(ErrorSite::RestoreCopy, 40, EINVAL, tr("The copy has no usable name: ") + copy.path);

    ErrorSite site = ErrorSite::RestoreCopy;
    QString target;
    if (location != store::kUnknownFolder && !request.chooseLocation) {
        target = joinPath(location, itemName);
    } else {
        Outcome<FileDialogRequest> dialog = fileDialogRequest(kAddFiles, m_ctx.folders.documentsDir);
        if (dialog.failure) {
            showFailure(dialogs, dialog.failure);
            result.status = Status::Failed;
            return result;
        }
        dialog.value.mode = FileDialogRequest::Mode::SaveFile;
        dialog.value.confirmOverwrite = true;
        dialog.value.fileName = itemName;
        dialog.value.startFolder = location == store::kUnknownFolder ? m_ctx.folders.documentsDir : location;
        lock(false);
        const FileDialogResult chosen = dialogs.fileDialog(dialog.value);
        if (!chosen.accepted || chosen.paths.isEmpty()) {
            result.status = Status::Declined;
            return result;
        }
        target = path::withoutTrailingSeparator(chosen.paths.first());
        location = path::parentPath(target);
        site = ErrorSite::RestoreToChosen;
    }
    result.target = target;
    if (!isUsableName(path::fileName(target)) || location.isEmpty())
        return refuse(site, 50, EINVAL, tr("The copy cannot be restored under this name: ") + target);
    // Nothing is restored into the store, nor over a folder that holds it.
    const QString store = request.storeFolder;
    const QString realStore = fs.canonicalPath(store);
    const QString realLocation = fs.canonicalPath(location);
    const QString realTarget = joinPath(realLocation, path::fileName(target));
    const bool nearStore = path::isSameOrInside(target, store) || path::isSameOrInside(store, target)
        || (!realStore.isEmpty() && !realLocation.isEmpty()
            && (path::isSameOrInside(realTarget, realStore) || path::isSameOrInside(realStore, realTarget)));
    if (nearStore)
        return refuse(site, 60, EINVAL,
                      tr("لا يمكن نسخ المسار التالي إلى المجلد المحدد") + QStringLiteral("\r\n") + target);

    lock(true);
    m_progress.show({tr("Restoring: "), target, QString(), false});
    // The store's lock, held only while the restore reads and writes the
    // store (never while a question waits for the user).
    DestinationLock storeLock(m_ctx, m_progress, m_cancel);
    // The end of the job: the lock goes, then the report closes, after its
    // pause when a copy was written.
    auto finish = [&](Status status, bool pause = false) {
        result.status = status;
        storeLock.release();
        lock(false);
        m_progress.finish(pause);
        return result;
    };

    const bool targetThere = fs.linkInfo(target).exists();
    if (targetThere) {
        MessageBoxRequest question = MessageBoxRequest::yesNo(
            tr("هل تريد بالتأكيد حذف الملف التالي واستبداله بالنسخة الاحتياطية:") + QStringLiteral("\r\n") + target);
        question.rightToLeft = true;
        if (dialogs.message(question) != MsgAnswer::Yes)
            return finish(Status::Declined);
    }

    // From here on the store is read and written: not while a backup run, a
    // deletion or another restore works on it. Waiting for one of them is
    // reported and can be cancelled.
    switch (storeLock.take(store, site, 70, [&dialogs](const Failure& f) { showFailure(dialogs, f); })) {
    case DestinationLock::Status::Held:
        break;
    case DestinationLock::Status::Cancelled:
        return finish(Status::Cancelled);
    case DestinationLock::Status::Failed:
        return finish(Status::Failed);
    }
    // A run that went first may have renumbered the copies: the name listed
    // may now belong to another generation, which is never restored in the
    // listed one's place.
    if (copy.changedSince(fs.linkInfo(copy.path))) {
        const QString text =
            tr("The stored copy changed since the lists were made, so nothing was restored; look at the lists "
               "again:")
            + QStringLiteral("\r\n") + copy.path;
        m_progress.appendLine(text);
        showMessage(dialogs, text);
        return finish(Status::Refused);
    }

    if (targetThere) {
        // Is the present state one of the listed copies already? A date that
        // could not be read proves nothing: the safety copy is made then.
        const EntryInfo presentInfo = fs.info(target);
        const Outcome<QDateTime> presentDate = store::itemDate(fs, target, m_ctx.events);
        bool stored = false;
        int highest = 0;
        for (const StoredCopy& listed : request.listedCopies) {
            highest = qMax(highest, copyNumberOfKey(listed.key));
            if (stored || presentDate.failure)
                continue;
            const Outcome<QDateTime> listedDate = store::itemDate(fs, listed.path, m_ctx.events);
            stored = !listedDate.failure && listedDate.value == presentDate.value;
        }
        if (!stored) {
            // The safety copy joins the item's own series when the target is
            // where the item came from; any other place has a series of its
            // own, as a backup of it would.
            int slot = item.slot;
            if (slot < 0 || target != item.originalPath()) {
                const Outcome<int> found = store::slotFor(fs, m_ctx.events, target, store);
                showFailure(dialogs, found.failure);
                slot = found.value;
                highest = 0;
            }
            BackupRun safety(m_ctx, m_progress, m_cancel);
            safety.setDestination(store);
            safety.setHeldLock(store);
            BackupRun::ItemOutcome made = BackupRun::ItemOutcome::Refused;
            if (slot >= 0) {
                const int number = qMax(store::kFirstSafetyCopy,
                                        qMax(highest, highestCopyOnDisk(fs, store, path::fileName(target), slot)) + 1);
                const Outcome<QString> safetyPath = store::copyPath(target, number, slot, store);
                showFailure(dialogs, safetyPath.failure);
                if (!safetyPath.value.isEmpty()) {
                    // A folder is kept with its whole tree.
                    const bool folder = !presentInfo.isFile();
                    made = safety.backUpItem(target, slot, folder, folder, safetyPath.value);
                    result.safetyCopy = safetyPath.value;
                }
            }
            if (made == BackupRun::ItemOutcome::Cancelled) {
                result.safetyCopy.clear();
                return finish(Status::Cancelled);
            }
            if (made != BackupRun::ItemOutcome::Copied || safety.result().status != RunStatus::Ok) {
                // Without a whole safety copy the present state is not
                // replaced. A partial one is kept: it may be all there is.
                if (made != BackupRun::ItemOutcome::Copied)
                    result.safetyCopy.clear();
                const QString text =
                    tr("The present state could not be kept as a safety copy, so nothing was restored:")
                    + QStringLiteral("\r\n") + target;
                m_progress.appendLine(text);
                showMessage(dialogs, text);
                return finish(Status::Failed);
            }
        }
    }

    const FailureSink onFailure = [&dialogs](const Failure& f) { showFailure(dialogs, f); };
    bool written = false;
    if (path::fileName(target) == itemName) {
        TreeCopy copier(fs, m_progress, m_ctx.events, &m_cancel, onFailure);
        written = copier.extractCopy(copy.path, location, false);
    } else {
        m_progress.show({tr("Restoring: "), copy.path, QString(), true});
        NamedExtraction extraction{fs, m_ctx.events, m_cancel, onFailure, site};
        extraction.run(copy.path, target);
        written = !extraction.failed;
    }
    if (m_cancel.isRequested())
        return finish(Status::Cancelled);
    // What could not be written was shown; the rest is written.
    return finish(written ? Status::Restored : Status::Failed, true);
}

} // namespace harbex::restore
