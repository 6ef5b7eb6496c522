#pragma once

#include "core/util/FsError.h"

#include <QCoreApplication>

#include <functional>
#include <optional>

namespace harbex {

class CancelRequest;
class ProgressReport;

// The runs nobody started by hand (at logon, from the timer, when the
// destination appears) stay out of the way of the user's own work: they
// read and write at idle I/O priority, run at nice 10, and wait while the
// computer runs on battery.

// Where the computer takes its power from.
class PowerSource {
public:
    virtual ~PowerSource() = default;
    // Whether it runs on battery now; nullopt when that cannot be told (no
    // power service), which counts as mains power.
    virtual std::optional<bool> onBattery() = 0;
};

namespace priority {

// The idle I/O class for the calling thread and the threads it starts from
// then on: its reads and writes get the disk only when nobody else wants it.
FsError useIdleIo();
// Nice 10 for the calling thread and the threads it starts from then on,
// unless it runs at a lower priority already.
FsError useLowCpu();

} // namespace priority

class BatteryWait {
    Q_DECLARE_TR_FUNCTIONS(BatteryWait)

public:
    // Sleeps the milliseconds given; the program's sleeps a thread, tests
    // step a clock.
    using Sleep = std::function<void(int ms)>;

    BatteryWait(PowerSource& power, const CancelRequest& cancel, ProgressReport& progress, Sleep sleep)
        : m_power(power),
          m_cancel(cancel),
          m_progress(progress),
          m_sleep(std::move(sleep))
    {
    }

    // Returns at once on mains power. On battery the report says once that
    // the backup waits, and the power source is asked again every pollMs
    // until the computer is on mains power or the source cannot tell; the
    // cancel request is read every stepMs. false when a stop was asked for.
    bool untilOnMains(int pollMs = 60000, int stepMs = 250);

private:
    PowerSource& m_power;
    const CancelRequest& m_cancel;
    ProgressReport& m_progress;
    Sleep m_sleep;
};

} // namespace harbex
