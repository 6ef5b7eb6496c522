#include "core/engine/BackupRun.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/engine/Destination.h"
#include "core/engine/TreeCopy.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/store/CommentFile.h"
#include "core/store/ItemDate.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/EventPump.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ProcessInfo.h"
#include "core/util/TreeScan.h"

#include <cerrno>

namespace harbex {

namespace {

const QString kTempPrefix = QStringLiteral(".harbex-new-");
constexpr qint64 kSpaceReserve = qint64(50) << 20;
constexpr int kMaxCopies = store::kFirstSafetyCopy - 1; // numbers above are safety copies

// The name a copy is built under: it holds no copy marks, begins with a dot
// and carries this process's id, so a later run can tell a leftover of a run
// that ended from the copy of a run still working.
QString temporaryCopyName(const FileSystem& fs, const QString& destination)
{
    for (int n = 1;; ++n) {
        const QString name = kTempPrefix + QString::number(currentProcessId()) + QLatin1Char('-') + QString::number(n);
        const QString path = joinPath(destination, name);
        if (!fs.linkInfo(path).exists() && !fs.linkInfo(path + QStringLiteral(".hxc")).exists())
            return path;
    }
}

qint64 bytesToCopy(const TreeScan& tree, bool subFolders)
{
    qint64 total = 0;
    for (const TreeNode& node : tree.nodes) {
        if (node.info.kind == EntryKind::File && (subFolders || node.depth <= 1))
            total += node.info.size;
    }
    return total;
}

// The date of the item as a walk that was made already gives it.
Outcome<QDateTime> itemDateOf(const FileSystem& fs, EventPump* events, const QString& path, const EntryInfo& item,
                              const TreeScan& tree)
{
    if (store::holdsCopyMarks(path) || !item.isFolder())
        return store::itemDate(fs, path, events);
    if (store::treeFailure(tree))
        return {dateZero(), {}}; // the copy shows what could not be read
    return store::treeDate(fs, tree, events);
}

// A new copy under its temporary name, with its comment beside it.
struct NewCopy {
    FileSystem& fs;
    QString path;
    QString comment;

    void drop()
    {
        path::removeTree(fs, path);
        path::removeTree(fs, comment);
    }
};

} // namespace

void removeLeftoverCopies(FileSystem& fs, const QString& destination)
{
    const FsResult<QList<DirEntry>> entries = fs.list(destination);
    for (const DirEntry& e : entries.value) {
        if (!e.name.startsWith(kTempPrefix))
            continue;
        // .harbex-new-<pid>-<n>, perhaps followed by .hxc
        const QString rest = e.name.mid(kTempPrefix.size());
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid == currentProcessId() || processIsRunning(pid))
            continue;
        path::removeTree(fs, joinPath(destination, e.name));
    }
}

BackupRun::BackupRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

void BackupRun::showFailure(const Failure& failure)
{
    harbex::showFailure(*m_ctx.dialogs, failure);
}

bool BackupRun::destinationThere()
{
    if (checkDestination(m_ctx, m_destination))
        return true;
    m_destinationMissing = true;
    noteFailure(RunStatus::Unusable);
    return false;
}

Failure BackupRun::shiftGenerations(const QString& item, int slot)
{
    // More copies than numbers below the safety copies would renumber into
    // them; no count keeps fewer than one copy.
    const int copies = qBound(1, m_copies, kMaxCopies);
    FileSystem& fs = *m_ctx.fs;
    auto copy = [&](int n) { return store::copyPath(item, n, slot, m_destination).value; };
    auto fail = [](const FsError& e, int line) { return Failure::at(ErrorSite::ShiftGenerations, line, e); };
    if (const FsError e = path::removeTree(fs, copy(copies)))
        return fail(e, 10);
    for (int n = copies; n >= 1; --n) {
        const QString older = copy(n);
        if (!fs.linkInfo(older).exists())
            continue;
        const QString newer = copy(n + 1);
        if (const FsError e = path::removeTree(fs, newer))
            return fail(e, 20);
        if (const FsError e = fs.rename(older, newer))
            return fail(e, 30);
    }
    return {};
}

// Reports why an item is not backed up: a line saying so, then the item with
// a pause.
BackupRun::ItemOutcome BackupRun::refuseItem(const QString& why, const QString& path, ItemOutcome outcome)
{
    m_progress.appendLine(why);
    m_progress.appendLine(path);
    m_progress.pause(kReadingPauseSeconds);
    noteFailure(RunStatus::ItemFailed);
    return outcome;
}

