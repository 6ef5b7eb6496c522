#pragma once

#include <QString>
#include <QStringList>

namespace harbex {

struct Context;

inline constexpr int kRecentFiles = 4;    // kept in "RecentFile1" .. "RecentFile4"
inline constexpr int kRecentShown = 3;    // shown in the File menu

// The stored path at position 1-4, or "".
QString RecentFile(Context& ctx, int position);
// Puts the path at the top of the recent list (only position 1 is accepted:
// error 4000 otherwise). Nothing changes while the open list is the default
// list.
void RecentFile(Context& ctx, int position, const QString& path);
// The path's position 1-4 in the recent list, or 0.
int IsRecentFile(Context& ctx, const QString& path);
// The captions of the three menu entries (the file names without folder and
// extension; "" hides the entry), handed to ctx.recentFilesMenu.
QStringList UpdateRecentFiles(Context& ctx);

} // namespace harbex
