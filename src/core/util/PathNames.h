#pragma once

#include <QString>
#include <QStringList>

namespace harbex::path {

// Splitting paths into their parts; nothing here touches the disk.

// The last component; one trailing separator is dropped first. "/" gives "/".
QString fileName(const QString& path);
// The folder part, without a trailing separator; "" when there is none.
// "/data/a.txt" gives "/data"; "/data" gives "/"; "/" and "a.txt" give "".
QString parentPath(const QString& path);
// fileName cut before its last dot.
QString baseName(const QString& path);
// The extension of fileName from its last dot, dot included, or "".
QString suffix(const QString& path);

// The path without trailing separators; the root stays "/".
QString withoutTrailingSeparator(QString path);
// Whether inner is outer itself or lies below it, component by component:
// with outer /home/u/Backup, /home/u/Backup2/x is not inside.
bool isSameOrInside(const QString& inner, const QString& outer);

// The text without one pair of enclosing double quotes, when it is longer
// than two characters.
QString unquote(const QString& text);

// Ascending, ignoring letter case; equal texts keep their order.
void sortIgnoringCase(QStringList& items);

} // namespace harbex::path
