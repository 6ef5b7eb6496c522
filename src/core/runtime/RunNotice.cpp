/*
 * Turns the end status of a run without a window into a notice and brings it to the user.
 * runNotice builds the words, or nothing on success, and announceRunEnd tries the desktop first
 * and a message box second.
 */
#include "core/runtime/RunNotice.h"

#include "core/runtime/Interaction.h"

namespace harbex {

namespace {

QString titleOf(const RunJob& job)
{
    switch (job.kind) {
    case RunJob::Kind::DefaultList:
        return QCoreApplication::translate("RunNotice", "The backup of the default list did not go through");
    case RunJob::Kind::List:
    case RunJob::Kind::OnePath:
        return QCoreApplication::translate("RunNotice", "The backup of %1 did not go through").arg(job.subject);
    case RunJob::Kind::DeleteTempFiles:
        // Leaves the switch for the return below it, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return QCoreApplication::translate("RunNotice", "Deleting temporary files did not go through");
}

} // namespace

std::optional<RunNotice> runNotice(const RunJob& job, RunStatus status, const QString& logPath)
{
    if (status == RunStatus::Ok)
        return std::nullopt;
    RunNotice notice;
    notice.title = titleOf(job);
    // Unusable alone is urgent; whatever other status is not Ok gets the milder text about failed
    // items.
    notice.urgent = status == RunStatus::Unusable;
    notice.text = notice.urgent
        ? QCoreApplication::translate("RunNotice", "The command line or the list could not be used.")
        : QCoreApplication::translate("RunNotice", "Some items or files failed.");
    notice.logPath = logPath;
    // The text always has two parts, the cause and, on a new line, where the report is or that
    // there is none.
    notice.text += QLatin1Char('\n');
    notice.text += logPath.isEmpty()
        ? QCoreApplication::translate("RunNotice", "No report of the run could be kept.")
        : QCoreApplication::translate("RunNotice", "The report of the run is in %1").arg(logPath);
    return notice;
}

void announceRunEnd(const RunJob& job, RunStatus status, const QString& logPath, DesktopNotifier* desktop,
                    UserDialogs& dialogs)
{
    const std::optional<RunNotice> notice = runNotice(job, status, logPath);
    if (!notice)
        return;
    // A null desktop and a notify that returns false both fall through to the message box, so a
    // failure is not dropped for want of a desktop.
    if (desktop && desktop->notify(*notice))
        return;
    // The box gets title and text in one string, with the title as its first line.
    dialogs.message(MessageBoxRequest::ok(notice->title + QLatin1Char('\n') + notice->text, MsgIcon::Warning));
}

} // namespace harbex
