/*
 * Passes local paths and web addresses to the desktop and reports the outcome as an FsError, an
 * empty one meaning success. openOrSayWhy builds on openPath, turning a failure into a warning box
 * and a plain false.
 */
#include "gui/DesktopLauncher.h"

#include "core/util/PathBytes.h"
#include "core/util/ShownText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

#include <cerrno>

namespace harbex {

QUrl fileUrlOf(const QString& path)
{
    // "/" stays as the separator; everything else outside the unreserved
    // characters is percent-encoded from the path's bytes.
    const QByteArray encoded = pathToBytes(path).toPercentEncoding("/");
    // The path must be absolute: its leading "/" ends the empty host part, while the first part of
    // a relative path would be read as a host. "/tmp/a b" is appended as "/tmp/a%20b".
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode);
}

FsError QtDesktopLauncher::openPath(const QString& path)
{
    // Checked first so that a missing target gets its own message; a symbolic link whose target is
    // gone counts as missing too.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return FsError::make(ENOENT, QCoreApplication::translate("DesktopLauncher", "It is not there."));
    if (!QDesktopServices::openUrl(fileUrlOf(path)))
        return FsError::make(
            ENOEXEC, QCoreApplication::translate("DesktopLauncher", "The desktop has no program that opens it."));
    return {};
}

FsError QtDesktopLauncher::openWebAddress(const QString& address)
{
    // Strict parsing rejects a malformed address instead of repairing it. QUrl keeps the scheme in
    // lower case, so "HTTPS" also matches below.
    const QUrl url(address, QUrl::StrictMode);
    // Only addresses the browser opens; anything else is no web address.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return FsError::fromErrno(EINVAL);
    if (!QDesktopServices::openUrl(url))
        return FsError::make(
            ENOEXEC, QCoreApplication::translate("DesktopLauncher", "The desktop has no program that opens it."));
    return {};
}

bool openOrSayWhy(DesktopLauncher* launcher, UserDialogs& dialogs, const QString& path)
{
    // A null launcher becomes an ordinary ENOSYS failure and so reaches the same warning box.
    const FsError failure = launcher ? launcher->openPath(path) : FsError::fromErrno(ENOSYS);
    if (!failure)
        return true;
    dialogs.message(MessageBoxRequest::ok(
        QCoreApplication::translate("DesktopLauncher", "%1 could not be opened: %2").arg(shownPath(path), failure.text),
        MsgIcon::Warning));
    return false;
}

} // namespace harbex
