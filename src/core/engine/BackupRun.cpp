// The backup run: a list file item by item, each item copied afresh as copy 1
// when it changed, the older copies renumbered, the oldest dropped.
//
// A new copy is built under a temporary name in the destination and flushed
// to disk before anything of the store changes. Only then are the older
// copies renumbered, the comment put in place and the new copy renamed to
// copy 1, last. A crash at any point leaves the old store or the new one; a
// cancelled or failed copy is removed and every older copy keeps its number.

#include "core/engine/BackupRun.h"

#include "core/document/BackupListModel.h"
#include "core/document/ListFile.h"
#include "core/engine/CPackage.h"
#include "core/store/StoreLayout.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"
#include "core/util/ProcessInfo.h"
#include "core/util/TreeScan.h"

#include <cerrno>

namespace harbex {

namespace {

const QString kModuleName = QStringLiteral("CPackage");
const QString kTempPrefix = QStringLiteral(".harbex-new-");
constexpr qint64 kSpaceReserve = qint64(50) << 20;
constexpr int kMaxCopies = kFirstSafetyCopy - 1; // numbers above are safety copies

// The path without trailing separators (the root stays "/").
QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(kSep))
        path.chop(1);
    return path;
}

// Whether inner is outer itself or lies below it, component by component.
bool isSameOrInside(const QString& inner, const QString& outer)
{
    const QString a = withoutTrailingSeparator(inner);
    const QString b = withoutTrailingSeparator(outer);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b || b == QLatin1String("/"))
        return true;
    return a.size() > b.size() && a.startsWith(b) && a.at(b.size()) == kSep;
}

void showRunError(Context& ctx, const FsError& e, int line, const char* procedure)
{
    showErrorBox(ctx, ErrorInfo::fromFs(e, line, QString::fromLatin1(procedure), ErrorInfo::kClass, kModuleName));
}

// The name a copy is built under: it holds no package marks, begins with a
// dot and carries this process's id, so a later run can tell a leftover of a
// run that ended from the copy of a run still working.
QString temporaryCopyName(Context& ctx)
{
    for (int n = 1;; ++n) {
        const QString name = kTempPrefix + QString::number(currentProcessId()) + QLatin1Char('-')
            + QString::number(n);
        const QString path = joinPath(ctx.app->sBackupTo, name);
        if (!ctx.fs->linkInfo(path).exists() && !ctx.fs->linkInfo(path + QStringLiteral(".hxc")).exists())
            return path;
    }
}

qint64 bytesToCopy(const TreeScan& tree, bool bSubFolder)
{
    qint64 total = 0;
    for (const TreeNode& node : tree.nodes) {
        if (node.info.kind == EntryKind::File && (bSubFolder || node.depth <= 1))
            total += node.info.size;
    }
    return total;
}

} // namespace

void removeLeftoverCopies(Context& ctx)
{
    const QString destination = ctx.app->sBackupTo;
    const FsResult<QList<DirEntry>> entries = ctx.fs->list(destination);
    for (const DirEntry& e : entries.value) {
        if (!e.name.startsWith(kTempPrefix))
            continue;
        // .harbex-new-<pid>-<n>, perhaps followed by .hxc
        const QString rest = e.name.mid(kTempPrefix.size());
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid == currentProcessId() || processIsRunning(pid))
            continue;
        removeTree(*ctx.fs, joinPath(destination, e.name));
    }
}

void CPackage::Abort()
{
    m_ctx.app->bCancel = true;
}

FsError CPackage::RenamePackages(const QString& sPath, int iSP)
{
    // More copies than numbers below the safety copies would renumber into
    // them; no count keeps fewer than one copy.
    const int copies = qBound(1, int(m_ctx.app->iCopies), kMaxCopies);
    const QString destination = m_ctx.app->sBackupTo;
    auto package = [&](int n) { return CFilePackageName(m_ctx, sPath, n, iSP, destination); };
    auto fail = [&](const FsError& e, int line) {
        showRunError(m_ctx, e, line, "RenamePackages");
        return e;
    };
    if (const FsError e = removeTree(*m_ctx.fs, package(copies)))
        return fail(e, 10);
    for (int n = copies; n >= 1; --n) {
        const QString older = package(n);
        if (!m_ctx.fs->linkInfo(older).exists())
            continue;
        const QString newer = package(n + 1);
        if (const FsError e = removeTree(*m_ctx.fs, newer))
            return fail(e, 20);
        if (const FsError e = m_ctx.fs->rename(older, newer))
            return fail(e, 30);
    }
    return {};
}

