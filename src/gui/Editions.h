#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <Qt>

class QWidget;

namespace harbex {

// The two editions of every window. A window's Arabic edition is the same
// window with the Arabic translation loaded and laid out right to left; the
// behaviour exists once.
enum class Language { English, Arabic };

inline Qt::LayoutDirection directionOf(Language language)
{
    return language == Language::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
}

// Sets a window's direction. Its widgets keep the desktop's fonts.
void applyEdition(QWidget* window, Language language);

// The desktop's font for a kind of text (the general one, a title), bold
// where asked; the windows' own emphasis goes on top of it.
QFont desktopFont(QFontDatabase::SystemFont kind = QFontDatabase::GeneralFont, bool bold = false);

// A width of so many average characters of the widget's font: the unit of
// the windows' column widths and gaps, which follow the font's size.
int textWidth(const QWidget* widget, double characters);
// The width a list's cell needs to show the text whole.
int cellWidth(const QWidget* view, const QString& text);

} // namespace harbex
