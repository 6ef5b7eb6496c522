#pragma once

#include <QString>

namespace harbex {

// The places that report a failure in the common error box. The box names
// the place as "in procedure P of K M", with the procedure and module names
// users and support know from earlier versions; those names live only in the
// table behind siteName(), never in the code's own identifiers.
enum class ErrorSite {
    None,
    // The program's entry and the list file.
    ProgramStart,
    ListLoad,
    ListSave,
    CopyPath,
    AutostartSwitch,
    // Settings, recent lists and file dialogs.
    SettingRead,
    SettingWrite,
    RecentList,
    FileDialogKind,
    // Path and file helpers.
    TreeSize,
    DisplaySize,
    ItemDate,
    FixedDriveTest,
    FreeSpace,
    TempFolder,
    CleanFolder,
    CleanTemp,
    // The store and the engine.
    CommentRead,
    FolderDate,
    CopyFile,
    CopyFolder,
    ExtractCopy,
    BackupRun,
    BackupItem,
    ShiftGenerations,
    ListDestination,
    // The system services.
    AutostartEntry,
    Schedule,
    RunRecords,
    // Verifying a store.
    Verify,
    // The restore browser.
    RestoreList,
    ListCopies,
    RestoreCopy,
    RestoreToChosen,
    DeleteCopy,
    DeleteAllCopies,
    // Looking into stored copies, comparing them and restoring parts of them.
    CopyFolderList,
    CompareTrees,
    SearchStore,
    RestoreParts,
    // The document commands and the list editing of the main window.
    ListNew,
    AddFilesBelow,
};

struct SiteName {
    QString procedure;
    QString kind; // "Module", "Form" or "Class Module"
    QString module;
};

SiteName siteName(ErrorSite site);

} // namespace harbex
