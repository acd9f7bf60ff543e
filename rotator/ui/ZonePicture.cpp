/*
 * Keeps the zone and position last given to Draw, and repaints from those stored values: a black
 * field, a grey ring, then the coloured rays that ZoneLines computes.
 */
#include "rotator/ui/ZonePicture.h"

#include <QPainter>

#include "rotator/ui/RotatorPictures.h"

namespace korvex::rotator::ui {

ZonePicture::ZonePicture(QWidget* parent) : QWidget(parent) {}

void ZonePicture::Draw(int fromDeg, int toDeg, double positionDeg) {
    from_ = fromDeg;
    to_ = toDeg;
    position_ = positionDeg;
    // update() only schedules a repaint, so several Draw calls in a row cost one paint.
    update();
}

void ZonePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Background: a grey dial ring around the rays.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::NoBrush);
    // The ring's centre and radius are fixed pixel values and do not follow the widget's size.
    p.drawEllipse(QPointF(93, 87), 60, 60);
    for (const ZoneLine& ray : ZoneLines(from_, to_, position_)) {
        p.setPen(QPen(ray.color, ray.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(ray.line);
    }
}

}  // namespace korvex::rotator::ui
