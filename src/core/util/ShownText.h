#pragma once

#include <QString>

namespace harbex {

// Paths and names inside the texts the user sees. In the right-to-left
// Arabic edition a path reads left to right as a unit, and an Arabic file name
// right to left, also inside an Arabic sentence: they are set off with the
// Unicode directional isolates. The English edition's texts stay as they are.
// Files written to disk and printed lines take the isolates out again
// (withoutIsolates), so a run log or a list never holds them.

// Whether the loaded translation reads right to left (the Arabic edition):
// Qt's own marker text "QT_LAYOUT_DIRECTION", translated as "RTL".
bool translationReadsRightToLeft();

// A path for a shown text: a left-to-right isolate (LRI ... PDI) in the
// right-to-left edition, else unchanged.
QString shownPath(const QString& path);
// A file or item name for a shown text: an isolate that takes the direction
// of its first letter (FSI ... PDI) in the right-to-left edition, else
// unchanged.
QString shownName(const QString& name);

// The text as a left-to-right isolate (LRI ... PDI), in either edition.
QString leftToRightIsolate(const QString& text);
// The text as a first-strong isolate (FSI ... PDI), in either edition.
QString firstStrongIsolate(const QString& text);
// The text with the isolates above taken out again.
QString withoutIsolates(QString text);

} // namespace harbex
