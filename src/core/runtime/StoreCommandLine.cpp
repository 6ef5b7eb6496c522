/*
 * Turns the words after the program name into one StoreCommandLine. The command word settles which
 * options are allowed, then a single pass sends each argument to the option or the operand
 * handling, which share a cursor so that an option can take the following argument as its value.
 * The first error is kept as text in the result and ends the pass; checks across several fields
 * run only after a pass without errors. Callers therefore look at the error before they use the
 * other fields.
 */
#include "core/runtime/StoreCommandLine.h"

#include "core/util/PathBytes.h"

#include <QCoreApplication>
#include <QDir>

namespace harbex {

namespace {

// An absolute path for one given on the command line, "." and ".." resolved
// as written; a trailing separator (a folder entry) is kept.
QString absoluteFrom(const QString& path, const QString& currentFolder)
{
    // An empty path stays empty, so that the caller can still report it as missing instead of
    // getting the current folder.
    if (path.isEmpty())
        return path;
    const QString joined = path.startsWith(kSep) ? path : joinPath(currentFolder, path);
    QString clean = QDir::cleanPath(joined);
    // cleanPath drops a trailing separator, so it is put back: "a/../docs/" in /home/u becomes
    // "/home/u/docs/". The root already ends with one and gets no second.
    if (path.endsWith(kSep) && !clean.endsWith(kSep))
        clean += kSep;
    return clean;
}

// The state of one parse. It holds the arguments and the current folder by reference, so it must
// not outlive the call that made it. The cursor starts at 1, behind the command word.
struct Parser {
    Q_DECLARE_TR_FUNCTIONS(StoreCommandLine)

public:
    const QStringList& args;
    const QString& here;
    StoreCommandLine line;
    qsizetype next = 1;

    // Keeps the first error only, and returns false so that callers can report and leave in one
    // statement.
    bool fail(const QString& text)
    {
        if (line.error.isEmpty())
            line.error = text;
        return false;
    }

    // The value of an option: after "=" in the same argument, or the next
    // argument.
    bool takeValue(const QString& option, const QString& inline_, bool hasInline, QString* value)
    {
        if (hasInline) {
            *value = inline_;
        } else if (next < args.size()) {
            *value = args.at(next++);
        } else {
            return fail(tr("The option %1 needs a value.").arg(option));
        }
        // Catches both "--to=" and an empty next argument. The callers rely on it: an empty field
        // means "not given" to them.
        if (value->isEmpty())
            return fail(tr("The option %1 needs a value.").arg(option));
        return true;
    }

    // Emptiness of the field is the mark for "not given yet", which is why empty values must be
    // refused before this.
    bool setOnce(QString* field, const QString& value, const QString& option)
    {
        if (!field->isEmpty())
            return fail(tr("The option %1 is given twice.").arg(option));
        *field = value;
        return true;
    }

    bool option(const QString& arg)
    {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const QString inlineValue = eq < 0 ? QString() : arg.mid(eq + 1);
        const bool restore = line.command == StoreCommandLine::Command::Restore;
        QString value;
        // A switch without a value: "--yes=1" doesn't match here and ends as an unknown option.
        if (name == QLatin1String("--yes") && restore && eq < 0) {
            line.yes = true;
            return true;
        }
        if (name == QLatin1String("--list") || name == QLatin1String("--store")) {
            if (!takeValue(name, inlineValue, eq >= 0, &value))
                return false;
            QString* field = name == QLatin1String("--list") ? &line.listPath : &line.storeFolder;
            return setOnce(field, absoluteFrom(value, here), name);
        }
        if (restore
            && (name == QLatin1String("--copy") || name == QLatin1String("--to") || name == QLatin1String("--only"))) {
            if (!takeValue(name, inlineValue, eq >= 0, &value))
                return false;
            if (name == QLatin1String("--only")) {
                line.only.append(value);
                return true;
            }
            if (name == QLatin1String("--to"))
                return setOnce(&line.toFolder, absoluteFrom(value, here), name);
            // 0 can stand for "not given" because no valid copy number is 0; a value that converts
            // to 0 is an error below.
            if (line.copyNumber != 0)
                return fail(tr("The option %1 is given twice.").arg(name));
            line.copyNumber = copyNumberFromText(value);
            return line.copyNumber != 0
                || fail(tr("Not a copy number (1 to 99, or N01, U01 and so on): %1").arg(value));
        }
        return fail(tr("Unknown option for %1: %2").arg(args.front(), arg));
    }

