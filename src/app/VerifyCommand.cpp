/*
 * Runs a verify from the command line: the services are built as locals, the list path is
 * resolved, and VerifyRun gets both, its status becoming the exit status. Progress passes through
 * PrintedReport to standard output, while a refused list is named on standard error. Order matters
 * in the setup: the QCoreApplication exists before its file path is asked for, and the context has
 * its settings before the language is read from them.
 */
#include "app/VerifyCommand.h"

#include "core/BuildInfo.h"
#include "core/engine/Destination.h"
#include "core/runtime/AppFolders.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/CommandLine.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/StopSignals.h"
#include "core/settings/SettingsStore.h"
#include "core/system/GentleRun.h"
#include "core/system/Language.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"
#include "core/util/Wildcard.h"
#include "core/verify/VerifyRun.h"
#include "gui/QtDialogs.h"
#include "gui/Translations.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace harbex {

namespace {

void printTo(FILE* stream, const QString& line)
{
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed line by line, so that a reader behind a pipe sees the report grow instead of
    // receiving it in blocks.
    std::fflush(stream);
}

// The report of a verify is what the command gives: it goes to standard
// output, display or not.
class PrintedReport : public ProgressReport {
public:
    void show(const ProgressStep& step) override { printTo(stdout, step.title + QStringLiteral(": ") + step.message); }
    void appendLine(const QString& line) override { printTo(stdout, line); }
    void finish(bool) override {}
    void finishWithFailures(bool, const QString& closingLine) override { printTo(stdout, closingLine); }
};

// Started in /home/u, "lists/a.hxl" becomes "/home/u/lists/a.hxl"; an empty or absolute path comes
// back unchanged.
QString absolutePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(kSep))
        return path;
    // Given a null buffer, getcwd allocates the result itself, so it has to be freed here; free
    // accepts the null of a failed call.
    char* here = ::getcwd(nullptr, 0);
    const QString folder = here ? pathFromBytes(QByteArray(here)) : QString();
    ::free(here);
    return joinPath(folder, path);
}

} // namespace

bool isVerifyCommand(const QStringList& arguments)
{
    return CommandLine::split(arguments).isVerify();
}

int runVerifyCommand(int argc, char** argv, const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::companyName));
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::executableName));
    const CommandLine line = CommandLine::split(arguments);

    Context ctx;
    ctx.folders =
        AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationFilePath());
    PosixFileSystem fs;
    PrintedDialogs dialogs;
    QtSettingsStore settings(ctx.folders.settingsFile);
    // The context holds plain pointers to these locals, so they must stay alive until the run has
    // returned.
    ctx.fs = &fs;
    ctx.dialogs = &dialogs;
    ctx.settings = &settings;
    ctx.headless = true;
    ctx.unattended = true;

    // The report speaks the language chosen for the windows; a verify never
    // asks for one.
    std::unique_ptr<EditionTranslation> translation;
    // A setting that does not parse as a truth value counts as false, and no translation is
    // loaded.
    if (parseTruthValue(settingText(ctx, setting::kLanguage)).value_or(false))
        translation = std::make_unique<EditionTranslation>(Language::Arabic,
                                                           ctx.folders.shareDir + QStringLiteral("/translations"));

    const QString listPath = line.argument.isEmpty() ? ctx.folders.defaultList() : absolutePath(line.argument);
    // Both tests are needed: a folder named "x.hxl" passes the first and is refused by the second.
    if (!wildcardMatch(listPath, u"*.hxl") || !fs.info(listPath).isFile()) {
        printTo(stderr,
                QCoreApplication::translate("VerifyCommand", "harbex: %1 is no backup list (.hxl) to verify")
                    .arg(listPath));
        return 2;
    }
    // The reading stays out of the way of everything else on the disks.
    priority::useIdleIo();
    // Declared before the signal handling and the run that use it, so it is destroyed after them.
    CancelRequest cancel;
    // SIGINT, SIGTERM and SIGHUP stop the verify between two reads.
    const StopSignals stop(cancel, {});
    PrintedReport report;
    const VerifyResult result = VerifyRun(ctx, report, cancel).run({listPath, defaultDestination(ctx), line.quick});
    return int(result.status);
}

} // namespace harbex
