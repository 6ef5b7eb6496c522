#include "core/settings/FileDialogKinds.h"

#include "core/util/ShownText.h"

#include <QCoreApplication>
#include <QDir>

namespace harbex {

namespace {

// A file dialog's filter: the translated description and its patterns.
QString nameFilter(const char* description, const QString& patterns)
{
    return QCoreApplication::translate("FileDialog", description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

QString listFilter()
{
    return nameFilter(QT_TRANSLATE_NOOP("FileDialog", "Backup task"), QStringLiteral("*.hxl *.HXL *.Hxl"));
}

const QString kFolderChoice = QStringLiteral("ChooseFolder....Don't modify this line");

} // namespace

Outcome<FileDialogRequest> fileDialogRequest(int kind, const QString& fallbackFolder)
{
    Outcome<FileDialogRequest> out;
    FileDialogRequest& dialog = out.value;
    dialog.startFolder = QDir::currentPath();
    dialog.kind = kind;
    switch (kind) {
    case kAddFiles:
        dialog.mode = FileDialogRequest::Mode::OpenFiles;
        dialog.nameFilters = {QStringLiteral("  (*)")};
        dialog.title = QCoreApplication::translate("FileDialog", "Add");
        return out;
    case kOpenList:
    case kNewList:
        dialog.mode = kind == kOpenList ? FileDialogRequest::Mode::OpenFile : FileDialogRequest::Mode::SaveFile;
        dialog.confirmOverwrite = kind == kNewList;
        dialog.nameFilters = {listFilter()};
        if (dialog.startFolder.isEmpty())
            dialog.startFolder = fallbackFolder;
        return out;
    case kAddFolder:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {nameFilter(QT_TRANSLATE_NOOP("FileDialog", "Folder"), QStringLiteral("*.folder"))};
        dialog.fileName = kFolderChoice;
        dialog.title =
            QCoreApplication::translate("FileDialog", "Add folder: (open the folder to add, then choose Save)");
        return out;
    case kAddRule:
        dialog.mode = FileDialogRequest::Mode::ChooseFolder;
        dialog.nameFilters = {nameFilter(QT_TRANSLATE_NOOP("FileDialog", "Rule"), QStringLiteral("*.folder"))};
        dialog.fileName = kFolderChoice;
        dialog.title =
            QCoreApplication::translate("FileDialog", "Choose a folder: (adds all the files in the opened folder)");
        return out;
    default:
        out.failure =
            Failure::at(ErrorSite::FileDialogKind, 10,
                        FsError::make(1000, QCoreApplication::translate("FileDialog", "Invalid file dialog kind")));
        return out;
    }
}

} // namespace harbex
