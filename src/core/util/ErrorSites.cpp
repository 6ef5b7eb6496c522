/*
 * Translates an ErrorSite into the three texts that the error box shows for it. siteName() is a
 * single switch over the enumeration, and the small helper before it builds the result from a
 * procedure, a kind and a module. BackupItem, for instance, comes out as "BackupPath", "Class
 * Module" and "CPackage". The texts are for display and need not resemble the enumerators.
 */
#include "core/util/ErrorSites.h"

namespace harbex {

namespace {

// The kind goes with the module: in the table below a module has the same kind in every row, so a
// new row for a known module should take over its kind.
const QString kModule = QStringLiteral("Module");
const QString kForm = QStringLiteral("Form");
const QString kClass = QStringLiteral("Class Module");

// Procedure and module are read as Latin-1, so a name with characters outside that set would come
// out wrong.
SiteName site(const char* procedure, const QString& kind, const char* module)
{
    return SiteName{QString::fromLatin1(procedure), kind, QString::fromLatin1(module)};
}

} // namespace

SiteName siteName(ErrorSite s)
{
    // There is no default label, so a compiler that checks switches over enumerations can point
    // out an enumerator without a row.
    switch (s) {
    case ErrorSite::None:
        // No place to name: all three texts are empty.
        return {};
    case ErrorSite::ProgramStart:
        return site("Main", kModule, "MHarbex");
    case ErrorSite::ListLoad:
        return site("GetList", kModule, "MHarbex");
    case ErrorSite::ListSave:
        return site("FileSave", kModule, "MHarbex");
    case ErrorSite::CopyPath:
        return site("CFilePackageName", kModule, "MHarbex");
    case ErrorSite::AutostartSwitch:
        return site("ApplicationSartup", kModule, "MHarbex");
    case ErrorSite::SettingRead:
        return site("GetSetting", kModule, "MRecentFiles");
    case ErrorSite::SettingWrite:
        return site("SaveSetting", kModule, "MRecentFiles");
    case ErrorSite::RecentList:
        return site("RecentFile", kModule, "MRecentFiles");
    case ErrorSite::FileDialogKind:
        return site("Filter", kModule, "MRecentFiles");
    case ErrorSite::TreeSize:
        return site("PathSize", kModule, "MFileDosShell");
    case ErrorSite::DisplaySize:
        return site("CPathSize", kModule, "MFileDosShell");
    case ErrorSite::ItemDate:
        return site("PathDate", kModule, "MFileDosShell");
    case ErrorSite::FixedDriveTest:
        return site("FolderOnFixedDrive", kModule, "MFileDosShell");
    case ErrorSite::FreeSpace:
        return site("FolderFreeSpace", kModule, "MFileDosShell");
    case ErrorSite::TempFolder:
        return site("TempPath", kModule, "MFileDosShell");
    case ErrorSite::CleanFolder:
        return site("DelInFolder", kModule, "MFileDosShell");
    case ErrorSite::CleanTemp:
        return site("DellTemp", kModule, "MFileDosShell");
    case ErrorSite::CommentRead:
        return site("PackageComment", kClass, "CPackage");
    case ErrorSite::FolderDate:
        return site("FolderDate", kClass, "CPackage");
    case ErrorSite::CopyFile:
        return site("BackupFile", kClass, "CPackage");
    case ErrorSite::CopyFolder:
        return site("BackupFolder", kClass, "CPackage");
    case ErrorSite::ExtractCopy:
        return site("Extract", kClass, "CPackage");
    case ErrorSite::BackupRun:
        return site("BackupAll", kClass, "CPackage");
    case ErrorSite::BackupItem:
        return site("BackupPath", kClass, "CPackage");
    case ErrorSite::ShiftGenerations:
        return site("RenamePackages", kClass, "CPackage");
    case ErrorSite::ListDestination:
        return site("GetBackupTo", kClass, "CPackage");
    // This shares its procedure name with AutostartSwitch. Only kind and module tell the two apart
    // in the box, so they must stay different.
    case ErrorSite::AutostartEntry:
        return site("ApplicationSartup", kClass, "CCommonAPI");
    case ErrorSite::Schedule:
        return site("SetSchedule", kModule, "MSchedule");
    case ErrorSite::RunRecords:
        return site("RecordRun", kModule, "MSchedule");
    case ErrorSite::Verify:
        return site("VerifyList", kClass, "CVerify");
    case ErrorSite::RestoreList:
        return site("ListRestoreFiles", kForm, "frmMain");
    case ErrorSite::ListCopies:
        return site("ListCopyes", kForm, "frmMain");
    case ErrorSite::RestoreCopy:
        return site("DoRestore", kForm, "frmMain");
    case ErrorSite::RestoreToChosen:
        return site("mnuRestoreToClick", kForm, "frmMain");
    case ErrorSite::DeleteCopy:
        return site("DoDelCopy", kForm, "frmMain");
    case ErrorSite::DeleteAllCopies:
        return site("DoDelFile", kForm, "frmMain");
    case ErrorSite::CopyFolderList:
        return site("ListCopyFolder", kForm, "frmMain");
    case ErrorSite::CompareTrees:
        return site("CompareCopies", kForm, "frmMain");
    case ErrorSite::SearchStore:
        return site("SearchCopies", kForm, "frmMain");
    case ErrorSite::RestoreParts:
        return site("RestoreParts", kForm, "frmMain");
    // Although listed with the main window's commands in the enumeration, this one is named after
    // a module, not the form.
    case ErrorSite::ListNew:
        return site("FileNew", kModule, "MHarbex");
    case ErrorSite::AddFilesBelow:
        return site("AddAllFilesInFolder", kForm, "frmMain");
    }
    // Reached only by a value without a row, which gets empty texts just as None does.
    return {};
}

} // namespace harbex
