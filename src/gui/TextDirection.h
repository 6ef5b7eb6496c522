#pragma once

#include "core/util/ShownText.h"

#include <QString>

namespace harbex {

// Paths, file types, sizes and dates read left to right as units, also inside
// the right-to-left windows of the Arabic edition: they are set off with the
// Unicode directional isolates, so the sentence and the window around them
// keep running right to left.

// leftToRightIsolate, firstStrongIsolate and withoutIsolates: core/util/ShownText.h.
// Whether the text holds a letter of a right-to-left script.
bool hasRightToLeftLetters(const QString& text);
// For a right-to-left message: every line that holds no right-to-left letter
// (a path, a number, an English line) becomes a left-to-right isolate.
QString isolateLeftToRightLines(const QString& text);

} // namespace harbex
