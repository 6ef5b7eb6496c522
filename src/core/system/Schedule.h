#pragma once

#include "core/system/ScheduleUnits.h"
#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harbex {

struct Context;

// The user's service manager (systemd --user), as the schedule drives it.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // Whether a user manager answers for this session.
    virtual bool available() = 0;
    // Runs "systemctl --user" with the arguments; what it said on standard
    // error when it did not go through.
    virtual FsError systemctl(const QStringList& arguments) = 0;
};

// systemctl itself, started with its arguments as a list (never through a
// shell), waited for at most timeoutMs.
class SystemctlManager : public ServiceManager {
public:
    bool available() override;
    FsError systemctl(const QStringList& arguments) override;
    int timeoutMs = 30000;
};

// What the user asks for: how often, and whether the arrival of the
// destination (plugging in the disk that holds it) starts a run too.
struct ScheduleChoice {
    Frequency frequency = Frequency::Off;
    bool whenDestinationAppears = false;
    QString destination; // the default list's destination
};

// What came of a choice.
struct ScheduleOutcome {
    Failure failure;
    // The session has no user manager: the timer and the path could not be
    // set up. crontabLine is the line that runs the backup from cron
    // instead (empty when the choice needs none), message says so.
    bool noServiceManager = false;
    QString crontabLine;
    QString message;
};

// The schedule of the default list: the logon entry (Autostart) for
// "at logon", the units of the user's service manager for the timers and
// for the destination's arrival. A choice replaces the one before: the
// logon entry goes when a timer comes, and the other way round, so that a
// logon does not run the backup twice (the timer catches up missed runs at
// the next start anyway).
class Schedule {
    Q_DECLARE_TR_FUNCTIONS(Schedule)

public:
    Schedule(Context& ctx, ServiceManager& manager);

    // The schedule as it stands: the timer's frequency when its unit is
    // there, at logon when the logon entry is, otherwise the frequency last
    // chosen where no manager could take it (the crontab line), or Off.
    Frequency frequency();
    bool backsUpWhenDestinationAppears() const;
    // Whether "/S" backs up: some schedule is on.
    bool isOn() { return frequency() != Frequency::Off || backsUpWhenDestinationAppears(); }
    // The period of the schedule in hours: 1, 24 or 168; 24 at logon or off.
    int periodHours();

    // Writes, enables, disables and removes what the choice needs. A failed
    // step puts the units back as they were before the choice.
    ScheduleOutcome choose(const ScheduleChoice& choice);

    // What the outcome says when the destination's arrival was asked for
    // and no service manager can watch for it.
    static QString arrivalNeedsManagerText();

private:
    ScheduleOutcome withoutManager(const ScheduleChoice& choice);
    Failure applyUnits(const ScheduleChoice& choice);
    Failure writeUnit(const QString& name, const QByteArray& text, int line);
    Failure removeUnits(const QStringList& names, int line);
    Failure run(const QStringList& arguments, int line);
    Failure setTimer(Frequency frequency);
    Failure setArrival(bool on, const QString& destination);
    QString mountUnitOf(const QString& destination) const;
    QString unitPath(const QString& name) const;

    Context& m_ctx;
    ServiceManager& m_manager;
};

QString frequencyName(Frequency frequency);
Frequency frequencyFromName(const QString& name);

} // namespace harbex
