/*
 * Settles which folder backups go to and whether a job can use it. One function takes the folder
 * from the settings and tries to create it, another reads it from a list file, and the last tests
 * that the result exists. The first two can return a path that is no existing folder, so the last
 * check belongs before any work on the destination.
 */
#include "core/engine/Destination.h"

#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/ShownText.h"

#include <QCoreApplication>

#include <cerrno>

namespace harbex {

QString defaultDestination(Context& ctx)
{
    const QString fallback = joinPath(ctx.folders.home, QStringLiteral("Backup"));
    const QString path = settingText(ctx, setting::kDestination.name(), fallback);
    if (path.isEmpty())
        return fallback;
    if (ctx.fs->info(path).isFolder())
        return path;
    // With the setting "/mnt/usb/store" and no "/mnt/usb", creation fails and the fallback under
    // the home folder is returned instead.
    if (ctx.fs->makeFolder(path).ok())
        return path;
    return fallback;
}

Outcome<std::optional<QString>> listDestination(Context& ctx, const QString& listPath)
{
    // A list created here has no lines, so the steps below run through and end with neither a
    // destination nor a failure. The numbers 10, 20 and 30 tell a failed creation, a failed read
    // and an unusable path apart.
    if (!ctx.fs->info(listPath).exists()) {
        if (const FsError e = ctx.fs->writeFile(listPath, QByteArray(), false))
            return {std::nullopt, Failure::at(ErrorSite::ListDestination, 10, e)};
    }
    const FsResult<QStringList> lines = readListLines(*ctx.fs, listPath);
    if (!lines.ok())
        return {std::nullopt, Failure::at(ErrorSite::ListDestination, 20, lines.error)};
    for (const QString& text : lines.value) {
        const ListLine line = classifyListLine(text);
        if (line.kind != ListLine::Kind::Destination)
            continue;
        if (const std::optional<QString> destination = destinationFrom(line.value))
            return {destination, {}};
        // The first destination line decides even when it is unusable: a later, valid one is not
        // tried.
        return {std::nullopt,
                Failure::at(ErrorSite::ListDestination, 30,
                            FsError::make(EINVAL,
                                          QCoreApplication::translate("Destination",
                                                                      "The destination of the list is not an "
                                                                      "absolute path and is not used: ")
                                              + line.value))};
    }
    // No destination line was found; only the absent failure tells this result from the one above.
    return {};
}

bool checkDestination(Context& ctx, const QString& destination)
{
    if (ctx.fs->info(destination).isFolder())
        return true;
    MessageBoxRequest r =
        MessageBoxRequest::ok(QCoreApplication::translate("Destination",
                                                          "The run failed because the destination folder is not "
                                                          "there:\r\n%1")
                                  .arg(shownPath(destination)),
                              MsgIcon::Warning);
    ctx.dialogs->message(r);
    return false;
}

} // namespace harbex
