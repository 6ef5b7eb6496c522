#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace harbex {

struct AppFolders;

// How often the default list is backed up without being asked: at logon (the
// autostart entry), or by a timer of the user's service manager.
enum class Frequency { Off, AtLogon, Hourly, Daily, Weekly };

// The units of the user's service manager (systemd --user) that run the
// scheduled backups, as text, and the crontab line that stands in for them
// where there is no such manager.
//
//   harbex-backup.service           runs "harbex /S"
//   harbex-backup.timer             starts it hourly, daily or weekly;
//                                   Persistent=true, so a run missed while
//                                   the machine was off or asleep runs at the
//                                   next start
//   harbex-backup.path              starts harbex-backup-appeared.service when
//                                   the destination folder exists
//   harbex-backup-appeared.service  runs "harbex /S --if-due" once, and stays
//                                   active until the destination's volume is
//                                   unmounted (BindsTo= its mount unit), so a
//                                   path that exists does not start it again
//                                   and again
namespace units {

inline const QString kService = QStringLiteral("harbex-backup.service");
inline const QString kTimer = QStringLiteral("harbex-backup.timer");
inline const QString kPath = QStringLiteral("harbex-backup.path");
inline const QString kAppearedService = QStringLiteral("harbex-backup-appeared.service");

// The argument of "/S" that the destination's arrival runs: back up only
// when the last complete run is older than the period.
inline const QString kIfDue = QStringLiteral("--if-due");

// $XDG_CONFIG_HOME/systemd/user, where a user's own units lie.
QString unitFolder(const AppFolders& folders);

// One word of an Exec line, in double quotes, so that the manager hands it
// to the program unchanged: '\' and '"' escaped, '%' doubled (no specifier
// is formed), '$' doubled in arguments (no variable is formed; the program's
// own path is never expanded), control characters and bytes that are not
// UTF-8 as \xNN. nullopt for a program path the manager refuses to run
// (it holds a quote, a backslash or a control character).
std::optional<QString> execWord(const QString& word, bool isProgram);

// A path as the value of a path setting (PathExists=), which takes no
// quotes: '%' doubled. nullopt for a path such a setting cannot hold: not
// absolute, blanks at either end (they would be trimmed), a control
// character, a trailing backslash (it would join the next line) or bytes
// that are not UTF-8.
std::optional<QString> pathSetting(const QString& path);

// The name of the mount unit of a mount point, as "systemd-escape --path
// --suffix=mount" gives it: "/" is "-.mount", /media/usb "media-usb.mount".
QString mountUnitName(const QString& mountPoint);

// The OnCalendar= value of a timer frequency; nullopt for the others.
std::optional<QString> calendarOf(Frequency frequency);
// The frequency a timer unit's OnCalendar= names; nullopt for another value.
std::optional<Frequency> timerFrequency(const QByteArray& timerUnit);

// The units' text. programPath must be absolute and runnable (execWord),
// destination fit for pathSetting; mountUnit is the destination volume's
// mount unit, or "" when the destination lies on the root volume or its
// volume is not known.
std::optional<QByteArray> serviceUnit(const QString& programPath);
QByteArray timerUnit(Frequency frequency);
std::optional<QByteArray> pathUnit(const QString& destination);
std::optional<QByteArray> appearedServiceUnit(const QString& programPath, const QString& mountUnit);

// The crontab line for a timer frequency ("@daily '/usr/bin/harbex' /S"):
// the path quoted for the shell cron runs it with, '%' escaped for cron.
// nullopt for the other frequencies and for a path a crontab line cannot
// hold (a line break).
std::optional<QString> crontabLine(Frequency frequency, const QString& programPath);

} // namespace units
} // namespace harbex
