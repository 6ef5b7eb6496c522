#pragma once

#include <QString>

namespace harbex {

// Exit status of a run: the job went through, some item or file failed, or
// the command line or the list could not be used.
enum class RunStatus : int { Ok = 0, ItemFailed = 1, Unusable = 2 };

// The application-wide values of one run. Exactly one instance exists per
// program (owned by the entry point, or by a test), reached through Context.
struct AppValues {
    bool bArabic = false;       // the Arabic window set is in use
    bool bUnattended = false;   // started with /B, /S, /R or /D
    QString sSwitch;            // the command-line switch
    QString sListFile;          // full path of the open backup list
    QString sListTempFile;      // scratch file of list saves
    QString sBackupTo;          // destination folder, no trailing separator
    qint16 iCopies = 3;         // generations kept per item
    bool bListChanged = false;  // the list differs from its file
    bool bCancel = false;       // the user asked to stop the running job
    bool bBusyMinimized = false; // the busy dialog is minimized to the tray
    bool bRestoreFromSet = false;
    bool bListingRestore = false;
    int iDirAttributes = 0;
    QString sLastFolder;        // fallback start folder of the list dialogs

    RunStatus status = RunStatus::Ok; // the worst outcome so far

    void noteFailure(RunStatus s)
    {
        if (int(s) > int(status))
            status = s;
    }
};

} // namespace harbex
