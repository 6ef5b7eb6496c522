#pragma once

#include <QString>
#include <QStringList>

namespace harbex {

struct Context;

// The recently opened backup lists, newest first, in the settings
// "RecentFile1" to "RecentFile4"; the File menu shows the first three.

// The stored path at position 1-4, or "".
QString recentFile(Context& ctx, int position);
// Puts the path at the top of the recent list; only position 1 is accepted
// (error 4000 otherwise). Nothing changes while the open list is the
// default list. The window reads the menu captions again afterwards.
void pushRecentFile(Context& ctx, int position, const QString& path, const QString& openList);
// The path's position 1-4 in the recent list, or 0.
int recentPosition(Context& ctx, const QString& path);
// The captions of the three menu entries: the file names without folder and
// extension; "" hides the entry.
QStringList recentMenuCaptions(Context& ctx);

} // namespace harbex
