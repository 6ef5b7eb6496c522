/*
 * Turns the user's choice of schedule into a logon entry, units for the user's service manager or
 * a crontab line to add by hand, and reads the current schedule back. choose is the way in: it
 * looks for a manager if the choice needs one, sets the logon entry, lets applyUnits write and
 * enable the units, and saves the settings last. No schedule is kept in memory, so frequency
 * consults the unit files, the saved setting and the logon entry when called. The number passed
 * along with a step goes into its Failure and differs from step to step.
 */
#include "core/system/Schedule.h"

#include "core/runtime/Context.h"
#include "core/settings/SettingsStore.h"
#include "core/system/Autostart.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"

#include <QProcess>

#include <cerrno>

namespace harbex {

namespace {

constexpr qint64 kMaxUnitBytes = 64 * 1024;

// ECHILD stands for any failure of the systemctl process, whether it did not start, gave no answer
// or reported an error; the text tells them apart. Trimming drops the line break that ends its
// error output.
FsError processFailure(const QString& text)
{
    return FsError::make(ECHILD, text.trimmed());
}

} // namespace

// The query has to be answered by the user manager itself, so a zero exit shows that one is
// running. A systemctl that is not installed ends in the first branch, as waiting for a process
// that never started fails.
bool SystemctlManager::available()
{
    QProcess process;
    process.start(QStringLiteral("systemctl"),
                  {QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("--property=Version")});
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

FsError SystemctlManager::systemctl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted(timeoutMs))
        return processFailure(QStringLiteral("systemctl: ") + process.errorString());
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return processFailure(QStringLiteral("systemctl --user %1: no answer").arg(arguments.join(QLatin1Char(' '))));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        return processFailure(QStringLiteral("systemctl --user %1: %2").arg(arguments.join(QLatin1Char(' ')), said));
    }
    return {};
}

QString frequencyName(Frequency frequency)
{
    switch (frequency) {
    case Frequency::AtLogon:
        return QStringLiteral("AtLogon");
    case Frequency::Hourly:
        return QStringLiteral("Hourly");
    case Frequency::Daily:
        return QStringLiteral("Daily");
    case Frequency::Weekly:
        return QStringLiteral("Weekly");
    case Frequency::Off:
        break;
    }
    return QStringLiteral("Off");
}

Frequency frequencyFromName(const QString& name)
{
    for (Frequency f : {Frequency::AtLogon, Frequency::Hourly, Frequency::Daily, Frequency::Weekly}) {
        if (name.compare(frequencyName(f), Qt::CaseInsensitive) == 0)
            return f;
    }
    return Frequency::Off;
}

Schedule::Schedule(Context& ctx, ServiceManager& manager) : m_ctx(ctx), m_manager(manager)
{
}

QString Schedule::unitPath(const QString& name) const
{
    return joinPath(units::unitFolder(m_ctx.folders), name);
}

Frequency Schedule::frequency()
{
    const FsResult<QByteArray> timer = m_ctx.fs->readFile(unitPath(units::kTimer), kMaxUnitBytes);
    // A timer whose OnCalendar is none of the three known words does not end the search; the saved
    // setting and the logon entry are consulted next.
    if (timer.ok()) {
        if (const std::optional<Frequency> f = units::timerFrequency(timer.value))
            return *f;
    }
    const Frequency chosen = frequencyFromName(settingText(m_ctx, setting::kSchedule));
    // withoutManager saves the frequency but writes no units, so a saved timer frequency counts
    // here only while the service unit is missing. With "Daily" saved and no such unit the answer
    // is Daily; a saved "AtLogon" has no calendar and is left to the logon entry.
    if (units::calendarOf(chosen) && !m_ctx.fs->info(unitPath(units::kService)).exists())
        return chosen; // run from the crontab line
    if (Autostart(m_ctx).entryExists(m_ctx.folders.programName()).value)
        return Frequency::AtLogon;
    return Frequency::Off;
}

bool Schedule::backsUpWhenDestinationAppears() const
{
    return m_ctx.fs->info(unitPath(units::kPath)).isFile();
}

int Schedule::periodHours()
{
    switch (frequency()) {
    case Frequency::Hourly:
        return 1;
    case Frequency::Weekly:
        return 24 * 7;
    case Frequency::Daily:
    case Frequency::AtLogon:
    case Frequency::Off:
        break;
    }
    return 24;
}

