/*
 * Wraps text in invisible Unicode marks, or strips them, so that left-to-right pieces keep their
 * order within right-to-left text.
 */
#include "gui/TextDirection.h"

#include <QStringList>

namespace harbex {

namespace {

constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

} // namespace

QString leftToRightIsolate(const QString& text)
{
    return kLeftToRightIsolate + text + kPopDirectionalIsolate;
}

QString firstStrongIsolate(const QString& text)
{
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

QString withoutIsolates(QString text)
{
    // Every occurrence goes, marks that were in the text before wrapping included.
    text.remove(kLeftToRightIsolate);
    text.remove(kFirstStrongIsolate);
    text.remove(kPopDirectionalIsolate);
    return text;
}

bool hasRightToLeftLetters(const QString& text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString isolateLeftToRightLines(const QString& text)
{
    // Empty parts survive the split, so the line count stays: of a path, a blank line and an
    // Arabic line, just the path gets marks.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (!line.trimmed().isEmpty() && !hasRightToLeftLetters(line))
            line = leftToRightIsolate(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace harbex
