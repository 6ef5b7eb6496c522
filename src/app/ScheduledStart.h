#pragma once

#include "core/engine/BackupRun.h"
#include "core/runtime/RunStatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace harbex {

struct CommandLine;
struct Context;
class CancelRequest;
class DesktopNotifier;
class PowerSource;
class ProgressReport;
class ServiceManager;

// The runs nobody started by hand, and the records every list run leaves.
//
// "/S" (the logon entry, the timer) and "/S --if-due" (the destination
// appeared) back up the default list when a schedule is on. Such a run
// first lowers its priority (setting GentleRuns), leaves itself out when
// the destination is not there (recording it), with "--if-due" when the
// last complete run is younger than the period, and waits while the
// computer runs on battery (setting WaitOnBattery). At its end the desktop
// is told when the last complete backup has grown old (BackupAge).
class ScheduledStart {
    Q_DECLARE_TR_FUNCTIONS(ScheduledStart)

public:
    // The services it asks: the clock (UTC), the power source, the service
    // manager, the desktop (null: none) and a sleep; the program's own by
    // default.
    struct Services {
        std::function<QDateTime()> now;
        PowerSource* power = nullptr;
        ServiceManager* manager = nullptr;
        DesktopNotifier* desktop = nullptr;
        std::function<void(int ms)> sleep;
    };

    ScheduledStart(Context& ctx, CancelRequest& cancel);
    ScheduledStart(Context& ctx, CancelRequest& cancel, Services services);
    ~ScheduledStart();

    // Whether the command line starts a run nobody started by hand.
    static bool isScheduled(const CommandLine& line);

    // Before the run: the status to end with when there is to be no run,
    // nullopt to go ahead and back up the default list.
    std::optional<RunStatus> prepare(const CommandLine& line, ProgressReport& progress);

    // At the end of a run of a list: records how it ended and, for a
    // scheduled run, tells the desktop when the backup has grown old. Gives
    // the result back as it is.
    RunResult ended(const QString& listPath, const RunResult& result, ProgressReport& progress);

private:
    struct Owned;
    QString destinationOf(const QString& listPath);
    void alertIfStale(const QString& listPath, ProgressReport& progress);

    Context& m_ctx;
    CancelRequest& m_cancel;
    std::unique_ptr<Owned> m_owned;
    Services m_services;
    bool m_scheduled = false;
};

} // namespace harbex
