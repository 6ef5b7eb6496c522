/*
 * Sorts the raw arguments into a switch, its option and one argument text. split checks for the
 * two-word form first, then takes a leading switch off the list, and what is left becomes the
 * argument. The query methods compare the stored switch word without regard to letter case.
 */
#include "core/runtime/CommandLine.h"

#include "core/util/PathNames.h"

namespace harbex {

namespace {

const char* const kSwitchWords[] = {"/B",       "/Backup", "/S", "/Startup", "/R",
                                    "/Restore", "/D",      "/V", "/Verify",  "/Author"};

bool isSwitchWord(const QString& word)
{
    // Compares whole words, so a path such as /Backups/a.hxl is not taken for "/Backup".
    for (const char* w : kSwitchWords) {
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isDeleTemp(const QStringList& arguments)
{
    return arguments.size() == 2 && arguments[0].compare(QLatin1String("/Dele"), Qt::CaseInsensitive) == 0
        && arguments[1].compare(QLatin1String("Temp"), Qt::CaseInsensitive) == 0;
}

} // namespace

CommandLine CommandLine::split(const QStringList& arguments)
{
    CommandLine line;
    if (arguments.isEmpty())
        return line;
    const QString& first = arguments.front();
    QStringList rest = arguments;
    // Tested first because "/Dele" alone is not in the table and would otherwise be kept as an
    // argument.
    if (isDeleTemp(arguments)) {
        line.switchWord = QStringLiteral("/Dele Temp");
        return line;
    }
    if (isSwitchWord(first) || first.startsWith(QLatin1Char('-')) || first.startsWith(QLatin1Char('\\'))) {
        line.switchWord = first.trimmed();
        rest.removeFirst();
    }
    // Needs switchWord already set, and must run before the argument is joined so that the option
    // does not end up in it.
    if (line.isVerify())
        line.quick = rest.removeAll(QStringLiteral("--quick")) > 0;
    // A single argument stands as it is, blanks included; several are what a
    // shell made of an unquoted path with blanks, joined back by one blank.
    line.argumentGiven = !rest.isEmpty();
    line.argument = rest.size() == 1 ? rest.front() : rest.join(QLatin1Char(' ')).trimmed();
    line.argument = path::unquote(line.argument);
    return line;
}

bool CommandLine::isDeleteTemp() const
{
    return is("/D") || is("/Dele Temp");
}

} // namespace harbex
