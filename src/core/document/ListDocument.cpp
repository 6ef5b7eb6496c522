#include "core/document/ListDocument.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/FileDialogKinds.h"
#include "core/settings/RecentFiles.h"
#include "core/util/FileSystem.h"
#include "core/util/PathNames.h"

namespace harbex {

namespace {

// The file the dialog of a kind chose, or "" when it was cancelled.
QString chosenListFile(Context& ctx, int kind, DocumentOutcome& out)
{
    Outcome<FileDialogRequest> request = fileDialogRequest(kind, ctx.folders.documentsDir);
    if (request.failure) {
        out.failures.append(request.failure);
        return {};
    }
    startInLastFolder(ctx, request.value);
    const FileDialogResult chosen = ctx.dialogs->fileDialog(request.value);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return {};
    noteLastFolder(ctx, chosen);
    if (kind != kNewList)
        return chosen.paths.front();
    // A name typed without ".hxl" gets it; the dialog asked before replacing
    // the name it was given, so a list that stands under the new name is
    // replaced only when the user says so.
    const QString path = withListSuffix(chosen.paths.front());
    if (path != chosen.paths.front() && ctx.fs->info(path).exists()) {
        const MessageBoxRequest question = MessageBoxRequest::yesNo(
            ListDocument::tr("%1 already exists. Do you want to replace it?").arg(path), MsgAnswer::No);
        if (ctx.dialogs->message(question) != MsgAnswer::Yes)
            return {};
    }
    return path;
}

// Loads the list file at path into the list. A missing file is created
// empty; one that cannot be created or read leaves the list, its file
// included, as it was, so that the next save never writes the old entries
// into another list's file.
bool loadListFile(Context& ctx, BackupList& list, const QString& path, DocumentOutcome& out)
{
    LoadedList loaded = ListFile::load(ctx, path, list.destination, list.copies);
    out.failures += loaded.failures;
    if (!loaded.read)
        return false;
    ListFile::adopt(list, std::move(loaded));
    out.opened = true;
    return true;
}

} // namespace

bool isDefaultList(const AppFolders& folders, const QString& listPath)
{
    return listPath == folders.defaultList();
}

QString listCaption(const AppFolders& folders, const QString& listPath)
{
    if (isDefaultList(folders, listPath))
        return productName() + QLatin1Char(' ');
    return productName() + ListDocument::tr("- مهمة نسخ يدوي ") + QLatin1Char('[') + path::fileName(listPath)
        + QLatin1Char(']');
}

DocumentOutcome newList(Context& ctx, BackupList& list)
{
    DocumentOutcome out;
    const QString path = chosenListFile(ctx, kNewList, out);
    if (path.isEmpty())
        return out;
    // The empty list, with the destination and copies count carried over.
    const QByteArray bytes = listFileBytes(list.destination, list.copies, {});
    if (const FsError e = ctx.fs->writeFile(path, bytes, true)) {
        out.failures.append(Failure::at(ErrorSite::ListNew, 40, e));
        return out;
    }
    if (!loadListFile(ctx, list, path, out))
        return out;
    list.changed = true;
    pushRecentFile(ctx, 1, path, list.path);
    return out;
}

DocumentOutcome saveListAs(Context& ctx, BackupList& list)
{
    DocumentOutcome out;
    const QString path = chosenListFile(ctx, kNewList, out);
    if (path.isEmpty()) {
        if (const Failure f = ListFile::save(ctx, list))
            out.failures.append(f);
        return out;
    }
    const QString previous = list.path;
    list.path = path;
    list.changed = true;
    if (const Failure f = ListFile::save(ctx, list)) {
        list.path = previous;
        out.failures.append(f);
        return out;
    }
    out.renamed = true;
    pushRecentFile(ctx, 1, path, list.path);
    return out;
}

DocumentOutcome openList(Context& ctx, BackupList& list, const QString& path)
{
    DocumentOutcome out;
    const QString chosen = path.isEmpty() ? chosenListFile(ctx, kOpenList, out) : path;
    if (chosen.isEmpty())
        return out;
    if (!loadListFile(ctx, list, chosen, out))
        return out;
    pushRecentFile(ctx, 1, chosen, list.path);
    return out;
}

DocumentOutcome openRecentList(Context& ctx, BackupList& list, int index)
{
    if (index != 0) {
        const QString path = recentFile(ctx, index);
        if (path.isEmpty())
            return {};
        return openList(ctx, list, path);
    }
    DocumentOutcome out;
    loadListFile(ctx, list, ctx.folders.defaultList(), out);
    return out;
}

} // namespace harbex
