/*
 * Builds the request that a file dialog is opened with, one per kind of choice, and carries the
 * last used folder from one dialog to the next through the settings. fileDialogRequest fills in a
 * fresh request, startInLastFolder may then replace its start folder, and after the dialog
 * noteLastFolder stores where the user ended up. withListSuffix completes the name of a chosen
 * list.
 */
#include "core/settings/FileDialogKinds.h"

#include "core/runtime/Context.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathNames.h"

#include <QCoreApplication>
#include <QDir>

namespace harbex {

namespace {

const QString kListFilter = QStringLiteral("مهمة نسخ احتياطي(As *.hxl) (*.hxl *.HXL *.Hxl)");
const QString kFolderChoice = QStringLiteral("ChooseFolder....Don't modify this line");

} // namespace

Outcome<FileDialogRequest> fileDialogRequest(int kind, const QString& fallbackFolder)
{
    // Start folder and kind are set before the switch, so a refused kind returns them too; callers
    // must check the failure before using the value.
    Outcome<FileDialogRequest> out;
    FileDialogRequest& dialog = out.value;
    dialog.startFolder = QDir::currentPath();
    dialog.kind = kind;
    switch (kind) {
    case kAddFiles:
        dialog.mode = FileDialogRequest::Mode::OpenFiles;
        dialog.nameFilters = {QStringLiteral("  (*)")};
        dialog.title = QCoreApplication::translate("FileDialog", "إضافة");
        return out;
    case kOpenList:
    case kNewList:
        dialog.mode = kind == kOpenList ? FileDialogRequest::Mode::OpenFile : FileDialogRequest::Mode::SaveFile;
        dialog.confirmOverwrite = kind == kNewList;
        // A name typed without ".hxl" still names a list that Open shows.
        if (kind == kNewList)
            dialog.defaultSuffix = QStringLiteral("hxl");
        dialog.nameFilters = {kListFilter};
        // The current path can be empty when the working folder no longer exists; only the two
        // list dialogs use the fallback then.
        if (dialog.startFolder.isEmpty())
            dialog.startFolder = fallbackFolder;
        return out;
    case kAddFolder:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {QStringLiteral("مجلد (*.folder)")};
        dialog.fileName = kFolderChoice;
        dialog.title = QCoreApplication::translate("FileDialog", "إضافة مجلد: ")
            + QCoreApplication::translate("FileDialog", "(افتح المجلد المطلوب اضافته ثم اختر حفظ)");
        return out;
    case kAddRule:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {QStringLiteral("قاعدة (*.folder)")};
        dialog.fileName = kFolderChoice;
        dialog.title = QCoreApplication::translate("FileDialog", "اختر مجلداً: ")
            + QCoreApplication::translate("FileDialog", "(إضافة جميع الملفات الموجودة في المجلد المفتوح)");
        return out;
    default:
        out.failure =
            Failure::at(ErrorSite::FileDialogKind, 10,
                        FsError::make(1000, QCoreApplication::translate("FileDialog", "Invalid file dialog kind")));
        return out;
    }
}

// Call this after fileDialogRequest, whose start folder it overwrites. With nothing stored, no
// file system, or a stored folder that is gone, the request stays unchanged.
void startInLastFolder(Context& ctx, FileDialogRequest& request)
{
    const QString last = settingText(ctx, setting::kLastDialogFolder);
    if (!last.isEmpty() && ctx.fs && ctx.fs->info(last).isFolder())
        request.startFolder = last;
}

void noteLastFolder(Context& ctx, const FileDialogResult& result)
{
    // A cancelled dialog leaves the stored folder as it was.
    if (!result.accepted)
        return;
    QString folder = result.folder;
    // Without a folder in the result, the first chosen path supplies it: /home/a/x.txt gives
    // /home/a.
    if (folder.isEmpty() && !result.paths.isEmpty())
        folder = path::parentPath(result.paths.front());
    if (!folder.isEmpty())
        saveSetting(ctx, setting::kLastDialogFolder.name(), folder);
}

QString withListSuffix(const QString& path)
{
    if (path.isEmpty() || isListFileName(path))
        return path;
    // Dropping the pattern's leading character leaves the suffix, so "photos" becomes
    // "photos.hxl".
    return path + kListFilePattern.mid(1).toString();
}

} // namespace harbex
