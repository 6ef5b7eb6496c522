/*
 * Decides whether a scheduled backup goes ahead, and records how the run of a list ended. The
 * caller asks prepare first: a status from it ends the program, while an empty result lets the
 * backup start. Once the backup is over, ended writes its record, which a later prepare reads to
 * tell whether the next backup is due. Both find the destination by reading the list itself, and
 * both may lead to a notification about an old backup.
 */
#include "app/ScheduledStart.h"

#include "core/document/ListFile.h"
#include "core/engine/Destination.h"
#include "core/runtime/BackupAge.h"
#include "core/runtime/CommandLine.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/RunRecords.h"
#include "core/settings/SettingsStore.h"
#include "core/system/GentleRun.h"
#include "core/system/Schedule.h"
#include "core/util/FileSystem.h"
#include "gui/DesktopNotifications.h"
#include "gui/UPowerSource.h"

#include <chrono>
#include <thread>

namespace harbex {

// The program's own services, made when the caller gives none.
struct ScheduledStart::Owned {
    UPowerSource power;
    SystemctlManager manager;
    // Stays empty until the first alert needs it, so a run that raises none never connects to the
    // session bus.
    std::unique_ptr<DesktopNotifications> desktop;
};

ScheduledStart::ScheduledStart(Context& ctx, CancelRequest& cancel)
    : m_ctx(ctx),
      m_cancel(cancel),
      m_owned(std::make_unique<Owned>())
{
    m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
    m_services.power = &m_owned->power;
    m_services.manager = &m_owned->manager;
    m_services.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// m_owned stays empty here, so alertIfStale makes no notifier of its own and works with the one in
// the services, even if that is null.
ScheduledStart::ScheduledStart(Context& ctx, CancelRequest& cancel, Services services)
    : m_ctx(ctx),
      m_cancel(cancel),
      m_services(std::move(services))
{
}

// Defined here because the unique_ptr can delete Owned only where that type is complete.
ScheduledStart::~ScheduledStart() = default;

// With any other argument the startup switch does not count as scheduled.
bool ScheduledStart::isScheduled(const CommandLine& line)
{
    return line.isStartup() && (line.argument.isEmpty() || line.argument == units::kIfDue);
}

// Starts from the default destination. Each destination line that can be resolved replaces the one
// before, so the last such line wins; one that cannot be resolved leaves the earlier value
// standing.
QString ScheduledStart::destinationOf(const QString& listPath)
{
    QString destination = defaultDestination(m_ctx);
    const FsResult<QStringList> lines = readListLines(*m_ctx.fs, listPath);
    for (const QString& text : lines.value) {
        const ListLine line = classifyListLine(text);
        if (line.kind == ListLine::Kind::Destination)
            destination = destinationFrom(line.value).value_or(destination);
    }
    return destination;
}

void ScheduledStart::alertIfStale(const QString& listPath, ProgressReport& progress)
{
    RunRecords records(*m_ctx.fs, m_ctx.folders);
    DesktopNotifier* desktop = m_services.desktop;
    if (!desktop && m_owned) {
        // A notification needs the session's bus, not a display: a run from
        // the timer may have no display but still a desktop to tell.
        if (!m_owned->desktop)
            m_owned->desktop = std::make_unique<DesktopNotifications>(DesktopNotifications::sessionBus());
        desktop = m_owned->desktop.get();
    }
    BackupAge::alertIfStale(records, listPath, m_services.now(), settingNumber(m_ctx, setting::kStaleAfterDays),
                            desktop, progress);
}

std::optional<RunStatus> ScheduledStart::prepare(const CommandLine& line, ProgressReport& progress)
{
    Schedule schedule(m_ctx, *m_services.manager);
    if (!schedule.isOn())
        return RunStatus::Ok; // no schedule is on: nothing to do
    // Set only once a schedule is known to be on; ended reads it to decide about the alert.
    m_scheduled = true;
    if (settingTruth(m_ctx, setting::kGentleRuns)) {
        priority::useIdleIo();
        priority::useLowCpu();
    }
    const QString listPath = m_ctx.folders.defaultList();
    const QDateTime now = m_services.now();
    if (line.argument == units::kIfDue) {
        // A positive setting replaces the schedule's own period; zero or less falls back to it.
        const int setHours = settingNumber(m_ctx, setting::kArrivalRunHours);
        const int hours = setHours > 0 ? setHours : schedule.periodHours();
        // With 24 hours, a backup completed 23 hours ago gives 82800 < 86400 and the run is
        // skipped; at exactly 24 hours it goes ahead. It also goes ahead without a record, or when
        // the recorded time lies in the future, as after the clock was set back.
        const std::optional<RunRecord> record = RunRecords(*m_ctx.fs, m_ctx.folders).read(listPath).value;
        if (record && record->lastComplete.isValid() && record->lastComplete <= now
            && record->lastComplete.secsTo(now) < qint64(hours) * 3600) {
            progress.appendLine(
                tr("The last complete backup ended at %1: the next one is due at %2.")
                    .arg(record->lastComplete.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                         record->lastComplete.addSecs(qint64(hours) * 3600)
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
            return RunStatus::Ok;
        }
    }
    // A disk that is not plugged in is no reason for a message at every
    // scheduled run: the run is left out and recorded, and the desktop is
    // told once the backup has grown old.
    const QString destination = destinationOf(listPath);
    if (!m_ctx.fs->info(destination).isFolder()) {
        progress.appendLine(tr("The destination %1 is not there: this backup is left out.").arg(destination));
        // Recorded before the alert, which works from these same records.
        RunRecords(*m_ctx.fs, m_ctx.folders).record(listPath, {RunStatus::Unusable, true, destination, now});
        alertIfStale(listPath, progress);
        return RunStatus::Unusable;
    }
    if (settingTruth(m_ctx, setting::kWaitOnBattery)) {
        BatteryWait wait(*m_services.power, m_cancel, progress, m_services.sleep);
        // Blocks until the wait is over; false means the run was cancelled, so no backup may
        // start.
        if (!wait.untilOnMains())
            return RunStatus::ItemFailed; // stopped while it waited
    }
    return std::nullopt;
}

// Hands the result back unchanged: a record that cannot be written adds a line to the report but
// does not alter the run's status.
RunResult ScheduledStart::ended(const QString& listPath, const RunResult& result, ProgressReport& progress)
{
    const QString destination = destinationOf(listPath);
    RunRecords records(*m_ctx.fs, m_ctx.folders);
    // The destination is looked up again after the run, so one that has gone by then is recorded
    // as missing even if the result does not say so.
    const RunEnd end{result.status, result.destinationMissing || !m_ctx.fs->info(destination).isFolder(), destination,
                     m_services.now()};
    if (const Failure f = records.record(listPath, end))
        progress.appendLine(tr("How this run ended cannot be recorded in %1: %2").arg(records.path(), f.error.text));
    // A backup started by hand is recorded too, but raises no alert.
    if (m_scheduled)
        alertIfStale(listPath, progress);
    return result;
}

} // namespace harbex
