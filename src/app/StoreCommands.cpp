// The store commands of the command line: list the copies of an item,
// search every generation, restore a copy or parts of it. They need no
// window and no display: everything they say is printed.

#include "app/StoreCommands.h"

#include "core/BuildInfo.h"
#include "core/document/ListFile.h"
#include "core/engine/Destination.h"
#include "core/engine/DestinationLock.h"
#include "core/restore/CopyComparison.h"
#include "core/restore/RestoreCopy.h"
#include "core/restore/RestoreParts.h"
#include "core/restore/StoreSearch.h"
#include "core/restore/StoredItems.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/ProgressReports.h"
#include "core/runtime/RunLog.h"
#include "core/runtime/RunStatus.h"
#include "core/runtime/StopSignals.h"
#include "core/runtime/StoreCommandLine.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreLayout.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/PosixFileSystem.h"
#include "gui/QtDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace harbex {

namespace {

void print(FILE* stream, const QString& line)
{
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// A path as one printed line: control characters shown as \xNN.
QString shown(const QString& path)
{
    return visibleLine(path);
}

QString dateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

// Message boxes are printed to standard error. A question is answered Yes
// only when the command line says so (--yes), otherwise No; the file dialog
// of a restore to another place is answered with the place the command line
// gives.
class CommandLineDialogs : public UserDialogs {
public:
    bool yes = false;
    QString chosenPath;

    MsgAnswer message(const MessageBoxRequest& request) override
    {
        std::fflush(stdout);
        const QByteArray text = printedMessage(request);
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        if (request.buttons != MsgButtons::YesNo)
            return MsgAnswer::Ok;
        return yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    FileDialogResult fileDialog(const FileDialogRequest&) override
    {
        FileDialogResult result;
        result.accepted = !chosenPath.isEmpty();
        if (result.accepted)
            result.paths = {chosenPath};
        return result;
    }
};

// The services of one store command.
class StoreCommand {
    Q_DECLARE_TR_FUNCTIONS(StoreCommands)

public:
    explicit StoreCommand(const StoreCommandLine& line) : m_line(line)
    {
        m_ctx.folders = AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(),
                                                    QCoreApplication::applicationFilePath());
        m_ctx.fs = &m_fs;
        m_ctx.dialogs = &m_dialogs;
        m_ctx.headless = true;
        m_ctx.unattended = true;
        m_settings = std::make_unique<QtSettingsStore>(m_ctx.folders.settingsFile);
        m_ctx.settings = m_settings.get();
        m_dialogs.yes = line.yes;
    }

    // What SIGINT, SIGTERM and SIGHUP set (StopSignals).
    CancelRequest& cancel() { return m_cancel; }

    RunStatus run()
    {
        if (!findStore())
            return RunStatus::Unusable;
        switch (m_line.command) {
        case StoreCommandLine::Command::Copies:
            return listCopies();
        case StoreCommandLine::Command::Find:
            return find();
        case StoreCommandLine::Command::Restore:
            return restore();
        }
        return RunStatus::Unusable;
    }

private:
    RunStatus unusable(const QString& text)
    {
        print(stderr, QStringLiteral("harbex: ") + text);
        return RunStatus::Unusable;
    }

    bool findStore();
    bool findItem();
    RunStatus listCopies();
    RunStatus find();
    RunStatus restore();
    RunStatus restoreWhole(const restore::StoredCopy& copy);
    RunStatus restoreParts(const restore::StoredCopy& copy);
    RunStatus wouldReplace(const restore::RestoreCounts& counts, const QString& place);
    void startRunLog();
    RunStatus endRunLog(RunStatus status);

    const StoreCommandLine& m_line;
    Context m_ctx;
    PosixFileSystem m_fs;
    CommandLineDialogs m_dialogs;
    std::unique_ptr<QtSettingsStore> m_settings;
    PrintedReport m_printed; // the report of a restore goes to standard output, line by line
    ProgressReport* m_progress = &m_printed;
    CancelRequest m_cancel;
    std::unique_ptr<RunLog> m_log;
    std::unique_ptr<LoggedReport> m_loggedReport;
    std::unique_ptr<LoggedDialogs> m_loggedDialogs;
    QString m_store;
    QList<restore::StoredItem> m_items;
    restore::StoredItem m_item;
    QList<restore::StoredCopy> m_listed; // the item's copies
    QString m_copyGiven;                 // PATH named a stored copy itself
};

// The store: --store; the folder of a stored copy given as PATH; the
// destination of --list (or of the LIST after the pattern of --find, which
// may also name the store folder itself); else the default list's.
bool StoreCommand::findStore()
{
    const bool find = m_line.command == StoreCommandLine::Command::Find;
    QString listPath = m_line.listPath;
    if (!m_line.storeFolder.isEmpty()) {
        m_store = m_line.storeFolder;
    } else if (!find && store::isCopyName(path::fileName(m_line.path))) {
        m_copyGiven = path::withoutTrailingSeparator(m_line.path);
        m_store = path::parentPath(m_copyGiven);
    } else if (find && !listPath.isEmpty() && m_fs.info(listPath).isFolder()) {
        m_store = path::withoutTrailingSeparator(listPath);
    } else {
        if (listPath.isEmpty()) {
            listPath = m_ctx.folders.defaultList();
        } else if (!m_fs.info(listPath).isFile()) {
            unusable(tr("The list does not exist: %1").arg(shown(listPath)));
            return false;
        }
        std::optional<QString> destination;
        if (m_fs.info(listPath).isFile()) {
            const Outcome<std::optional<QString>> named = listDestination(m_ctx, listPath);
            if (named.failure) {
                unusable(errorBoxText(named.failure).replace(QStringLiteral("\r\n"), QStringLiteral(" - ")));
                return false;
            }
            destination = named.value;
        }
        m_store = destination ? *destination : defaultDestination(m_ctx);
    }
    if (!m_fs.info(m_store).isFolder()) {
        unusable(tr("The store folder does not exist: %1").arg(shown(m_store)));
        return false;
    }
    return true;
}

// The stored item of PATH (an item path as a list holds it, or a stored
// copy's path).
bool StoreCommand::findItem()
{
    const Outcome<QList<restore::StoredItem>> items = restore::listStoredItems(m_fs, m_store);
    if (items.failure && items.value.isEmpty()) {
        unusable(errorBoxText(items.failure).replace(QStringLiteral("\r\n"), QStringLiteral(" - ")));
        return false;
    }
    m_items = items.value;
    const restore::StoredItem* item = nullptr;
    if (!m_copyGiven.isEmpty()) {
        item = restore::itemOfCopy(m_items, m_copyGiven);
    } else {
        const int index = restore::indexOfItemRecordedFor(m_fs, m_store, m_items, m_line.path);
        item = index < 0 ? nullptr : &m_items.at(index);
    }
    if (!item) {
        unusable(tr("No copies of %1 are stored in %2").arg(shown(m_line.path), shown(m_store)));
        return false;
    }
    m_item = *item;
    return true;
}

// One line per copy: its number, when it was copied, the item's date it
// holds, its size in bytes and its path in the store.
RunStatus StoreCommand::listCopies()
{
    if (!findItem())
        return RunStatus::Unusable;
    const Outcome<QList<restore::StoredCopy>> copies = restore::listCopies(m_fs, m_store, m_item);
    for (const restore::StoredCopy& c : copies.value) {
        print(stdout,
              c.key + QLatin1Char('\t') + dateText(c.copied) + QLatin1Char('\t') + dateText(c.date) + QLatin1Char('\t')
                  + QString::number(qMax<qint64>(c.bytes, 0)) + QLatin1Char('\t') + shown(c.path));
    }
    if (copies.failure) {
        print(stderr,
              QStringLiteral("harbex: ")
                  + errorBoxText(copies.failure).replace(QStringLiteral("\r\n"), QStringLiteral(" - ")));
        return RunStatus::ItemFailed;
    }
    return RunStatus::Ok;
}

// One line per name found: the copy's number, the entry's date and size
// ("-" for a folder), the item's path, and the path inside the copy (a
// folder's with a trailing "/").
RunStatus StoreCommand::find()
{
    const auto printHit = [](const restore::SearchHit& hit) {
        const QString item = joinPath(hit.item.location, hit.item.itemName);
        QString inside = hit.relPath;
        if (hit.info.isFolder())
            inside += kSep;
        const QString size = hit.info.isFolder() ? QStringLiteral("-") : QString::number(hit.size());
        print(stdout,
              hit.copyKey + QLatin1Char('\t') + dateText(hit.modified()) + QLatin1Char('\t') + size + QLatin1Char('\t')
                  + shown(item) + QLatin1Char('\t') + shown(inside));
    };
    const restore::SearchOutcome found = restore::searchStore(m_fs, m_store, m_line.path, printHit, &m_cancel);
    std::fflush(stdout);
    for (const Failure& f : found.failures)
        print(stderr,
              QStringLiteral("harbex: ") + errorBoxText(f).replace(QStringLiteral("\r\n"), QStringLiteral(" - ")));
    if (found.storeUnreadable)
        return RunStatus::Unusable;
    print(stderr, tr("%1 found in %2 copies of %3").arg(found.hits).arg(found.copiesSearched).arg(shown(m_store)));
    return found.failures.isEmpty() ? RunStatus::Ok : RunStatus::ItemFailed;
}

RunStatus StoreCommand::restore()
{
    if (!findItem())
        return RunStatus::Unusable;
    m_listed = restore::listCopies(m_fs, m_store, m_item).value;
    int wanted = m_line.copyNumber;
    if (!m_copyGiven.isEmpty()) {
        const int named = store::copyNumberOf(path::fileName(m_copyGiven));
        if (wanted != 0 && wanted != named)
            return unusable(tr("The path names copy %1, and --copy another one.").arg(restore::copyKey(named)));
        wanted = named;
    }
    if (wanted == 0)
        wanted = 1;
    const restore::StoredCopy* copy = nullptr;
    for (const restore::StoredCopy& c : std::as_const(m_listed)) {
        if (c.number == wanted)
            copy = &c;
    }
    if (!copy)
        return unusable(tr("Copy %1 of %2 is not stored in %3")
                            .arg(restore::copyKey(wanted),
                                 shown(m_item.originalPath().isEmpty() ? m_line.path : m_item.originalPath()),
                                 shown(m_store)));
    if (!m_line.toFolder.isEmpty() && !m_fs.info(m_line.toFolder).isFolder())
        return unusable(tr("The folder to restore to does not exist: %1").arg(shown(m_line.toFolder)));
    startRunLog();
    const RunStatus status = m_line.only.isEmpty() ? restoreWhole(*copy) : restoreParts(*copy);
    return endRunLog(status);
}

// The whole copy, as "Restore to orginal location" or, with --to, "Restore
// to selected location" restore it. Without --yes nothing is replaced: what
// would be is said, and the command ends with status 2.
RunStatus StoreCommand::restoreWhole(const restore::StoredCopy& copy)
{
    const QString target =
        m_line.toFolder.isEmpty() ? m_item.originalPath() : joinPath(m_line.toFolder, m_item.itemName);
    if (target.isEmpty())
        return unusable(
            tr("The folder this item came from is not known or no longer there; restore it with --to "
               "FOLDER."));
    if (!m_line.yes && m_fs.linkInfo(target).exists()) {
        DestinationLock storeLock(m_ctx, *m_progress, m_cancel);
        if (storeLock.take(m_store, ErrorSite::RestoreCopy, 10, [this](const Failure& f) { showFailure(m_dialogs, f); })
            != DestinationLock::Status::Held)
            return RunStatus::ItemFailed;
        const Outcome<restore::RestoreCounts> counts = restore::restoreCounts(m_fs, copy.path, target);
        storeLock.release();
        return wouldReplace(counts.value, target);
    }
    m_dialogs.chosenPath = m_line.toFolder.isEmpty() ? QString() : target;
    const restore::RestoreRequest request{m_store, &m_item, &copy, m_listed, !m_line.toFolder.isEmpty()};
    const restore::RestoreResult result = restore::RestoreJob(m_ctx, *m_progress, m_cancel).run(request);
    using Status = restore::RestoreResult::Status;
    switch (result.status) {
    case Status::Restored:
        return RunStatus::Ok;
    case Status::Failed:
    case Status::Cancelled:
        return RunStatus::ItemFailed;
    case Status::NothingSelected:
    case Status::Declined:
    case Status::Refused:
        break;
    }
    return RunStatus::Unusable;
}

// The parts given with --only: paths inside the copy, or absolute paths
// inside the item's folder.
RunStatus StoreCommand::restoreParts(const restore::StoredCopy& copy)
{
    restore::PartsRequest request;
    request.storeFolder = m_store;
    request.item = m_item;
    request.copy = copy;
    request.listedCopies = m_listed;
    request.toFolder = m_line.toFolder;
    const QString itemPath = m_item.originalPath();
    for (const QString& part : m_line.only) {
        if (part.startsWith(kSep)) {
            if (itemPath.isEmpty() || !path::isSameOrInside(part, itemPath) || part == itemPath)
                return unusable(tr("This path does not lie inside the item %1: %2")
                                    .arg(shown(itemPath.isEmpty() ? m_line.path : itemPath), shown(part)));
            request.parts.append(part.mid(itemPath.size() + 1));
        } else {
            request.parts.append(part);
        }
    }
    const restore::PartsResult result = restore::PartsRestoreJob(m_ctx, *m_progress, m_cancel).run(request);
    using Status = restore::PartsResult::Status;
    switch (result.status) {
    case Status::Restored:
        return RunStatus::Ok;
    case Status::Failed:
    case Status::Cancelled:
        return RunStatus::ItemFailed;
    case Status::Declined:
        return wouldReplace(result.counts, m_line.toFolder.isEmpty() ? itemPath : m_line.toFolder);
    case Status::Refused:
        break;
    }
    return RunStatus::Unusable;
}

// A restore that would replace files without --yes: what it would replace,
// and status 2.
RunStatus StoreCommand::wouldReplace(const restore::RestoreCounts& counts, const QString& place)
{
    for (const QString& path : counts.replacedPaths)
        print(stdout, tr("Would replace: %1").arg(shown(path)));
    return unusable(tr("Nothing was restored in %1, since files there would be replaced (replaced: %2, added: %3). "
                       "Run again with --yes to replace them; what is there is kept as a safety copy first.")
                        .arg(shown(place))
                        .arg(counts.replaced)
                        .arg(counts.added));
}

// A restore is kept in the run log like every run without a window.
void StoreCommand::startRunLog()
{
    FsError failure;
    m_log = RunLog::start(m_fs, m_ctx.folders, &failure);
    if (!m_log) {
        print(stderr,
              QCoreApplication::translate("Program", "The report of this run cannot be kept in %1: %2")
                  .arg(runLogPath(m_ctx.folders), failure.text));
        return;
    }
    QStringList command{m_ctx.folders.programName()};
    command += QCoreApplication::arguments().mid(1);
    m_log->writeLine(QCoreApplication::translate("Program", "Harbex %1, started %2: %3")
                         .arg(QString::fromUtf8(BuildInfo::fullVersion),
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              command.join(QLatin1Char(' '))));
    m_loggedReport = std::make_unique<LoggedReport>(m_printed, *m_log);
    m_loggedDialogs = std::make_unique<LoggedDialogs>(m_dialogs, *m_log);
    m_progress = m_loggedReport.get();
    m_ctx.dialogs = m_loggedDialogs.get();
}

RunStatus StoreCommand::endRunLog(RunStatus status)
{
    if (m_log)
        m_log->writeLine(QCoreApplication::translate("Program", "Ended with exit status %1").arg(int(status)));
    return status;
}

} // namespace

bool isStoreCommand(const QStringList& arguments)
{
    return StoreCommandLine::recognises(arguments);
}

int runStoreCommand(int argc, char** argv, const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::companyName));
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::executableName));
    QString here;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        here = pathFromBytes(QByteArray(cwd));
        ::free(cwd);
    }
    const StoreCommandLine line = StoreCommandLine::parse(arguments, here);
    if (!line.error.isEmpty()) {
        print(stderr, QStringLiteral("harbex: ") + line.error + QStringLiteral(" (see harbex --help)"));
        return int(RunStatus::Unusable);
    }
    StoreCommand command(line);
    // A signal stops a restore between two files, as a stop from the window
    // does; the command goes on to its end and its report.
    const StopSignals stop(command.cancel(), {});
    const RunStatus status = command.run();
    std::fflush(stdout);
    std::fflush(stderr);
    return int(status);
}

} // namespace harbex
