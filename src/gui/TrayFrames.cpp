#include "gui/TrayFrames.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace harbex {

namespace {

QPixmap drawFrame(int index)
{
    QPixmap pixmap(kTrayFrameSize, kTrayFrameSize);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // A dark blue disc as the ground, so the symbol reads on light and dark
    // panels alike.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawEllipse(QRectF(1, 1, 30, 30));

    // The dim ring, then the bright quarter at this picture's place. Angles
    // are in sixteenths of a degree, counter-clockwise from three o'clock;
    // the bright quarter moves clockwise, starting at twelve o'clock.
    const QRectF ring(7, 7, 18, 18);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x7f, 0xa6, 0xd9), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(Qt::white), 4.5, Qt::SolidLine, Qt::RoundCap));
    const int start = (90 - 90 * index) * 16;
    painter.drawArc(ring, start, -90 * 16);

    // The hub.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(14, 14, 4, 4));
    return pixmap;
}

} // namespace

std::array<QPixmap, kTrayFrameCount> trayFrames()
{
    std::array<QPixmap, kTrayFrameCount> frames;
    for (int i = 0; i < kTrayFrameCount; ++i)
        frames[size_t(i)] = drawFrame(i);
    return frames;
}

} // namespace harbex
