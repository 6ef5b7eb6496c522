#include "core/engine/Destination.h"

#include "core/document/ListFile.h"
#include "core/engine/CPackage.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/Settings.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

namespace harbex {

QString BackupToDefault(Context& ctx)
{
    const QString fallback = joinPath(ctx.folders.home, QStringLiteral("Backup"));
    const QString path = GetSetting(ctx, QStringLiteral("BackupTo"), fallback);
    if (path.isEmpty())
        return fallback;
    if (ctx.fs->info(path).isFolder())
        return path;
    if (ctx.fs->makeFolder(path).ok())
        return path;
    return fallback;
}

void CPackage::GetBackupTo()
{
    AppValues& app = *m_ctx.app;
    if (!m_ctx.fs->info(app.sListFile).exists()) {
        if (const FsError e = m_ctx.fs->writeFile(app.sListFile, QByteArray(), false)) {
            showErrorBox(m_ctx, ErrorInfo::fromFs(e, 10, QStringLiteral("GetBackupTo"), ErrorInfo::kClass,
                                                  QStringLiteral("CPackage")));
            return;
        }
    }
    const FsResult<QStringList> lines = readListLines(*m_ctx.fs, app.sListFile);
    if (!lines.ok()) {
        showErrorBox(m_ctx, ErrorInfo::fromFs(lines.error, 20, QStringLiteral("GetBackupTo"), ErrorInfo::kClass,
                                              QStringLiteral("CPackage")));
        return;
    }
    for (const QString& text : lines.value) {
        m_ctx.events->yield();
        const ListLine line = classifyListLine(text);
        if (line.kind != ListLine::Kind::Destination)
            continue;
        if (line.value) {
            app.sBackupTo = completeShortDestination(*line.value);
            ErrorOnBackupFolderNotExists();
        }
        return;
    }
}

void CPackage::ErrorOnBackupFolderNotExists()
{
    if (m_ctx.fs->info(m_ctx.app->sBackupTo).isFolder())
        return;
    MessageBoxRequest r = MessageBoxRequest::ok(
        QStringLiteral("فشلت العملية بسبب عدم توفر مجلد النسخ إلى:") + QStringLiteral("\r\n") + m_ctx.app->sBackupTo,
        MsgIcon::Warning);
    r.rightToLeft = true;
    m_ctx.dialogs->message(r);
    m_ctx.app->noteFailure(RunStatus::Unusable);
    m_ctx.exit->exitNow(int(m_ctx.app->status));
}

} // namespace harbex
