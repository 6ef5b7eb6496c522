#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace harbex {

// The pictures of the windows. Commands take the icon theme's picture where
// the freedesktop naming has one, else Harbex's own drawing (SVG, built into
// the program), so that every button shows a picture on a bare system too.

// The picture of a command: the theme's icon of that name (none when the
// name is empty), else the drawing data/icons/actions/<file>.svg.
QIcon commandIcon(const QString& themeName, const QString& file);

// The pictures of the backup list's entries by their icon key: "File",
// "Folder", "Rule".
QHash<QString, QIcon> entryIcons();

} // namespace harbex
