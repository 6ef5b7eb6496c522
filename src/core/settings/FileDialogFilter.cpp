/*
 * Fills a dialog request that the caller owns, according to the kind of choice. The start folder,
 * the kind and the overwrite question are set for every kind first; the cases then add the mode,
 * the name filters and the file name. An unknown kind is shown in the error box and answered with
 * false, and by then the common fields have already been changed.
 */
#include "core/settings/FileDialogFilter.h"

#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"

#include <QDir>

namespace harbex {

namespace {

const QString kListFilter = QStringLiteral("مهمة نسخ احتياطي(As *.hxl) (*.hxl *.HXL *.Hxl)");

} // namespace

bool Filter(Context& ctx, FileDialogRequest& dialog, int kind)
{
    dialog.startFolder = QDir::currentPath();
    dialog.kind = kind;
    // Reset first because the request may come from an earlier use; only naming a new list turns
    // it on.
    dialog.confirmOverwrite = false;
    switch (kind) {
    case kAddFiles:
        dialog.mode = FileDialogRequest::Mode::OpenFiles;
        dialog.nameFilters = {QStringLiteral("  (*)")};
        dialog.fileName.clear();
        dialog.title = QStringLiteral("إضافة");
        return true;
    case kOpenList:
    case kNewList:
        // Both list kinds share the filter and differ in mode and overwrite question. The title is
        // not touched, so the caller's title stays.
        dialog.mode = kind == kOpenList ? FileDialogRequest::Mode::OpenFile : FileDialogRequest::Mode::SaveFile;
        dialog.confirmOverwrite = kind == kNewList;
        dialog.nameFilters = {kListFilter};
        dialog.fileName.clear();
        // currentPath is empty when the current folder cannot be determined, for instance because
        // it was deleted; then the last used folder steps in.
        if (dialog.startFolder.isEmpty())
            dialog.startFolder = ctx.app->sLastFolder;
        return true;
    case kAddFolder:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {QStringLiteral("مجلد (*.folder)")};
        dialog.fileName = QStringLiteral("ChooseFolder....Don't modify this line");
        dialog.title = QStringLiteral("إضافة مجلد: ") + QStringLiteral("(افتح المجلد المطلوب اضافته ثم اختر حفظ)");
        return true;
    case kAddRule:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {QStringLiteral("قاعدة (*.folder)")};
        dialog.fileName = QStringLiteral("ChooseFolder....Don't modify this line");
        dialog.title = QStringLiteral("اختر مجلداً: ") + QStringLiteral("(إضافة جميع الملفات الموجودة في المجلد المفتوح)");
        return true;
    default:
        showErrorBox(ctx, ErrorInfo{1000, 10, QStringLiteral("Invalid file dialog kind"), QStringLiteral("Filter"),
                                    ErrorInfo::kModule, QStringLiteral("MRecentFiles")});
        return false;
    }
}

} // namespace harbex
