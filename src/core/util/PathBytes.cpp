/*
 * Turns file-system bytes into QString paths and back, and joins two path pieces with a single
 * separator at the seam. Decoding runs through a strict UTF-8 check that decides, position by
 * position, whether a sequence becomes a character or one byte is escaped. Encoding undoes exactly
 * those choices by hand, because a standard encoder would not turn an escape back into its byte. A
 * change to the escape range or the strictness must therefore be made in both directions.
 */
#include "core/util/PathBytes.h"

namespace harbex {

namespace {

// Length of the valid UTF-8 sequence starting at p[i], or 0 when it is not one.
int validUtf8Length(const unsigned char* p, qsizetype i, qsizetype n)
{
    const unsigned char c = p[i];
    if (c < 0x80)
        return 1;
    int len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards only values past U+10FFFF, so these
    // leads return 0, as does a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        min = 0x80;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        min = 0x800;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        min = 0x10000;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = p[i + k];
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // E0 80 80 has the right shape but decodes to 0, below the minimum 0x800; accepting it would
    // re-encode as one byte and change the path.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

QString pathFromBytes(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Fast path: pure ASCII is by far the most common case.
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n)
        return QString::fromLatin1(bytes);

    QString out;
    out.reserve(n);
    out.append(QLatin1StringView(bytes.constData(), i));
    while (i < n) {
        const int len = validUtf8Length(p, i, n);
        // Only one byte is given up, so decoding resumes at the very next one: E2 82 41 becomes
        // U+DCE2, U+DC82 and "A".
        if (len == 0) {
            out.append(QChar(char16_t(0xDC00 + p[i])));
            ++i;
        } else if (len == 1) {
            out.append(QLatin1Char(char(p[i])));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes.constData() + i, len));
            i += len;
        }
    }
    return out;
}

QByteArray pathToBytes(const QString& path)
{
    const qsizetype n = path.size();
    // Fast path: pure ASCII is by far the most common case.
    const QChar* chars = path.constData();
    qsizetype ascii = 0;
    while (ascii < n && chars[ascii].unicode() < 0x80)
        ++ascii;
    if (ascii == n)
        return path.toLatin1();

    QByteArray out;
    out.reserve(n * 3);
    out.append(QStringView(path).left(ascii).toLatin1());
    for (qsizetype i = ascii; i < n; ++i) {
        const char16_t u = path.at(i).unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            // Pairs are handled before escapes because a real low half can lie in the escape
            // range: U+1F480 is D83D DC80.
            const char32_t cp = QChar::surrogateToUcs4(u, path.at(i + 1).unicode());
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
            // Skips the low half, which would otherwise be written a second time.
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            // An escaped byte that was not valid UTF-8.
            out.append(char(u - 0xDC00));
        } else if (QChar::isSurrogate(u)) {
            // Any other lone surrogate cannot come from a path; keep it visible.
            out.append('?');
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    const bool folderEnds = folder.endsWith(kSep);
    const bool nameStarts = name.startsWith(kSep);
    // "/data/" and "/a" give "/data/a": one of the two separators is dropped.
    if (folderEnds && nameStarts)
        return folder + name.mid(1);
    if (folderEnds || nameStarts)
        return folder + name;
    return folder + kSep + name;
}

} // namespace harbex
