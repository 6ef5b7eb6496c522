#pragma once

#include "core/document/BackupEntry.h"

#include <QIcon>
#include <QString>

namespace harbex {

// The pictures of the windows. Commands take the icon theme's picture where
// the freedesktop naming has one, else Harbex's own drawing (SVG, built into
// the program), so that every button shows a picture on a bare system too.

// The picture of a command: the theme's icon of that name (none when the
// name is empty), else the drawing data/icons/actions/<file>.svg.
QIcon commandIcon(const QString& themeName, const QString& file);

// The picture of a backup-list entry of that kind; none for an entry of no
// usable kind.
QIcon entryIcon(BackupEntry::Kind kind);

} // namespace harbex