BackupRun::ItemOutcome BackupRun::backUpItem(const QString& pathIn, int slot, bool isFolder, bool subFolders,
                                             const QString& presetCopy)
{
    FileSystem& fs = *m_ctx.fs;
    m_ctx.events->yield();

    QString itemPath = pathIn;
    if (itemPath.endsWith(QLatin1String("/*")))
        itemPath.chop(2); // a rule is backed up as its folder
    if (!destinationThere())
        return ItemOutcome::Failed;

    const EntryInfo item = fs.info(itemPath);
    if (!item.exists())
        return refuseItem(tr("تأكد من توفر المجلد التالي"), itemPath, ItemOutcome::Missing);
    const QString canonicalItem = fs.canonicalPath(itemPath);
    const QString canonicalStore = fs.canonicalPath(m_destination);
    if (path::isSameOrInside(itemPath, m_destination) || path::isSameOrInside(m_destination, itemPath)
        || path::isSameOrInside(canonicalItem, canonicalStore) || path::isSameOrInside(canonicalStore, canonicalItem))
        return refuseItem(tr("لا يمكن نسخ المسار التالي إلى المجلد المحدد"), itemPath, ItemOutcome::Refused);
    if (slot < 0)
        return refuseItem(tr("All 100 location slots of this name belong to other folders; "
                             "rename the item to back it up:"),
                          itemPath, ItemOutcome::Refused);

    const bool preset = !presetCopy.isEmpty();
    QString copyPath = presetCopy;
    if (!preset) {
        const Outcome<QString> named = store::copyPath(itemPath, 1, slot, m_destination);
        showFailure(named.failure);
        copyPath = named.value;
    }
    if (copyPath.isEmpty()) {
        noteFailure(RunStatus::ItemFailed);
        return ItemOutcome::Failed;
    }
    if (pathToBytes(path::fileName(store::commentPathOf(copyPath))).size() > fs.maxNameLength(m_destination))
        return refuseItem(tr("The name of the copy is too long for the destination's file system:"), itemPath,
                          ItemOutcome::Failed);

    // One walk of the item serves its date, the space it needs and the copy.
    // A folder is dated by its whole tree, a rule's too.
    const TreeScan tree = scanTree(fs, itemPath, isFolder, m_ctx.events);
    const Outcome<QDateTime> itemDate = itemDateOf(fs, m_ctx.events, itemPath, item, tree);
    showFailure(itemDate.failure);
    if (!preset) {
        const Outcome<QDateTime> copyDate = store::itemDate(fs, copyPath, m_ctx.events);
        showFailure(copyDate.failure);
        showFailure(path::freeSpace(fs, m_destination, kSpaceReserve + bytesToCopy(tree, subFolders)).failure);
        if (copyDate.value == itemDate.value) {
            m_progress.appendLine(tr("No change since last backup for the path:"));
            m_progress.appendLine(itemPath);
            return ItemOutcome::Unchanged;
        }
    }

    m_progress.appendLine(tr("Backing: ") + itemPath);

    // Build the new copy under its temporary name.
    const QString temp = temporaryCopyName(fs, m_destination);
    NewCopy made{fs, temp, store::commentPathOf(temp)};
    TreeCopy copier(fs, m_progress, m_ctx.events, &m_cancel, [this](const Failure& f) { showFailure(f); });
    TreeCopy::Result copy;
    if (isFolder) {
        copy = copier.copyTree(temp, tree, subFolders);
    } else if (const Failure f = copier.copyFile(temp, itemPath)) {
        showFailure(f);
        copy.failedFiles.append(itemPath);
    } else {
        copy.filesCopied = 1;
    }
    const bool nothingMade = !fs.linkInfo(temp).exists();
    if (copy.cancelled || nothingMade || (!isFolder && !copy.failedFiles.isEmpty())) {
        made.drop();
        if (copy.cancelled)
            return ItemOutcome::Cancelled;
        noteFailure(RunStatus::ItemFailed);
        return ItemOutcome::Failed;
    }

    // A copy that lacks some files is kept, but its comment records a date
    // that no item has, so the next run copies the item again. The comment is
    // written and everything flushed before the store changes.
    const bool complete = copy.complete();
    FsError failure = store::writeComment(
        fs, temp, store::commentLine(complete ? itemDate.value : dateMissing(), path::parentPath(itemPath)));
    if (!failure)
        failure = fs.syncVolume(m_destination);

    // The new copy is whole on disk: now the store may change.
    if (!failure && preset) {
        failure = path::removeTree(fs, copyPath);
    } else if (!failure) {
        if (const Failure shifted = shiftGenerations(itemPath, slot); shifted && fs.linkInfo(copyPath).exists()) {
            // Copy 1 could not make room: the new copy is dropped and the
            // copies stay where they are.
            showFailure(shifted);
            made.drop();
            noteFailure(RunStatus::ItemFailed);
            return ItemOutcome::Failed;
        } else {
            showFailure(shifted);
        }
    }
    if (!failure)
        failure = fs.rename(made.comment, store::commentPathOf(copyPath));
    if (!failure)
        failure = fs.rename(temp, copyPath);
    if (failure) {
        showFailure(Failure::at(ErrorSite::BackupItem, 50, failure));
        made.drop();
        noteFailure(RunStatus::ItemFailed);
        return ItemOutcome::Failed;
    }

    if (!complete) {
        m_progress.appendLine(tr("\tSome files could not be copied; the next run copies the item again."));
        noteFailure(RunStatus::ItemFailed);
    }
    if (!m_cancel.isRequested())
        m_progress.appendLine(tr("\tDone."));
    return ItemOutcome::Copied;
}

