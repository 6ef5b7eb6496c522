/*
 * Builds the text of the systemd user units and of the crontab line that start the program, and
 * reads a timer's frequency back from its text. The functions only turn values into text or back;
 * they touch no file and share no changing state. In the units, the program path goes through
 * execWord and the watched destination through pathSetting, since the two places have different
 * quoting rules; std::nullopt reports a path that cannot be written. calendarOf supplies the words
 * that timerUnit writes and timerFrequency looks for.
 */
#include "core/system/ScheduleUnits.h"

#include "core/runtime/AppFolders.h"
#include "core/util/PathBytes.h"

namespace harbex::units {

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A byte that is not part of valid UTF-8 rides as a lone surrogate
// U+DC80..U+DCFF (pathFromBytes).
bool isRawByte(QChar c)
{
    return c.unicode() >= 0xdc80 && c.unicode() <= 0xdcff;
}

QString hexEscape(uint byte)
{
    return QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

QString unitLine(const char* key, const QString& value)
{
    return QString::fromLatin1(key) + QLatin1Char('=') + value + QLatin1Char('\n');
}

const char kDocumentation[] = "Documentation=man:harbex(1)\n";

} // namespace

QString unitFolder(const AppFolders& folders)
{
    return joinPath(folders.configHome, QStringLiteral("systemd/user"));
}

// Quotes one word of ExecStart, so that a path with blanks stays together. "%" is doubled in any
// word because the manager expands it, "$" only in arguments, since variables are not expanded in
// the program's name. A raw byte goes back to its value: U+DCE9 minus 0xdc00 is 0xe9, written
// \xe9.
std::optional<QString> execWord(const QString& word, bool isProgram)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        // The manager refuses to run a program whose name holds these.
        if (isProgram && (isControl(c) || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\')))
            return std::nullopt;
        if (c == QLatin1Char('%'))
            out += QLatin1String("%%");
        else if (c == QLatin1Char('$') && !isProgram)
            out += QLatin1String("$$");
        else if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (isControl(c))
            out += hexEscape(c.unicode());
        else if (isRawByte(c))
            out += hexEscape(c.unicode() - 0xdc00);
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

std::optional<QString> pathSetting(const QString& path)
{
    // This form has no quotes to protect the value: blanks at the ends would be trimmed, and a
    // final backslash would join the next line to this one.
    if (!path.startsWith(kSep) || path.endsWith(QLatin1Char('\\')) || path.trimmed() != path)
        return std::nullopt;
    QString out;
    for (const QChar c : path) {
        if (isControl(c) || isRawByte(c))
            return std::nullopt;
        if (c == QLatin1Char('%'))
            out += QLatin1String("%%");
        else
            out += c;
    }
    return out;
}

// "/media/My Disk" becomes "media-My\x20Disk.mount". A "-" in a name is escaped as \x2d because a
// plain one stands for "/", and a dot is escaped only as the very first byte. Working on bytes
// turns a letter such as é into its two UTF-8 bytes, \xc3\xa9.
QString mountUnitName(const QString& mountPoint)
{
    const QStringList parts = mountPoint.split(kSep, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("-.mount");
    QString out;
    const QByteArray bytes = pathToBytes(parts.join(kSep));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            out += QLatin1Char('-');
        else if (plain)
            out += QLatin1Char(c);
        else
            out += hexEscape(uchar(c));
    }
    return out + QStringLiteral(".mount");
}

std::optional<QString> calendarOf(Frequency frequency)
{
    switch (frequency) {
    case Frequency::Hourly:
        return QStringLiteral("hourly");
    case Frequency::Daily:
        return QStringLiteral("daily");
    case Frequency::Weekly:
        return QStringLiteral("weekly");
    case Frequency::Off:
    case Frequency::AtLogon:
        break;
    }
    return std::nullopt;
}

std::optional<Frequency> timerFrequency(const QByteArray& timerUnit)
{
    for (const QByteArray& raw : timerUnit.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("OnCalendar="))
            continue;
        // sizeof counts the terminating zero, so 12 - 1 = 11 characters are cut off.
        const QString value = QString::fromUtf8(line.mid(int(sizeof("OnCalendar=") - 1))).trimmed();
        for (Frequency f : {Frequency::Hourly, Frequency::Daily, Frequency::Weekly}) {
            if (calendarOf(f) == value)
                return f;
        }
        // The first OnCalendar line decides; an edited one such as "Mon 03:00" gives no frequency.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> serviceUnit(const QString& programPath)
{
    const std::optional<QString> program = execWord(programPath, true);
    if (!program || !programPath.startsWith(kSep))
        return std::nullopt;
    QString text = QStringLiteral("[Unit]\nDescription=Harbex: back up the default backup list\n")
        + QLatin1String(kDocumentation) + QStringLiteral("\n[Service]\nType=oneshot\n")
        + unitLine("ExecStart", *program + QStringLiteral(" /S"));
    return text.toUtf8();
}

// Persistent=true makes up for a run missed while the machine was off. Off and AtLogon would get
// "daily" here, but setTimer deals with them before it calls this.
QByteArray timerUnit(Frequency frequency)
{
    const QString calendar = calendarOf(frequency).value_or(QStringLiteral("daily"));
    const QString text =
        QStringLiteral("[Unit]\nDescription=Harbex: back up the default backup list %1\n").arg(calendar)
        + QLatin1String(kDocumentation) + QStringLiteral("\n[Timer]\n") + unitLine("OnCalendar", calendar)
        + QStringLiteral("Persistent=true\nUnit=") + kService
        + QStringLiteral("\n\n[Install]\nWantedBy=timers.target\n");
    return text.toUtf8();
}

std::optional<QByteArray> pathUnit(const QString& destination)
{
    const std::optional<QString> watched = pathSetting(destination);
    if (!watched)
        return std::nullopt;
    const QString text =
        QStringLiteral("[Unit]\nDescription=Harbex: back up the default backup list when its destination appears\n")
        + QLatin1String(kDocumentation) + QStringLiteral("\n[Path]\n") + unitLine("PathExists", *watched)
        + unitLine("Unit", kAppearedService) + QStringLiteral("\n[Install]\nWantedBy=default.target\n");
    return text.toUtf8();
}

std::optional<QByteArray> appearedServiceUnit(const QString& programPath, const QString& mountUnit)
{
    const std::optional<QString> program = execWord(programPath, true);
    if (!program || !programPath.startsWith(kSep))
        return std::nullopt;
    QString text =
        QStringLiteral("[Unit]\nDescription=Harbex: back up the default backup list, its destination has appeared\n")
        + QLatin1String(kDocumentation);
    // Stopped when the volume goes, so that the path starts it again when
    // the volume comes back; and started by the volume's mount itself, which
    // the path alone may miss (a mount over an existing folder changes no
    // folder the path watches).
    if (!mountUnit.isEmpty())
        text += unitLine("BindsTo", mountUnit) + unitLine("After", mountUnit);
    // PathExists holds for as long as the destination is there, so a service that became inactive
    // after its run would be started again at once. RemainAfterExit=yes keeps it active, until its
    // mount unit goes if it is bound to one.
    text += QStringLiteral("\n[Service]\nType=oneshot\nRemainAfterExit=yes\n")
        + unitLine("ExecStart", *program + QStringLiteral(" /S ") + kIfDue);
    if (!mountUnit.isEmpty())
        text += QStringLiteral("\n[Install]\n") + unitLine("WantedBy", mountUnit);
    return text.toUtf8();
}

std::optional<QString> crontabLine(Frequency frequency, const QString& programPath)
{
    const std::optional<QString> calendar = calendarOf(frequency);
    // A crontab entry is a single line, so a path with a line break cannot be given.
    if (!calendar || programPath.contains(QLatin1Char('\n')) || programPath.contains(QLatin1Char('\r')))
        return std::nullopt;
    QString quoted = programPath;
    // A single quote has to close the quoted text, stand escaped and open it again: it's becomes
    // it'\''s.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    // cron turns an unescaped '%' into a line break; "\%" is a '%'.
    quoted.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return QLatin1Char('@') + *calendar + QStringLiteral(" '") + quoted + QStringLiteral("' /S");
}

} // namespace harbex::units
