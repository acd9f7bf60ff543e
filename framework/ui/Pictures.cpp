/*
 * Draws the driver windows' pictures with QPainter. StepArrowIcon renders overlapping red chevrons
 * onto a transparent square pixmap. Each Paint function fills the given rectangle with black,
 * draws a shape and a caption, and restores the painter state it changed. PictureLink hands its
 * whole rectangle to the painter it holds on each repaint, and emits clicked on a left-button
 * release inside itself.
 */
#include "framework/ui/Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace korvex::ui {

QIcon StepArrowIcon(int count, bool pointsLeft, int sizePx) {
    QPixmap pixmap(sizePx, sizePx);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 0, 0));
    // Each chevron is 60% of the side tall and 28% wide, vertically centred, and neighbours start
    // half a width apart, so they overlap.
    const double h = sizePx * 0.6;
    const double w = sizePx * 0.28;
    const double top = (sizePx - h) / 2;
    // Example: sizePx 20, count 2 gives w 5.6 and start (20 - 8.4 - 2.8) / 2 = 4.4, so the
    // chevrons start at x 4.4 and 7.2 and the row ends at 12.8.
    const double start = (sizePx - w * (count + 1) / 2.0 - w / 2) / 2;
    for (int i = 0; i < count; ++i) {
        const double x = start + i * w / 2;
        QPainterPath tri;
        // A left chevron has its tip on its left edge at mid-height and its base on its right
        // edge; the other branch mirrors it.
        if (pointsLeft) {
            tri.moveTo(x, top + h / 2);
            tri.lineTo(x + w, top);
            tri.lineTo(x + w, top + h);
        } else {
            tri.moveTo(x + w, top + h / 2);
            tri.lineTo(x, top);
            tri.lineTo(x, top + h);
        }
        tri.closeSubpath();
        p.drawPath(tri);
    }
    return QIcon(pixmap);
}

void PaintMakerLogo(QPainter& p, const QRect& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::black);
    // The margins are 6 px at the sides, 4 at the top and 18 at the bottom, keeping the disc clear
    // of the caption drawn in the bottom 15 px.
    const QRectF ring = QRectF(area).adjusted(6, 4, -6, -18);
    // The disc is the largest circle centred in that rectangle, so a non-square area still gets a
    // round disc.
    const double side = std::min(ring.width(), ring.height());
    const QRectF disc(ring.center().x() - side / 2, ring.center().y() - side / 2, side, side);
    p.setPen(QPen(QColor(200, 30, 30), 3));
    p.setBrush(QColor(40, 0, 0));
    p.drawEllipse(disc);
    // A "V" of two strokes across the disc, and a small star above it.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = disc.center();
    // The V and the star are placed as fractions of the radius, so they scale with the area.
    const double r = side / 2;
    p.drawPolyline(QPolygonF{{c.x() - r * 0.45, c.y() - r * 0.35},
                             {c.x(), c.y() + r * 0.5},
                             {c.x() + r * 0.45, c.y() - r * 0.35}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 120));
    p.drawEllipse(QPointF(c.x() + r * 0.45, c.y() - r * 0.6), 2.5, 2.5);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRectF(area.left(), area.bottom() - 15, area.width(), 14), Qt::AlignCenter,
               QStringLiteral("VANTARO"));
    // Pen, brush, font and render hints go back to what the caller had.
    p.restore();
}

void PaintAscomBadge(QPainter& p, const QRect& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::black);
    const QRectF box = QRectF(area).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(90, 140, 220), 2));
    p.setBrush(QColor(10, 30, 70));
    p.drawRoundedRect(box, 5, 5);
    // A small telescope tube on a tripod.
    const QPointF base(box.center().x(), box.top() + box.height() * 0.62);
    p.setPen(QPen(QColor(220, 220, 220), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, base + QPointF(-8, 10));
    p.drawLine(base, base + QPointF(8, 10));
    p.setPen(QPen(QColor(220, 220, 220), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base + QPointF(-10, 4), base + QPointF(10, -12));
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(box.left(), box.top() + 3, box.width(), 14), Qt::AlignCenter,
               QStringLiteral("ASCOM"));
    p.restore();
}

PictureLink::PictureLink(Painter paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {
    setCursor(Qt::PointingHandCursor);
}

void PictureLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The painter gets the widget's full rectangle, so the picture follows the control's size.
    paint_(p, rect());
}

void PictureLink::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget (pressed on it, then dragged off) or with any other button
    // emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

}  // namespace korvex::ui
