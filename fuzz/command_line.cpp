// The command-line split: any arguments (NUL-separated in the input) split
// without a crash; a switch and an argument given again as two arguments
// split the same.

#include "FuzzCheck.h"

#include "core/runtime/CommandLine.h"
#include "core/util/PathBytes.h"

#include <QByteArray>

using namespace harbex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments;
    for (const QByteArray& part : bytes.split('\0'))
        arguments.append(pathFromBytes(part));
    const CommandLine line = CommandLine::split(arguments);
    line.isUnattended();

    // Given again as the program's start would get them: the switch, then
    // the argument as one word. An argument that is itself a quoted text
    // would lose one more pair of quotes, as unquoting does, and one that
    // reads as a switch is no plain argument: neither comes back the same.
    const QString& arg = line.argument;
    if (arg.size() > 2 && arg.startsWith(QLatin1Char('"')) && arg.endsWith(QLatin1Char('"')))
        return 0;
    if (line.switchWord == QLatin1String("/Dele Temp"))
        return 0;
    QStringList again;
    if (!line.switchWord.isEmpty())
        again.append(line.switchWord);
    else if (!arg.isEmpty() && !CommandLine::split({arg}).switchWord.isEmpty())
        return 0;
    if (!arg.isEmpty())
        again.append(arg);
    const CommandLine split = CommandLine::split(again);
    FUZZ_CHECK(split.switchWord == line.switchWord);
    FUZZ_CHECK(split.argument == line.argument);
    return 0;
}