namespace {

// Reports why an item is not backed up: a line saying so, then the item with
// a pause.
CPackage::Outcome refuseItem(Context& ctx, const QString& why, const QString& sPath, CPackage::Outcome outcome)
{
    ctx.busy->Report(why, false);
    ctx.busy->Report(sPath, true);
    ctx.app->noteFailure(RunStatus::ItemFailed);
    return outcome;
}

// The date of the item as a walk that was made already gives it.
QDateTime itemDateOf(Context& ctx, const QString& sPath, const EntryInfo& item, const TreeScan& tree)
{
    if (holdsPackageMarks(sPath) || !item.isFolder())
        return PathDate(ctx, sPath);
    if (treeFailure(tree))
        return dateZero(); // the copy shows what could not be read
    return treeDate(ctx, tree);
}

// A new copy under its temporary name, with its comment beside it.
struct NewCopy {
    Context& ctx;
    QString path;
    QString comment;

    void drop()
    {
        removeTree(*ctx.fs, path);
        removeTree(*ctx.fs, comment);
    }
};

} // namespace

CPackage::Outcome CPackage::BackupPath(const QString& sPathIn, int iSP, bool bPathIsFolder, bool bSubFolder,
                                       const QString& sPackageIn)
{
    AppValues& app = *m_ctx.app;
    BusyReport& busy = *m_ctx.busy;
    m_ctx.events->yield();

    QString sPath = sPathIn;
    if (sPath.endsWith(QLatin1String("/*")))
        sPath.chop(2); // a rule is backed up as its folder
    ErrorOnBackupFolderNotExists();

    const EntryInfo item = m_ctx.fs->info(sPath);
    if (!item.exists())
        return refuseItem(m_ctx, QStringLiteral("تأكد من توفر المجلد التالي"), sPath, Outcome::Missing);
    const QString canonicalItem = m_ctx.fs->canonicalPath(sPath);
    const QString canonicalStore = m_ctx.fs->canonicalPath(app.sBackupTo);
    if (isSameOrInside(sPath, app.sBackupTo) || isSameOrInside(app.sBackupTo, sPath)
        || isSameOrInside(canonicalItem, canonicalStore) || isSameOrInside(canonicalStore, canonicalItem))
        return refuseItem(m_ctx, QStringLiteral("لا يمكن نسخ المسار التالي إلى المجلد المحدد"), sPath,
                          Outcome::Refused);
    if (iSP < 0)
        return refuseItem(m_ctx,
                          QStringLiteral("All 100 location slots of this name belong to other folders; "
                                         "rename the item to back it up:"),
                          sPath, Outcome::Refused);

    const bool preset = !sPackageIn.isEmpty();
    const QString sPackage = preset ? sPackageIn : CFilePackageName(m_ctx, sPath, 1, iSP, app.sBackupTo);
    if (sPackage.isEmpty()) {
        app.noteFailure(RunStatus::ItemFailed);
        return Outcome::Failed;
    }
    if (pathToBytes(CFileName(PackageCommentFile(sPackage))).size() > m_ctx.fs->maxNameLength(app.sBackupTo))
        return refuseItem(m_ctx, QStringLiteral("The name of the copy is too long for the destination's file system:"),
                          sPath, Outcome::Failed);

    // One walk of the item serves its date, the space it needs and the copy.
    // A folder is dated by its whole tree, a rule's too.
    const TreeScan tree = scanTree(*m_ctx.fs, sPath, bPathIsFolder, m_ctx.events);
    const QDateTime itemDate = itemDateOf(m_ctx, sPath, item, tree);
    if (!preset) {
        const QDateTime packageDate = PathDate(m_ctx, sPackage);
        FolderFreeSpace(m_ctx, app.sBackupTo, kSpaceReserve + bytesToCopy(tree, bSubFolder));
        if (packageDate == itemDate) {
            busy.Report(QStringLiteral("No change since last backup for the path:"), false);
            busy.Report(sPath, false);
            return Outcome::Unchanged;
        }
    }

    busy.Report(QStringLiteral("Backing: ") + sPath, false);

    // Build the new copy under its temporary name.
    const QString temp = temporaryCopyName(m_ctx);
    NewCopy made{m_ctx, temp, PackageCommentFile(temp)};
    CopyOutcome copy;
    if (bPathIsFolder) {
        copy = copyTree(temp, tree, bSubFolder);
    } else if (BackupFile(temp, sPath).ok()) {
        copy.filesCopied = 1;
    } else {
        copy.failedFiles.append(sPath);
    }
    const bool nothingMade = !m_ctx.fs->linkInfo(temp).exists();
    if (copy.cancelled || nothingMade || (!bPathIsFolder && !copy.failedFiles.isEmpty())) {
        made.drop();
        if (copy.cancelled)
            return Outcome::Cancelled;
        app.noteFailure(RunStatus::ItemFailed);
        return Outcome::Failed;
    }

    // A copy that lacks some files is kept, but its comment records a date
    // that no item has, so the next run copies the item again. The comment is
    // written and everything flushed before the store changes.
    const bool complete = copy.complete();
    FsError failure = PackageComment(temp, commentLine(complete ? itemDate : dateMissing(), CFileLocation(sPath)));
    if (!failure)
        failure = m_ctx.fs->syncVolume(app.sBackupTo);

    // The new copy is whole on disk: now the store may change.
    if (!failure && preset) {
        failure = removeTree(*m_ctx.fs, sPackage);
    } else if (!failure && RenamePackages(sPath, iSP) && m_ctx.fs->linkInfo(sPackage).exists()) {
        // Copy 1 could not make room (RenamePackages showed why): the new copy
        // is dropped and the copies stay where they are.
        made.drop();
        app.noteFailure(RunStatus::ItemFailed);
        return Outcome::Failed;
    }
    if (!failure)
        failure = m_ctx.fs->rename(made.comment, PackageCommentFile(sPackage));
    if (!failure)
        failure = m_ctx.fs->rename(temp, sPackage);
    if (failure) {
        showRunError(m_ctx, failure, 50, "BackupPath");
        made.drop();
        app.noteFailure(RunStatus::ItemFailed);
        return Outcome::Failed;
    }

    if (!complete) {
        busy.Report(QStringLiteral("\tSome files could not be copied; the next run copies the item again."), false);
        app.noteFailure(RunStatus::ItemFailed);
    }
    if (!app.bCancel)
        busy.Report(QStringLiteral("\tDone."), false);
    return Outcome::Copied;
}

