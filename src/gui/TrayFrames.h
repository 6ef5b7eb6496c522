#pragma once

#include <QPixmap>

#include <array>

namespace harbex {

// The four pictures of the notification-area animation: a 32 x 32 busy
// symbol (a ring with a bright quarter that turns by a quarter per picture),
// drawn by the program itself.
inline constexpr int kTrayFrameCount = 4;
inline constexpr int kTrayFrameSize = 32;

std::array<QPixmap, kTrayFrameCount> trayFrames();

} // namespace harbex
