/*
 * Holds a backup back while the computer runs on battery, polling the power source and sleeping in
 * short steps.
 */
#include "core/system/GentleRun.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/Interaction.h"

namespace harbex {

bool BatteryWait::untilOnMains(int pollMs, int stepMs)
{
    bool told = false;
    while (m_power.onBattery().value_or(false)) {
        if (!told) {
            m_progress.appendLine(tr("The computer runs on battery: the backup waits until it is on mains power."));
            told = true;
        }
        // With the defaults, 60000 / 250 gives 240 cancel checks between two questions to the
        // power source.
        for (int slept = 0; slept < pollMs; slept += stepMs) {
            if (m_cancel.isRequested())
                return false;
            m_sleep(stepMs);
        }
    }
    if (told)
        m_progress.appendLine(tr("The computer is on mains power: the backup goes ahead."));
    // A stop requested on mains power counts too.
    return !m_cancel.isRequested();
}

} // namespace harbex
