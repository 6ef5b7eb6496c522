#include "gui/Editions.h"

#include <QWidget>

namespace harbex {

QFont editionFont(const QString& family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

void applyEdition(QWidget* window, Language language, const QFont& font)
{
    window->setLayoutDirection(directionOf(language));
    window->setFont(font);
}

} // namespace harbex