Failure Schedule::writeUnit(const QString& name, const QByteArray& text, int line)
{
    if (const FsError e = path::makeFolderPath(*m_ctx.fs, units::unitFolder(m_ctx.folders)))
        return Failure::at(ErrorSite::Schedule, line, e);
    if (const FsError e = m_ctx.fs->writeFile(unitPath(name), text, true))
        return Failure::at(ErrorSite::Schedule, line, e);
    return {};
}

Failure Schedule::removeUnits(const QStringList& names, int line)
{
    for (const QString& name : names) {
        const FsError e = m_ctx.fs->removeFile(unitPath(name));
        // A file or folder that is not there counts as removed, so this can run whether or not the
        // units were ever written. Any other error stops at that name and leaves the later ones.
        if (e && e.code != ENOENT && e.code != ENOTDIR)
            return Failure::at(ErrorSite::Schedule, line, e);
    }
    return {};
}

Failure Schedule::run(const QStringList& arguments, int line)
{
    if (const FsError e = m_manager.systemctl(arguments))
        return Failure::at(ErrorSite::Schedule, line, e);
    return {};
}

// Names the mount unit behind the destination: "/media/usb/backup" on a volume rooted at
// "/media/usb" gives "media-usb.mount". An unknown volume or the root file system gives an empty
// name, which setArrival and applyUnits take as no mount to bind to.
QString Schedule::mountUnitOf(const QString& destination) const
{
    const FsResult<VolumeInfo> volume = m_ctx.fs->volume(destination);
    if (!volume.ok() || volume.value.root.isEmpty() || volume.value.root == QString(kSep))
        return {};
    return units::mountUnitName(volume.value.root);
}

// Writes the timer and the service it starts, or removes them.
Failure Schedule::setTimer(Frequency frequency)
{
    const bool there = m_ctx.fs->info(unitPath(units::kTimer)).exists();
    if (!units::calendarOf(frequency)) {
        // systemctl disable needs the unit's file, so it is called only when the timer is there,
        // and before removeUnits deletes it.
        if (there) {
            if (const Failure f = run({QStringLiteral("disable"), QStringLiteral("--now"), units::kTimer}, 10))
                return f;
        }
        return removeUnits({units::kTimer, units::kService}, 20);
    }
    const std::optional<QByteArray> service = units::serviceUnit(m_ctx.folders.programPath);
    if (!service) {
        return Failure::at(
            ErrorSite::Schedule, 30,
            FsError::make(
                EINVAL,
                tr("The service manager cannot start the program from its path: %1").arg(m_ctx.folders.programPath)));
    }
    // The service goes first, so that a failed write leaves no new timer naming a service that was
    // not written.
    if (const Failure f = writeUnit(units::kService, *service, 40))
        return f;
    return writeUnit(units::kTimer, units::timerUnit(frequency), 50);
}

// Writes the path unit and the service it starts, or removes them.
Failure Schedule::setArrival(bool on, const QString& destination)
{
    const QStringList both{units::kPath, units::kAppearedService};
    if (!on) {
        if (backsUpWhenDestinationAppears()) {
            if (const Failure f = run(QStringList{QStringLiteral("disable"), QStringLiteral("--now")} + both, 60))
                return f;
        }
        return removeUnits(both, 70);
    }
    // Both texts are built before either is written, so a destination or program path that cannot
    // be put into a unit fails with the arrival's files untouched.
    const std::optional<QByteArray> path = units::pathUnit(destination);
    const std::optional<QByteArray> service =
        units::appearedServiceUnit(m_ctx.folders.programPath, mountUnitOf(destination));
    if (!path) {
        return Failure::at(ErrorSite::Schedule, 80,
                           FsError::make(EINVAL,
                                         tr("The service manager cannot watch the destination %1: its path "
                                            "has blanks at either end or characters it cannot hold")
                                             .arg(destination)));
    }
    if (!service) {
        return Failure::at(
            ErrorSite::Schedule, 90,
            FsError::make(
                EINVAL,
                tr("The service manager cannot start the program from its path: %1").arg(m_ctx.folders.programPath)));
    }
    if (const Failure f = writeUnit(units::kAppearedService, *service, 100))
        return f;
    return writeUnit(units::kPath, *path, 110);
}

