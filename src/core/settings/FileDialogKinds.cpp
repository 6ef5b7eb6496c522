/*
 * Builds a fresh dialog request for a kind of choice and returns it together with a possible
 * failure. Nothing is shown here and no context is needed: the caller passes the fallback folder
 * and handles the failure. Titles go through the translation context "FileDialog", while the name
 * filters are fixed text.
 */
#include "core/settings/FileDialogKinds.h"

#include <QCoreApplication>
#include <QDir>

namespace harbex {

namespace {

const QString kListFilter = QStringLiteral("مهمة نسخ احتياطي(As *.hxl) (*.hxl *.HXL *.Hxl)");
const QString kFolderChoice = QStringLiteral("ChooseFolder....Don't modify this line");

} // namespace

Outcome<FileDialogRequest> fileDialogRequest(int kind, const QString& fallbackFolder)
{
    Outcome<FileDialogRequest> out;
    // Refers into the result, so each assignment below fills what is returned. Fields that a case
    // leaves out keep the defaults of a new request.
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
        // The two list kinds leave the title at its default; only a new list asks before
        // overwriting.
        dialog.mode = kind == kOpenList ? FileDialogRequest::Mode::OpenFile : FileDialogRequest::Mode::SaveFile;
        dialog.confirmOverwrite = kind == kNewList;
        dialog.nameFilters = {kListFilter};
        // The current folder has no path when it was deleted, for instance; only then does the
        // caller's folder count.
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
        // The value already holds the start folder and the refused kind at this point, so callers
        // must look at the failure before using the request.
        out.failure =
            Failure::at(ErrorSite::FileDialogKind, 10,
                        FsError::make(1000, QCoreApplication::translate("FileDialog", "Invalid file dialog kind")));
        return out;
    }
}

} // namespace harbex
