#pragma once

#include "core/system/GentleRun.h"

namespace harbex {

// The power source as UPower tells it over the system bus: its property
// OnBattery. Without the service (a desktop without UPower, a container)
// nothing can be told.
class UPowerSource : public PowerSource {
public:
    std::optional<bool> onBattery() override;
    int replyTimeoutMs = 3000;
};

} // namespace harbex
