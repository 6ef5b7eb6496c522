#include "gui/DesktopLauncher.h"

#include "core/util/PathBytes.h"

#include <QDesktopServices>

namespace harbex {

QUrl fileUrlOf(const QString& path)
{
    // "/" stays as the separator; everything else outside the unreserved
    // characters is percent-encoded from the path's bytes.
    const QByteArray encoded = pathToBytes(path).toPercentEncoding("/");
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode);
}

void QtDesktopLauncher::openPath(const QString& path)
{
    if (path.isEmpty())
        return;
    QDesktopServices::openUrl(fileUrlOf(path));
}

void QtDesktopLauncher::openWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Only addresses the browser opens; anything else is no web address.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

} // namespace harbex