RunResult BackupRun::run(const BackupJob& job)
{
    m_cancel.clear();
    m_destination = job.destination;
    m_copies = job.copies;
    FileSystem& fs = *m_ctx.fs;
    if (!fs.info(job.listPath).exists()) {
        if (const FsError e = fs.writeFile(job.listPath, QByteArray(), false)) {
            showFailure(Failure::at(ErrorSite::BackupRun, 10, e));
            noteFailure(RunStatus::Unusable);
            return result();
        }
    }
    const FsResult<QStringList> lines = readListLines(fs, job.listPath);
    if (!lines.ok()) {
        showFailure(Failure::at(ErrorSite::BackupRun, 20, lines.error));
        noteFailure(RunStatus::Unusable);
        return result();
    }
    removeLeftoverCopies(fs, m_destination);
    QString cleaned = m_destination;
    for (const QString& text : lines.value) {
        m_ctx.events->yield();
        if (m_cancel.isRequested()) {
            if (m_ctx.lock)
                m_ctx.lock->setBusy(false);
            return result();
        }
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination:
            if (line.value) {
                m_destination = *line.value;
                if (!destinationThere())
                    return result();
                if (m_destination != cleaned) {
                    removeLeftoverCopies(fs, m_destination);
                    cleaned = m_destination;
                }
            }
            break;
        case ListLine::Kind::Copies: {
            qint16 copies = qint16(m_copies);
            applyCopiesLine(line, copies);
            m_copies = copies;
            break;
        }
        case ListLine::Kind::Item: {
            const QChar last = text.back();
            const bool folder = last == kSep || last == QLatin1Char('*');
            const bool subFolders = last == kSep;
            const Outcome<int> slot = store::slotFor(fs, m_ctx.events, text, m_destination);
            showFailure(slot.failure);
            // A stop asked for during the slot search is kept.
            if (!m_cancel.isRequested())
                backUpItem(text, slot.value, folder, subFolders);
            if (m_destinationMissing)
                return result();
            break;
        }
        case ListLine::Kind::Empty:
            break;
        }
        if (m_cancel.isRequested())
            return result();
    }
    m_progress.finish(true);
    return result();
}

RunResult backUpOnePath(Context& ctx, ProgressReport& progress, CancelRequest& cancel, const QString& path,
                        const QString& destination, int copies)
{
    BackupRun run(ctx, progress, cancel);
    cancel.clear();
    run.setDestination(destination);
    run.setCopies(copies);
    if (!checkDestination(ctx, destination))
        return {RunStatus::Unusable, true};
    removeLeftoverCopies(*ctx.fs, destination);
    const EntryInfo info = ctx.fs->info(path);
    const bool rule = path.endsWith(QLatin1String("/*"));
    const bool folder = rule || info.isFolder();
    const Outcome<int> slot = store::slotFor(*ctx.fs, ctx.events, path, destination);
    showFailure(*ctx.dialogs, slot.failure);
    if (cancel.isRequested())
        return run.result();
    run.backUpItem(path, slot.value, folder, folder && !rule);
    progress.finish(true);
    return run.result();
}

RunResult backupNow(Context& ctx, BackupList& list, ProgressReport& progress, CancelRequest& cancel,
                    const std::function<void()>& afterRun)
{
    if (list.entries.count() == 0) {
        showMessage(*ctx.dialogs, BackupRun::tr("لا يوجد تحديد في قائمة النسخ"));
        return {};
    }
    if (ctx.lock)
        ctx.lock->setBusy(true);
    showFailure(*ctx.dialogs, ListFile::save(ctx, list));
    const RunResult result = BackupRun(ctx, progress, cancel).run({list.path, list.destination, list.copies});
    if (afterRun)
        afterRun();
    if (ctx.lock)
        ctx.lock->setBusy(false);
    progress.finish(true);
    return result;
}

} // namespace harbex