QString Schedule::arrivalNeedsManagerText()
{
    return tr(
        "This session has no service manager of its own (systemd --user), so Harbex cannot "
        "start a backup when the destination appears.");
}

// Nothing is written: the logon entry stays as it is, so that the backups
// at logon go on until the crontab line is in place.
ScheduleOutcome Schedule::withoutManager(const ScheduleChoice& choice)
{
    ScheduleOutcome out;
    out.noServiceManager = true;
    out.crontabLine = units::crontabLine(choice.frequency, m_ctx.folders.programPath).value_or(QString());
    switch (choice.frequency) {
    case Frequency::Hourly:
        out.message =
            tr("This session has no service manager of its own (systemd --user), so Harbex cannot "
               "start its backups by itself. To back up every hour, add this line to your crontab "
               "(crontab -e):");
        break;
    case Frequency::Daily:
        out.message =
            tr("This session has no service manager of its own (systemd --user), so Harbex cannot "
               "start its backups by itself. To back up every day, add this line to your crontab "
               "(crontab -e):");
        break;
    case Frequency::Weekly:
        out.message =
            tr("This session has no service manager of its own (systemd --user), so Harbex cannot "
               "start its backups by itself. To back up every week, add this line to your crontab "
               "(crontab -e):");
        break;
    case Frequency::Off:
    case Frequency::AtLogon:
        out.message = arrivalNeedsManagerText();
        break;
    }
    if (units::calendarOf(choice.frequency))
        saveSetting(m_ctx, setting::kSchedule.name(), frequencyName(choice.frequency));
    return out;
}

Failure Schedule::applyUnits(const ScheduleChoice& choice)
{
    const bool timer = units::calendarOf(choice.frequency).has_value();
    Failure failure = setTimer(choice.frequency);
    if (!failure)
        failure = setArrival(choice.whenDestinationAppears, choice.destination);
    // The manager works from the unit files it last loaded; without the reload, starting the units
    // below could use their old text.
    if (!failure)
        failure = run({QStringLiteral("daemon-reload")}, 120);
    if (!failure && timer)
        failure = run({QStringLiteral("enable"), QStringLiteral("--now"), units::kTimer}, 130);
    if (!failure && choice.whenDestinationAppears) {
        failure = run({QStringLiteral("enable"), QStringLiteral("--now"), units::kPath}, 140);
        // The service has an [Install] section only when there is a mount unit, so only then is
        // there something to enable. Without --now the enabling itself starts no backup.
        if (!failure && !mountUnitOf(choice.destination).isEmpty())
            failure = run({QStringLiteral("enable"), units::kAppearedService}, 150);
    }
    if (failure) {
        // Nothing half set up stays behind.
        m_manager.systemctl({QStringLiteral("disable"), units::kTimer, units::kPath, units::kAppearedService});
        removeUnits({units::kTimer, units::kService, units::kPath, units::kAppearedService}, 160);
        m_manager.systemctl({QStringLiteral("daemon-reload")});
    }
    return failure;
}

ScheduleOutcome Schedule::choose(const ScheduleChoice& choice)
{
    const bool timer = units::calendarOf(choice.frequency).has_value();
    if ((timer || choice.whenDestinationAppears) && !m_manager.available())
        return withoutManager(choice);
    ScheduleOutcome out;
    // Runs for every choice that gets this far. The last argument is true only for AtLogon, so
    // going from AtLogon to Daily passes false and the logon entry goes.
    out.failure =
        Autostart(m_ctx).writeEntry(m_ctx.folders.programName(), startupCommandLine(m_ctx.folders.programPath),
                                    choice.frequency == Frequency::AtLogon);
    // Units left by an earlier choice count too: going from Daily to Off asks for no unit, but the
    // timer file is there, so applyUnits has to run to remove it. With no units present and none
    // asked for, systemctl is not called at all.
    const bool managed = timer || choice.whenDestinationAppears || m_ctx.fs->info(unitPath(units::kTimer)).exists()
        || backsUpWhenDestinationAppears();
    if (!out.failure && managed)
        out.failure = applyUnits(choice);
    // Saved last, so a failed choice leaves these settings as they were.
    if (!out.failure) {
        saveSetting(m_ctx, setting::kSchedule.name(), frequencyName(choice.frequency));
        saveSetting(m_ctx, setting::kAutostart, choice.frequency == Frequency::AtLogon);
    }
    return out;
}

} // namespace harbex
