/*
 * Switches the program's start at logon on and off through a desktop entry in the session's
 * autostart folder. The entry on disk is what counts as the current state: it is read back for
 * each question, and the stored setting is saved only after the entry was changed. A command
 * passes through two layers on its way into the entry, first the argument quoting of the Exec key
 * and then the key-file escaping of string values, and reading undoes them in the opposite order.
 * The free functions work on bytes, paths and a file system handed to them, while the class
 * methods add settings, dialogs and failure sites.
 */
#include "core/system/Autostart.h"

#include "core/runtime/AppFolders.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/SettingsStore.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"

#include <cerrno>

namespace harbex {

namespace {

const QString kDesktopGroup = QStringLiteral("[Desktop Entry]");
const QString kExecKey = QStringLiteral("Exec");
const QString kGnomeDelayKey = QStringLiteral("X-GNOME-Autostart-Delay");
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// Quoting and parsing share this set, so a character added here is both escaped on writing and
// unescaped on reading.
bool isExecReserved(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// The key-file form of a string value: backslash, line breaks and tabs
// escaped, and a leading blank kept as "\s".
QString keyFileEscaped(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The backslash has to be escaped as well, or a path holding a backslash and an "n" would
        // come back with a line break in it.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (i == 0 && c == QLatin1Char(' '))
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

QString keyFileUnescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else
            out += QLatin1Char('\\') + QString(n);
    }
    return out;
}

// "%%" is a literal percent sign once the quoting is undone.
QString withoutPercentEscapes(const QString& argument)
{
    // Pairs are taken from left to right, so "%%%%" gives "%%"; a single percent sign, as in a
    // field code, stays unchanged.
    QString out = argument;
    out.replace(QLatin1String("%%"), QLatin1String("%"));
    return out;
}

// The value of a key of the entry's group as it stands after the '=' (blanks
// before it skipped, escapes kept), nullopt when the group has no such key.
std::optional<QString> entryValue(const QByteArray& bytes, const QString& key)
{
    const QStringList lines = pathFromBytes(bytes).split(QLatin1Char('\n'));
    bool inEntryGroup = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the search on or off, so an Exec key in a later group
            // such as "[Desktop Action New]" is not mistaken for the entry's own.
            inEntryGroup = line.trimmed() == kDesktopGroup;
            continue;
        }
        if (!inEntryGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The whole key must match, letter case included, which also passes over localized forms
        // such as "Name[ar]" when "Name" is asked for.
        if (eq < 0 || line.left(eq).trimmed() != key)
            continue;
        const QString value = line.mid(eq + 1);
        qsizetype start = 0;
        // Skipping stops at a backslash, so a leading blank written as "\s" survives and is
        // restored when the value is unescaped.
        while (start < value.size() && (value.at(start) == QLatin1Char(' ') || value.at(start) == QLatin1Char('\t')))
            ++start;
        return value.mid(start);
    }
    return std::nullopt;
}

QString autostartFolder(const AppFolders& folders)
{
    return joinPath(folders.configHome, QStringLiteral("autostart"));
}

QString folderOf(const QString& path)
{
    // "/opt/harbex" gives "/opt" and "/harbex" gives "/"; a name without a separator gives an
    // empty string.
    const qsizetype cut = path.lastIndexOf(kSep);
    if (cut < 0)
        return {};
    return cut == 0 ? QString(kSep) : path.left(cut);
}

} // namespace

// The argument is quoted whether it needs it or not, so blanks never split it. Percent signs are
// doubled because a single one would start a field code: /opt/50% a$b becomes "/opt/50%% a\$b",
// quotes included.
QString execQuoted(const QString& argument)
{
    QString out;
    out.reserve(argument.size() + 4);
    out += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('%')) {
            out += QLatin1String("%%");
            continue;
        }
        if (isExecReserved(c))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Splits at blanks outside quotes, and quoted and plain pieces that touch form one argument: a"b
// c"d gives "ab cd". Several blanks in a row add no empty arguments, whereas a pair of quotes with
// nothing inside does give one.
std::optional<QStringList> execArguments(const QString& command)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The closing quote ends only the quoting, not the argument, which runs on to the
                // next blank.
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size() && isExecReserved(command.at(i + 1))) {
                current += command.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                args.append(withoutPercentEscapes(current));
            current.clear();
            inArgument = false;
        } else {
            // Set before the quote is looked at, so that an empty quoted argument still counts as
            // one.
            inArgument = true;
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                current += c;
        }
    }
    // A quote left open makes the whole command unreadable; the arguments found so far are dropped
    // rather than returned in part.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args.append(withoutPercentEscapes(current));
    return args;
}