    // A word that is no option: PATH (PATTERN) first, then, for --find, the
    // list or the store folder.
    bool operand(const QString& arg)
    {
        const bool find = line.command == StoreCommandLine::Command::Find;
        if (line.path.isEmpty()) {
            line.path = find ? arg : absoluteFrom(arg, here);
            return !line.path.isEmpty() || fail(tr("%1 needs a path.").arg(args.front()));
        }
        // The second word of --find shares its field with --list. After "--list A" a second word
        // is therefore one too many, and a later --list counts as given twice.
        if (find && line.listPath.isEmpty())
            return setOnce(&line.listPath, absoluteFrom(arg, here), QStringLiteral("LIST"));
        return fail(tr("Too many arguments for %1: %2").arg(args.front(), arg));
    }

    StoreCommandLine run()
    {
        const QString& word = args.front();
        line.command = word == QLatin1String("--copies") ? StoreCommandLine::Command::Copies
            : word == QLatin1String("--restore")         ? StoreCommandLine::Command::Restore
                                                         : StoreCommandLine::Command::Find;
        bool optionsEnded = false;
        // The results of the two handlers are not needed here, since a failure sets the error that
        // ends the loop. The cursor moves past the argument before it is handled, so a value is
        // read from the one after it.
        while (next < args.size() && line.error.isEmpty()) {
            const QString arg = args.at(next++);
            // Only the first "--" is a divider. Behind it every argument is an operand, so a path
            // that begins with "--" can be given; an argument with a single dash is an operand
            // anywhere.
            if (!optionsEnded && arg == QLatin1String("--"))
                optionsEnded = true;
            else if (!optionsEnded && arg.startsWith(QLatin1String("--")))
                option(arg);
            else
                operand(arg);
        }
        if (line.error.isEmpty() && line.path.isEmpty())
            fail(line.command == StoreCommandLine::Command::Find ? tr("--find needs a pattern.")
                                                                 : tr("%1 needs a path.").arg(word));
        // A folder given as the second word of --find is in the list field too, so together with
        // --store it is refused here.
        if (line.error.isEmpty() && !line.listPath.isEmpty() && !line.storeFolder.isEmpty())
            fail(tr("Give either a list or a store folder, not both."));
        return line;
    }
};

} // namespace

bool StoreCommandLine::recognises(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString& word = arguments.front();
    return word == QLatin1String("--copies") || word == QLatin1String("--restore") || word == QLatin1String("--find");
}

StoreCommandLine StoreCommandLine::parse(const QStringList& arguments, const QString& currentFolder)
{
    if (!recognises(arguments)) {
        StoreCommandLine line;
        line.error = Parser::tr("Not a store command.");
        return line;
    }
    // The parser is a temporary that lives until run() has returned its result by value, so its
    // references to the arguments stay valid.
    return Parser{arguments, currentFolder, {}}.run();
}

int copyNumberFromText(const QString& text)
{
    // The keys of the lists: N01..N20 the generations, U01.. the safety
    // copies from copy 21 on.
    const bool regular = text.startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    const bool safety = text.startsWith(QLatin1Char('U'), Qt::CaseInsensitive);
    const QString digits = regular || safety ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 2)
        return 0;
    // Compares with the ASCII digits, so digits of other scripts and signs are refused before the
    // conversion.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int n = digits.toInt();
    // The safety keys continue after the 20 generations: U01 is 21 and U79 is 99, while U80 would
    // be 100 and gives 0. N20 is the last key with N; a plain 21 is accepted and means the same
    // copy as U01.
    const int number = safety ? n + 20 : n;
    if (n < 1 || number > 99 || (regular && n > 20))
        return 0;
    return number;
}

} // namespace harbex
