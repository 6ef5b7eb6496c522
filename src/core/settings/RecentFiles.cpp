#include "core/settings/RecentFiles.h"

#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/Settings.h"
#include "core/util/MFileDosShell.h"

namespace harbex {

namespace {

QString key(int position)
{
    return QStringLiteral("RecentFile") + QString::number(position);
}

} // namespace

QString RecentFile(Context& ctx, int position)
{
    return GetSetting(ctx, key(position), QString());
}

void RecentFile(Context& ctx, int position, const QString& path)
{
    if (position != 1) {
        showErrorBox(ctx, ErrorInfo{4000, 10, QStringLiteral("Index <> 1"), QStringLiteral("RecentFile"),
                                    ErrorInfo::kModule, QStringLiteral("MRecentFiles")});
        return;
    }
    if (ctx.app->sListFile == ctx.folders.defaultList())
        return;
    int k = IsRecentFile(ctx, path);
    if (k == 0)
        k = kRecentFiles;
    for (int i = k - 1; i >= 1; --i)
        SaveSetting(ctx, key(i + 1), RecentFile(ctx, i));
    SaveSetting(ctx, key(1), path);
    UpdateRecentFiles(ctx);
}

int IsRecentFile(Context& ctx, const QString& path)
{
    for (int i = 1; i <= kRecentFiles; ++i) {
        if (RecentFile(ctx, i) == path)
            return i;
    }
    return 0;
}

QStringList UpdateRecentFiles(Context& ctx)
{
    QStringList captions;
    for (int i = 1; i <= kRecentShown; ++i)
        captions.append(CFileFirstName(RecentFile(ctx, i)));
    if (ctx.recentFilesMenu)
        ctx.recentFilesMenu(captions);
    return captions;
}

} // namespace harbex