QString startupCommandLine(const QString& programPath)
{
    return execQuoted(programPath) + QStringLiteral(" /S");
}

bool isEntryName(const QString& name)
{
    // The name becomes part of a path, so a separator would lead out of the autostart folder, and
    // a NUL character cannot stand in a file name.
    return !name.isEmpty() && !name.contains(kSep) && !name.contains(QChar(0)) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString autostartEntryPath(const AppFolders& folders, const QString& name)
{
    return joinPath(autostartFolder(folders), name + QStringLiteral(".desktop"));
}

// The command must arrive already quoted for Exec; only the key-file layer is added here. For the
// program /opt/a$b the command "/opt/a\$b" /S is therefore stored with its backslash doubled, as
// Exec="/opt/a\\$b" /S.
QByteArray desktopEntryBytes(const QString& command, int delaySeconds)
{
    QString text = kDesktopGroup + QLatin1Char('\n')
        + QStringLiteral(
                       "Type=Application\n"
                       "Name=Harbex\n"
                       "Name[ar]=\u0647\u0627\u0631\u0628\u0643\u0633\n"
                       "Comment=Backs up the default backup list at logon\n")
        + kExecKey + QLatin1Char('=') + keyFileEscaped(command) + QLatin1Char('\n')
        + QStringLiteral(
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n");
    // The sessions that can wait before they start an entry: GNOME's (and
    // those built on it: Cinnamon, Budgie) and MATE's. Others start their
    // autostart entries once the desktop is up, with no delay of their own.
    if (delaySeconds > 0) {
        // A delay of 0 or less writes neither key, which desktopEntryDelay reads back as 0.
        const QString delay = QString::number(qMin(delaySeconds, kMaxAutostartDelay));
        text += kGnomeDelayKey + QLatin1Char('=') + delay + QLatin1Char('\n');
        text += QStringLiteral("X-MATE-Autostart-Delay=") + delay + QLatin1Char('\n');
    }
    // The command holds the program's path, whose bytes must stay exactly
    // as they are.
    return pathToBytes(text);
}

std::optional<QString> desktopEntryExec(const QByteArray& bytes)
{
    const std::optional<QString> value = entryValue(bytes, kExecKey);
    if (!value)
        return std::nullopt;
    return keyFileUnescaped(*value);
}

int desktopEntryDelay(const QByteArray& bytes)
{
    bool ok = false;
    const int delay = entryValue(bytes, kGnomeDelayKey).value_or(QString()).trimmed().toInt(&ok);
    // A missing key, text that is not a number, and a negative value all count as no delay. Larger
    // values are returned uncapped, so one above the maximum differs from the bounded setting and
    // gets the entry rewritten by refreshDelay.
    return ok && delay > 0 ? delay : 0;
}

FsError writeAutostartEntry(FileSystem& fs, const AppFolders& folders, const QString& name, const QString& command,
                            int delaySeconds)
{
    // The autostart folder may not exist yet for a user who has no entries, so it is made before
    // the file is written.
    if (const FsError e = path::makeFolderPath(fs, autostartFolder(folders)))
        return e;
    return fs.writeFile(autostartEntryPath(folders, name), desktopEntryBytes(command, delaySeconds), true);
}

FsError removeAutostartEntry(FileSystem& fs, const AppFolders& folders, const QString& name)
{
    const FsError e = fs.removeFile(autostartEntryPath(folders, name));
    // An entry that is already gone is the result wanted, so switching off twice is no failure.
    if (e.code == ENOENT || e.code == ENOTDIR)
        return {};
    return e;
}

FsResult<QString> readAutostartCommand(const FileSystem& fs, const AppFolders& folders, const QString& name)
{
    FsResult<QString> result;
    const FsResult<QByteArray> read = fs.readFile(autostartEntryPath(folders, name), kMaxEntryBytes);
    if (!read.ok()) {
        // A missing entry is the normal switched-off state and gives an empty command without an
        // error, just as an entry without an Exec key does; callers test the command for blank.
        if (read.error.code != ENOENT && read.error.code != ENOTDIR)
            result.error = read.error;
        return result;
    }
    result.value = desktopEntryExec(read.value).value_or(QString());
    return result;
}

Outcome<bool> Autostart::entryExists(const QString& name) const
{
    if (!isEntryName(name))
        return {false, {}};
    const FsResult<QString> command = readAutostartCommand(*m_ctx.fs, m_ctx.folders, name);
    if (!command.ok())
        return {false, Failure::at(ErrorSite::AutostartEntry, 10, command.error)};
    return {!command.value.trimmed().isEmpty(), {}};
}

Failure Autostart::writeEntry(const QString& name, const QString& command, bool on)
{
    if (name.isEmpty())
        return {};
    if (!isEntryName(name)) {
        return Failure::at(ErrorSite::AutostartEntry, 20,
                           FsError::make(EINVAL, tr("The autostart entry name is not a plain file name")));
    }
    // Switching on with an empty command removes the entry, since an entry with nothing to run
    // would read back as switched off anyway.
    const FsError failure = on && !command.isEmpty()
        ? writeAutostartEntry(*m_ctx.fs, m_ctx.folders, name, command, delaySeconds())
        : removeAutostartEntry(*m_ctx.fs, m_ctx.folders, name);
    return failure ? Failure::at(ErrorSite::AutostartEntry, 30, failure) : Failure{};
}

int Autostart::delaySeconds()
{
    // Bounding on every read keeps a setting that is out of range from reaching the entry, and
    // lets refreshDelay compare like with like.
    return qBound(0, settingNumber(m_ctx, setting::kAutostartDelay), kMaxAutostartDelay);
}

// Brings an existing entry in line with the delay setting, without ever creating one: no file or a
// blank command means that autostart is off.
Failure Autostart::refreshDelay()
{
    const QString name = m_ctx.folders.programName();
    if (!isEntryName(name))
        return {};
    const QString path = autostartEntryPath(m_ctx.folders, name);
    const FsResult<QByteArray> read = m_ctx.fs->readFile(path, kMaxEntryBytes);
    if (!read.ok()) {
        if (read.error.code == ENOENT || read.error.code == ENOTDIR)
            return {};
        return Failure::at(ErrorSite::AutostartEntry, 50, read.error);
    }
    const QString command = desktopEntryExec(read.value).value_or(QString());
    const int delay = delaySeconds();
    if (command.trimmed().isEmpty() || desktopEntryDelay(read.value) == delay)
        return {};
    // The entry is built anew from its old command and the new delay, so the command stays as it
    // was even if the program now runs from another path.
    if (const FsError e = writeAutostartEntry(*m_ctx.fs, m_ctx.folders, name, command, delay))
        return Failure::at(ErrorSite::AutostartEntry, 60, e);
    return {};
}

bool Autostart::isEnabled()
{
    const Outcome<bool> on = entryExists(m_ctx.folders.programName());
    showFailure(*m_ctx.dialogs, on.failure);
    return on.value;
}

std::optional<bool> Autostart::setEnabled(bool on, const QString& openList)
{
    // Only the default list is ever started at logon.
    if (openList != m_ctx.folders.defaultList())
        return std::nullopt;
    // Asked of the entry itself, not of the saved setting, so an entry deleted by hand counts as
    // off and can be switched on again.
    const bool was = isEnabled();
    if (was == on)
        return was;
    const QString& program = m_ctx.folders.programPath;
    const FsResult<VolumeInfo> volume = m_ctx.fs->volume(folderOf(program));
    // Removable or unmounted volumes may be absent at the next logon, and the entry's program
    // could then not be found. The result in this and the later refusals is the old state, so the
    // caller can show what is really in effect.
    if (!volume.ok() || !volume.value.ready || !volume.value.fixed) {
        showMessage(*m_ctx.dialogs, tr("Run this Application from your hard drive"));
        return was;
    }
    // A relative path would run whatever lies there in the session's folder.
    if (on && !program.startsWith(kSep)) {
        showFailure(*m_ctx.dialogs,
                    Failure::at(ErrorSite::AutostartSwitch, 40,
                                FsError::make(EINVAL, tr("The program's own path is not absolute"))));
        return was;
    }
    if (const Failure f = writeEntry(m_ctx.folders.programName(), startupCommandLine(program), on)) {
        showFailure(*m_ctx.dialogs, f);
        return was;
    }
    // Saved last, so that a failed write leaves the setting unchanged.
    saveSetting(m_ctx, setting::kAutostart, on);
    return on;
}

} // namespace harbex
