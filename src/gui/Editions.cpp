/*
 * Sets a window's layout direction and turns the desktop's fonts and style into pixel widths for
 * the windows' layouts.
 */
#include "gui/Editions.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace harbex {

void applyEdition(QWidget* window, Language language)
{
    // Child widgets inherit the direction unless they set their own, as path fields do.
    window->setLayoutDirection(directionOf(language));
}

QFont desktopFont(QFontDatabase::SystemFont kind, bool bold)
{
    QFont font = QFontDatabase::systemFont(kind);
    if (bold)
        font.setBold(true);
    return font;
}

int textWidth(const QWidget* widget, double characters)
{
    // Rounded up, so that a fraction of a pixel never cuts the text.
    return int(std::ceil(QFontMetricsF(widget->font()).averageCharWidth() * characters));
}

int cellWidth(const QWidget* view, const QString& text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 6;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

} // namespace harbex
