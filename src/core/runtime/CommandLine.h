#pragma once

#include <QString>
#include <QStringList>

namespace harbex {

// The command line split into its switch and its argument.
//
// The system hands over the arguments already split, and every absolute path
// begins with "/", so a switch is recognised by its word: the first argument
// is the switch when it is one of the known switch words (letter case
// ignored), or "/Dele" followed by "Temp". A first argument that begins with
// "-" or a backslash is an unknown switch. Anything else, absolute paths
// included, is the argument with no switch. The argument is the remaining
// arguments joined by one blank, with one pair of enclosing quotes removed.
// After "/V" (verify), the word "--quick" anywhere is an option, not part
// of the argument.
struct CommandLine {
    QString switchWord; // the switch as given, "" for none
    QString argument;
    bool argumentGiven = false; // something followed the switch, if only an empty text
    bool quick = false;         // "/V --quick": sizes and dates only

    static CommandLine split(const QStringList& arguments);

    bool is(const char* word) const { return switchWord.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
    bool isBackup() const { return is("/B") || is("/Backup"); }
    bool isStartup() const { return is("/S") || is("/Startup"); }
    bool isRestore() const { return is("/R") || is("/Restore"); }
    bool isDeleteTemp() const;
    bool isAuthor() const { return is("/Author"); }
    bool isVerify() const { return is("/V") || is("/Verify"); }
    // The switches of a run without the main window.
    bool isUnattended() const { return isBackup() || isStartup() || isRestore() || isDeleteTemp(); }
    // "/B" followed by an empty path ("" on a shell's line, or the two quotes
    // themselves): nothing to back up is named, which is no request for the
    // default list.
    bool isBackupOfNothing() const
    {
        return isBackup() && argumentGiven && (argument.isEmpty() || argument == QLatin1String("\"\""));
    }
};

} // namespace harbex
