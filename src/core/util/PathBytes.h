#pragma once

#include <QByteArray>
#include <QString>

namespace harbex {

// Paths cross between the file system's bytes and QString through this one
// pair of functions. Valid UTF-8 becomes its characters; every byte that is
// not part of valid UTF-8 rides as a lone surrogate U+DC80..U+DCFF, so that
// pathToBytes(pathFromBytes(b)) == b for every byte string b.
QString pathFromBytes(const QByteArray& bytes);
QByteArray pathToBytes(const QString& path);

// The path separator of the platform, and helpers that never make "//" and
// never lose the root.
inline constexpr QChar kSep = QLatin1Char('/');
QString joinPath(const QString& folder, const QString& name);

} // namespace harbex
