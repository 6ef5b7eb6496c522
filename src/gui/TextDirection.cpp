/*
 * Finds right-to-left letters by their Unicode direction and isolates the lines of a message that
 * have none.
 */
#include "gui/TextDirection.h"

#include <QStringList>

namespace harbex {

bool hasRightToLeftLetters(const QString& text)
{
    for (const QChar c : text) {
        // DirR covers scripts such as Hebrew, DirAL Arabic letters; digits have neither.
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
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Blank lines stay as they are.
        if (!line.trimmed().isEmpty() && !hasRightToLeftLetters(line))
            line = leftToRightIsolate(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace harbex
