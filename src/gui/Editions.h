#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QWidget;

namespace harbex {

// The two editions of every window. A window's Arabic edition is the same
// window with the Arabic translation loaded, laid out right to left and set
// in its edition's fonts; the behaviour exists once.
enum class Language { English, Arabic };

inline Qt::LayoutDirection directionOf(Language language)
{
    return language == Language::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
}

// Window sizes are given in twips: 15 twips are one pixel at 96 dpi.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}

// A font by family and point size; fontconfig substitutes a family that is
// not installed.
QFont editionFont(const QString& family, double pointSize);

// Sets a window's direction and font.
void applyEdition(QWidget* window, Language language, const QFont& font);

} // namespace harbex
