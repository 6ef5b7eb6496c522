/*
 * Keeps a run's log file and puts it in front of the report and the dialogs. RunLog::start() makes
 * the folder, shifts the older logs up by one number and opens an empty current log, which the
 * returned object closes when destroyed. LoggedReport and LoggedDialogs write to that log first,
 * then forward the call to the object they wrap. Step lines beyond kRunLogStepLines are only
 * counted, and the count is logged before the closing line or at destruction.
 */
#include "core/runtime/RunLog.h"

#include "core/runtime/AppFolders.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/ShownText.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harbex {

namespace {

bool isMissing(const FsError& e)
{
    return e.code == ENOENT || e.code == ENOTDIR;
}

// Creates the folder and the missing folders above it.
FsError makeFolders(FileSystem& fs, const QString& folder)
{
    if (fs.info(folder).isFolder())
        return {};
    // With only /a present, /a/b/c recurses up to /a, then makes b and c on the way back.
    const qsizetype cut = folder.lastIndexOf(kSep);
    if (cut > 0) {
        if (const FsError e = makeFolders(fs, folder.left(cut)))
            return e;
    }
    const FsError e = fs.makeFolder(folder);
    // Someone else may have made the folder since the check above; that counts as success, but a
    // plain file of that name stays an error.
    return e.code == EEXIST && fs.info(folder).isFolder() ? FsError{} : e;
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write() may take only part of the bytes: if 4 of 10 go out, the next turn sends the
        // other 6.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a full disk costs the log its lines, never the run
        data += n;
        left -= n;
    }
}

} // namespace

QString runLogFolder(const AppFolders& folders)
{
    return joinPath(folders.dataDir, QStringLiteral("logs"));
}

QString runLogPath(const AppFolders& folders, int age)
{
    const QString name = QStringLiteral("harbex.log");
    // Age 0 is harbex.log, age 2 is harbex.log.2.
    return joinPath(runLogFolder(folders), age == 0 ? name : name + QLatin1Char('.') + QString::number(age));
}

FsError rotateRunLogs(FileSystem& fs, const AppFolders& folders)
{
    const FsError removed = fs.removeFile(runLogPath(folders, kOlderRunLogs));
    if (removed && !isMissing(removed))
        return removed;
    // Goes from the oldest down so that each target name is already free. Were kOlderRunLogs 3, .3
    // is removed, then .2 becomes .3, .1 becomes .2 and harbex.log becomes .1. A missing log is
    // skipped.
    for (int age = kOlderRunLogs - 1; age >= 0; --age) {
        const FsError moved = fs.rename(runLogPath(folders, age), runLogPath(folders, age + 1));
        if (moved && !isMissing(moved))
            return moved;
    }
    return {};
}

RunLog::~RunLog()
{
    if (m_fd < 0)
        return;
    writeLeftOutCount();
    ::close(m_fd);
}

std::unique_ptr<RunLog> RunLog::start(FileSystem& fs, const AppFolders& folders, FsError* error)
{
    FsError failure = makeFolders(fs, runLogFolder(folders));
    // Must come before the open below, whose O_TRUNC would empty the log of the run before.
    if (!failure)
        failure = rotateRunLogs(fs, folders);
    const QString path = runLogPath(folders);
    int fd = -1;
    if (!failure) {
        // Never through a link someone put in its place; another run that
        // started meanwhile keeps writing into the file it has open.
        fd = ::open(pathToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                    0600);
        if (fd < 0)
            failure = FsError::fromErrno(errno);
    }
    if (failure) {
        if (error)
            *error = failure;
        return nullptr;
    }
    return std::unique_ptr<RunLog>(new RunLog(fd, path));
}

void RunLog::writeLine(const QString& text)
{
    // The log holds the plain text: no directional isolates of the windows.
    QString line = withoutIsolates(text);
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QByteArray bytes = pathToBytes(line);
    bytes.append('\n');
    // Text and newline share one buffer, so a line normally reaches the file in a single appending
    // write.
    writeAll(m_fd, bytes);
}

void RunLog::writeStepLine(const QString& text)
{
    if (m_stepLines >= kRunLogStepLines) {
        ++m_leftOut;
        return;
    }
    ++m_stepLines;
    writeLine(text);
}

void RunLog::writeLeftOutCount()
{
    if (m_leftOut == 0)
        return;
    writeLine(QCoreApplication::translate("RunLog",
                                          "%1 more per-file lines of this run are left out of the log "
                                          "(it keeps the first %2).")
                  .arg(m_leftOut)
                  .arg(kRunLogStepLines));
    // Cleared so that the destructor does not repeat the note after a finished job.
    m_leftOut = 0;
}

QString reportLineOf(const ProgressStep& step)
{
    return step.title + QStringLiteral(": ") + step.message + QStringLiteral(" - ") + step.detail;
}

void LoggedReport::show(const ProgressStep& step)
{
    m_log.writeStepLine(reportLineOf(step));
    m_report.show(step);
}

void LoggedReport::appendLine(const QString& line)
{
    // Not subject to the step limit: these lines are logged however many steps came before.
    m_log.writeLine(line);
    m_report.appendLine(line);
}

void LoggedReport::finish(bool pause)
{
    m_log.writeLeftOutCount();
    m_log.writeLine(QStringLiteral("Done"));
    m_report.finish(pause);
}

void LoggedReport::finishWithFailures(bool pause, const QString& closingLine)
{
    m_log.writeLeftOutCount();
    m_log.writeLine(closingLine);
    // Calls the wrapped report's own version; the inherited one would go through finish() and log
    // "Done" after the failure line.
    m_report.finishWithFailures(pause, closingLine);
}

MsgAnswer LoggedDialogs::message(const MessageBoxRequest& request)
{
    // Logged before the box opens, so the text is there even while the answer is awaited; the
    // answer itself is not logged.
    m_log.writeLine(request.text);
    return m_dialogs.message(request);
}

} // namespace harbex
