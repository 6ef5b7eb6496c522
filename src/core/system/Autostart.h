#pragma once

#include "core/util/Failure.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace harbex {

struct Context;
struct AppFolders;
class FileSystem;

// The entry that starts Harbex at logon: an XDG autostart desktop entry,
// $XDG_CONFIG_HOME/autostart/<name>.desktop. It is on exactly when that file
// exists with a non-empty Exec command.

// One argument of an Exec command, so that a launcher hands it to the program
// unchanged: always in double quotes; '"', '`', '$' and '\' escaped with a
// backslash, and '%' doubled (a field code is never formed).
QString execQuoted(const QString& argument);
// The arguments a launcher runs from an Exec command (the inverse of joining
// execQuoted arguments with blanks); nullopt for a malformed command.
std::optional<QStringList> execArguments(const QString& command);

// The command of the logon start: the quoted absolute program path, " /S".
QString startupCommandLine(const QString& programPath);

// A plain file name for the entry: not empty, no "/", not "." or "..".
bool isEntryName(const QString& name);
QString autostartEntryPath(const AppFolders& folders, const QString& name);

// The whole desktop entry for an Exec command, asking the session to wait
// delaySeconds after logon before it runs it (none for 0); and the Exec
// command read back from such a file (key-file escapes undone), nullopt when
// it has none.
QByteArray desktopEntryBytes(const QString& command, int delaySeconds = 0);
std::optional<QString> desktopEntryExec(const QByteArray& bytes);
// The start delay an entry asks for, in seconds; 0 when it asks for none.
int desktopEntryDelay(const QByteArray& bytes);

// The longest start delay an entry asks for, in seconds.
inline constexpr int kMaxAutostartDelay = 3600;

// The entry file itself. Writing creates the autostart folder and replaces the
// file atomically; removing a missing entry succeeds. Reading gives "" when
// there is no entry.
FsError writeAutostartEntry(FileSystem& fs, const AppFolders& folders, const QString& name, const QString& command,
                            int delaySeconds = 0);
FsError removeAutostartEntry(FileSystem& fs, const AppFolders& folders, const QString& name);
FsResult<QString> readAutostartCommand(const FileSystem& fs, const AppFolders& folders, const QString& name);

// The logon start of the program.
class Autostart {
    Q_DECLARE_TR_FUNCTIONS(Autostart)

public:
    explicit Autostart(Context& ctx) : m_ctx(ctx) {}

    // Whether the entry of that name exists with a non-empty command.
    Outcome<bool> entryExists(const QString& name) const;
    // Writes the entry of that name with the command (an Exec command line,
    // arguments quoted as execQuoted does) and the start delay of the
    // settings, or removes it when on is false or the command is empty. An
    // empty name does nothing. A name that is no plain file name is refused.
    Failure writeEntry(const QString& name, const QString& command, bool on);

    // The start delay of the settings ("AutostartDelay"), within 0 and
    // kMaxAutostartDelay seconds.
    int delaySeconds();
    // When the program's own entry is on and asks for another start delay
    // than the settings give, writes it again with the settings' delay,
    // keeping its command. Done when the entry runs, so that a delay changed
    // in the settings holds from the next logon.
    Failure refreshDelay();

    // Whether the program's own entry is on; a failed read is shown in the
    // common error box and reads as off.
    bool isEnabled();
    // Switches the program's own entry, only while the default list is open
    // (openList) and only when the state changes. The program must run from a
    // fixed disk; otherwise a message says so and nothing changes. After a
    // change the setting "Startup" follows the new state; failures are shown
    // in the common error box. The state of the entry afterwards, for the
    // menu tick; nullopt while another list is open (nothing was looked at).
    std::optional<bool> setEnabled(bool on, const QString& openList);

private:
    Context& m_ctx;
};

} // namespace harbex
