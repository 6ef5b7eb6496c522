#pragma once

#include <QString>

namespace harbex::setting {

// Every key of the per-user settings, with its type and its value when the
// key is missing. Values are stored as text; truth values as "-1" and "0".

struct Text {
    const char* key;
    const char* fallback;
    QString name() const { return QString::fromLatin1(key); }
    QString fallbackText() const { return QString::fromUtf8(fallback); }
};

struct Number {
    const char* key;
    int fallback;
    QString name() const { return QString::fromLatin1(key); }
};

struct Truth {
    const char* key;
    bool fallback;
    QString name() const { return QString::fromLatin1(key); }
};

// The interface language: "-1" Arabic, "0" English; "N/A" (missing) means
// that no choice was made yet and the question is asked.
inline constexpr Text kLanguage{"Arabic", "N/A"};
// Generations kept per item until a list says otherwise.
inline constexpr Number kCopies{"Backages", 3};
// The default destination; missing or empty means home + "/Backup".
inline constexpr Text kDestination{"BackupTo", ""};
// The last state the logon start was switched to (the entry itself is the truth).
inline constexpr Truth kAutostart{"Startup", false};
// How many seconds the desktop session waits after logon before it starts
// the logon backup, so that it does not compete with the session's own start.
inline constexpr Number kAutostartDelay{"AutostartDelay", 30};
// Whether a new copy of a folder shares the files that did not change since
// the copy before (hard links) instead of copying them again.
inline constexpr Truth kShareUnchangedFiles{"ShareUnchangedFiles", true};
// Whether backups leave out cache folders: folders holding a valid
// CACHEDIR.TAG or a .nobackup entry.
inline constexpr Truth kExcludeCacheFolders{"ExcludeCacheFolders", true};

// The schedule of the default list the user chose last: "AtLogon", "Hourly",
// "Daily", "Weekly", or "Off"/missing for none. The logon entry and the
// timer units are the truth where they can be written; without a service
// manager (the user runs the crontab line instead) this is all there is.
inline constexpr Text kSchedule{"Schedule", ""};
// A run that the arrival of the destination starts goes ahead only when the
// last complete run ended at least this many hours before; 0 means the
// schedule's own period (an hour, a day, a week; a day at logon or without a
// timer).
inline constexpr Number kArrivalRunHours{"ArrivalRunHours", 0};
// Scheduled and logon runs read and write at idle I/O priority and nice 10.
inline constexpr Truth kGentleRuns{"GentleRuns", true};
// Scheduled and logon runs wait while the computer runs on battery.
inline constexpr Truth kWaitOnBattery{"WaitOnBattery", true};
// The desktop is told when the last complete backup of the default list is
// older than this many days, or its destination has been missing that long.
inline constexpr Number kStaleAfterDays{"StaleAfterDays", 7};

// The main window as the user left it: its geometry (Qt's own encoding, in
// base64), the view of the backup list (0 large icons, 1 small icons, 2 list,
// 3 details) and the widths of its detail columns in pixels, comma-separated.
inline constexpr Text kMainWindowGeometry{"MainWindowGeometry", ""};
inline constexpr Number kBackupListView{"BackupListView", 3};
inline constexpr Text kBackupListColumns{"BackupListColumns", ""};
// The folder the list and add dialogs were last left in: the next one starts
// there.
inline constexpr Text kLastDialogFolder{"LastDialogFolder", ""};

// The recent lists, "RecentFile1" (the newest) to "RecentFile4".
inline constexpr int kRecentFiles = 4;
inline constexpr int kRecentShown = 3; // shown in the File menu
inline QString recentFileKey(int position)
{
    return QStringLiteral("RecentFile") + QString::number(position);
}

// Truth values as the settings store them.
inline QString truthText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace harbex::setting