void CPackage::BackupAll()
{
    AppValues& app = *m_ctx.app;
    app.bCancel = false;
    if (!m_ctx.fs->info(app.sListFile).exists()) {
        if (const FsError e = m_ctx.fs->writeFile(app.sListFile, QByteArray(), false)) {
            showRunError(m_ctx, e, 10, "BackupAll");
            app.noteFailure(RunStatus::Unusable);
            return;
        }
    }
    const FsResult<QStringList> lines = readListLines(*m_ctx.fs, app.sListFile);
    if (!lines.ok()) {
        showRunError(m_ctx, lines.error, 20, "BackupAll");
        app.noteFailure(RunStatus::Unusable);
        return;
    }
    removeLeftoverCopies(m_ctx);
    QString cleaned = app.sBackupTo;
    for (const QString& text : lines.value) {
        m_ctx.events->yield();
        if (app.bCancel) {
            m_ctx.lock->Ready(true);
            return;
        }
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination:
            if (line.value) {
                app.sBackupTo = *line.value;
                ErrorOnBackupFolderNotExists();
                if (app.sBackupTo != cleaned) {
                    removeLeftoverCopies(m_ctx);
                    cleaned = app.sBackupTo;
                }
            }
            break;
        case ListLine::Kind::Copies:
            applyCopiesLine(line, app.iCopies);
            break;
        case ListLine::Kind::Item: {
            const QChar last = text.back();
            const bool folder = last == kSep || last == QLatin1Char('*');
            const bool subFolders = last == kSep;
            const int slot = LocationID(m_ctx, text);
            // A stop asked for during the slot search is kept.
            if (!app.bCancel)
                BackupPath(text, slot, folder, subFolders, QString());
            break;
        }
        case ListLine::Kind::Empty:
            break;
        }
        if (app.bCancel)
            return;
    }
    m_ctx.busy->BusyHide(true);
}

CPackage::Outcome backupOnePath(Context& ctx, const QString& sPath)
{
    CPackage engine(ctx);
    ctx.app->bCancel = false;
    engine.ErrorOnBackupFolderNotExists();
    removeLeftoverCopies(ctx);
    const EntryInfo info = ctx.fs->info(sPath);
    const bool rule = sPath.endsWith(QLatin1String("/*"));
    const bool folder = rule || info.isFolder();
    const int slot = LocationID(ctx, sPath);
    if (ctx.app->bCancel)
        return CPackage::Outcome::Cancelled;
    const CPackage::Outcome outcome = engine.BackupPath(sPath, slot, folder, folder && !rule, QString());
    ctx.busy->BusyHide(true);
    return outcome;
}

void mnuBackupClick(Context& ctx, BackupListModel& list, const std::function<void()>& refreshRestoreLists)
{
    if (list.count() == 0) {
        showMessage(ctx, QStringLiteral("لا يوجد تحديد في قائمة النسخ"));
        return;
    }
    ctx.lock->Ready(false);
    FileSave(ctx, list);
    CPackage(ctx).BackupAll();
    if (refreshRestoreLists)
        refreshRestoreLists();
    ctx.lock->Ready(true);
    ctx.busy->BusyHide(true);
}

} // namespace harbex
