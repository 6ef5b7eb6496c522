/*
 * Keeps the recent lists as numbered settings, one path per key, without a copy in memory: every
 * look-up and every shift reads and writes the settings store through the context.
 */
#include "core/settings/RecentFiles.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/SettingsStore.h"
#include "core/util/PathNames.h"

#include <QCoreApplication>

namespace harbex {

QString recentFile(Context& ctx, int position)
{
    return settingText(ctx, setting::recentFileKey(position), QString());
}

void pushRecentFile(Context& ctx, int position, const QString& path, const QString& openList)
{
    if (position != 1) {
        showFailure(*ctx.dialogs,
                    Failure::at(ErrorSite::RecentList, 10,
                                FsError::make(4000, QCoreApplication::translate("RecentFiles", "Index <> 1"))));
        return;
    }
    if (openList == ctx.folders.defaultList())
        return;
    // A path already in the list moves up from its place, a new one pushes out the last. With A,
    // B, C, D stored, C gives C, A, B, D and a new E gives E, A, B, C.
    int k = recentPosition(ctx, path);
    if (k == 0)
        k = setting::kRecentFiles;
    // Runs from the back to the front, so that each entry is copied before it is overwritten.
    for (int i = k - 1; i >= 1; --i)
        saveSetting(ctx, setting::recentFileKey(i + 1), recentFile(ctx, i));
    saveSetting(ctx, setting::recentFileKey(1), path);
}

int recentPosition(Context& ctx, const QString& path)
{
    for (int i = 1; i <= setting::kRecentFiles; ++i) {
        if (recentFile(ctx, i) == path)
            return i;
    }
    return 0;
}

QStringList recentMenuCaptions(Context& ctx)
{
    QStringList captions;
    for (int i = 1; i <= setting::kRecentShown; ++i)
        captions.append(path::baseName(recentFile(ctx, i)));
    return captions;
}

} // namespace harbex
