#include "core/util/ShownText.h"

#include <QCoreApplication>

namespace harbex {

namespace {

constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

// Translated as "RTL" by a translation that reads right to left.
const char* const kLayoutDirectionMarker = QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

} // namespace

bool translationReadsRightToLeft()
{
    // The same marker Qt reads for the application's layout direction; the
    // program's translation carries it, so the answer does not hang on Qt's
    // own translations being installed.
    return QCoreApplication::translate("QGuiApplication", kLayoutDirectionMarker) == QLatin1String("RTL");
}

QString shownPath(const QString& path)
{
    return translationReadsRightToLeft() && !path.isEmpty() ? leftToRightIsolate(path) : path;
}

QString shownName(const QString& name)
{
    return translationReadsRightToLeft() && !name.isEmpty() ? firstStrongIsolate(name) : name;
}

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
    text.remove(kLeftToRightIsolate);
    text.remove(kFirstStrongIsolate);
    text.remove(kPopDirectionalIsolate);
    return text;
}

} // namespace harbex
