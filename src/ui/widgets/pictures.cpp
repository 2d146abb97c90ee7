/*
 * Draws the program's icons and pictures with QPainter instead of loading image files. Each
 * picture starts as a transparent pixmap on which antialiased shapes are painted, so what lies
 * behind shows around them. The tray and program icons share one drawing on a 48-unit grid scaled
 * to the size asked for, stationLogo scales a 64-unit grid, and the others use fixed pixel
 * coordinates. Nothing is cached, so a call draws its picture anew.
 */
#include "ui/widgets/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

const QColor Amber(253, 217, 32);
const QColor Grey(160, 160, 160);
const QColor Dark(36, 36, 36);

QPixmap canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A mast with waves on both sides: the station on air.
void paintMast(QPainter& p, int size, const QColor& colour, bool waves) {
  // Coordinates are on a 48-unit grid: at size 24, s is 0.5 and the 3.2-unit pen is 1.6 pixels
  // wide.
  const qreal s = size / 48.0;
  p.setPen(QPen(colour, 3.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(24 * s, 20 * s), QPointF(15 * s, 42 * s));
  p.drawLine(QPointF(24 * s, 20 * s), QPointF(33 * s, 42 * s));
  p.drawLine(QPointF(18.5 * s, 33 * s), QPointF(29.5 * s, 33 * s));
  p.setBrush(colour);
  p.drawEllipse(QPointF(24 * s, 17 * s), 3.5 * s, 3.5 * s);
  if (!waves) {
    return;
  }
  p.setBrush(Qt::NoBrush);
  for (qreal r : {9.0, 15.0}) {
    const QRectF arc(24 * s - r * s, 17 * s - r * s, 2 * r * s, 2 * r * s);
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock: the
    // first arc runs from 135 to 225 degrees, on the left, the second from -45 to 45, on the
    // right.
    p.drawArc(arc, 135 * 16, 90 * 16);
    p.drawArc(arc, -45 * 16, 90 * 16);
  }
}

QPixmap trayPixmap(int index, int size) {
  QPixmap pixmap = canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 48.0;
  p.setPen(Qt::NoPen);
  p.setBrush(Dark);
  p.drawRoundedRect(QRectF(1 * s, 1 * s, 46 * s, 46 * s), 9 * s, 9 * s);
  // Index 1 gives the amber mast with waves; any other index gives the grey mast without them.
  paintMast(p, size, index == 1 ? Amber : Grey, index == 1);
  return pixmap;
}

void paintMenuGlyph(QPainter& p, MenuPicture picture) {
  // This outline serves the cases that set no pen of their own; those made of bare filled shapes
  // turn it off. Coordinates are pixels of menuIcon's 16 x 16 canvas.
  p.setPen(QPen(QColor(70, 70, 70), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (picture) {
  case MenuPicture::StartStop: {
    p.setBrush(QColor(40, 150, 60));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(4, 2.5), QPointF(13.5, 8), QPointF(4, 13.5)}));
    break;
  }
  case MenuPicture::Window:
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(2, 3, 12, 3), QColor(60, 110, 190));
    break;
  case MenuPicture::Extras:
    p.setBrush(Amber);
    p.drawPolygon(
        QPolygonF({QPointF(8, 1), QPointF(10, 6), QPointF(15, 6), QPointF(11, 9.5), QPointF(12.5, 15),
                   QPointF(8, 11.5), QPointF(3.5, 15), QPointF(5, 9.5), QPointF(1, 6), QPointF(6, 6)}));
    break;
  case MenuPicture::Schedule:
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 50, 50));
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col) {
        p.fillRect(QRectF(3.5 + col * 3.5, 8 + row * 3, 2, 2), QColor(90, 90, 90));
      }
    }
    break;
  case MenuPicture::Call: {
    p.setBrush(QColor(0, 150, 220));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(4, 4, 8, 8), 200 * 16, 140 * 16);
    break;
  }
  case MenuPicture::Copy:
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(1.5, 1.5, 9, 10));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 4.5, 9, 10));
    break;
  case MenuPicture::Settings: {
    p.setBrush(QColor(130, 130, 130));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(8, 8);
      p.rotate(i * 45);
      // Each tooth starts from the unturned grid, hence save and restore: without them the shifts
      // to (8, 8) and the turns would add up. The tooth's inner end, 3.5 from the centre, is
      // covered by the disc of radius 5 drawn after the loop.
      p.drawRect(QRectF(-1.5, -7.5, 3, 4));
      p.restore();
    }
    p.drawEllipse(QPointF(8, 8), 5, 5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 2, 2);
    break;
  }
  case MenuPicture::About:
    p.setBrush(QColor(50, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.fillRect(QRectF(7, 7, 2, 5), Qt::white);
    p.fillRect(QRectF(7, 4, 2, 2), Qt::white);
    break;
  case MenuPicture::Chat: {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2, 13, 9), 3, 3);
    bubble.moveTo(4, 10.5);
    bubble.lineTo(3.5, 14.5);
    bubble.lineTo(8, 10.5);
    p.setBrush(QColor(120, 200, 90));
    // Merging the body and the tail, which overlap between y 10.5 and 11, leaves one outline;
    // otherwise the pen would also draw the edges between them.
    p.drawPath(bubble.simplified());
    break;
  }
  case MenuPicture::Quit:
    p.setPen(QPen(QColor(200, 50, 50), 2, Qt::SolidLine, Qt::RoundCap));
    // Starting at 120 degrees and running for 300 leaves a 60-degree gap at the top, where the
    // upright line passes.
    p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
    break;
  }
}

}  // namespace

QIcon trayIcon(int index) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48}) {
    // Each size is drawn on its own, so the strokes are not blurred by scaling one pixmap to these
    // sizes.
    icon.addPixmap(trayPixmap(index, size));
  }
  return icon;
}

QPixmap programIcon(int size) {
  return trayPixmap(1, size);
}

QPixmap startStop(int index) {
  QPixmap pixmap = canvas(40);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shade(QPointF(16, 12), 26);
  shade.setColorAt(0, QColor(95, 95, 95));
  shade.setColorAt(1, QColor(30, 30, 30));
  p.setPen(QPen(QColor(15, 15, 15), 1));
  p.setBrush(shade);
  p.drawEllipse(QRectF(1.5, 1.5, 37, 37));
  p.setPen(Qt::NoPen);
  p.setBrush(Amber);
  if (index == 0) {
    p.drawRoundedRect(QRectF(13.5, 13.5, 13, 13), 1.5, 1.5);
  } else {
    // The triangle's centroid, not its box, sits on the disc's centre: (15.5 + 29 + 15.5) / 3 =
    // 20.
    p.drawPolygon(QPolygonF({QPointF(15.5, 11), QPointF(29, 20), QPointF(15.5, 29)}));
  }
  return pixmap;
}

// A white eagle with spread wings and a golden crown.
QPixmap orzelek() {
  QPixmap pixmap = canvas(28);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 235, 235));
  QPainterPath wings;
  wings.moveTo(14, 10);
  wings.lineTo(2, 6);
  wings.lineTo(3, 10);
  wings.lineTo(1.5, 11);
  wings.lineTo(4, 14);
  wings.lineTo(3, 15.5);
  wings.lineTo(7, 17);
  wings.lineTo(11, 15);
  wings.lineTo(14, 18);
  wings.lineTo(17, 15);
  wings.lineTo(21, 17);
  wings.lineTo(25, 15.5);
  wings.lineTo(24, 14);
  wings.lineTo(26.5, 11);
  wings.lineTo(25, 10);
  wings.lineTo(26, 6);
  wings.closeSubpath();
  // Wings, body, tail and head are drawn one by one in the same colour, so they merge where they
  // overlap; in a single path the odd-even fill could leave holes there.
  p.drawPath(wings);
  p.drawEllipse(QRectF(11, 8, 6, 13));
  QPainterPath tail;
  tail.moveTo(11.5, 19);
  tail.lineTo(9, 26);
  tail.lineTo(14, 23.5);
  tail.lineTo(19, 26);
  tail.lineTo(16.5, 19);
  tail.closeSubpath();
  p.drawPath(tail);
  p.drawEllipse(QRectF(12, 4.5, 5, 5));
  p.setBrush(Amber);
  p.drawPolygon(QPolygonF({QPointF(16.5, 6.5), QPointF(19.5, 7.2), QPointF(16.5, 8.2)}));
  p.drawPolygon(QPolygonF({QPointF(12, 4.5), QPointF(12.3, 2), QPointF(13.6, 3.5), QPointF(14.5, 1.5),
                           QPointF(15.4, 3.5), QPointF(16.7, 2), QPointF(17, 4.5)}));
  return pixmap;
}

QIcon menuIcon(MenuPicture picture) {
  QPixmap pixmap = canvas(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paintMenuGlyph(p, picture);
  // Ends the drawing before the icon takes the pixmap, which should not be copied while a painter
  // is active on it.
  p.end();
  return QIcon(pixmap);
}

QPixmap stationLogo(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width, height);
  // The shift comes before the scaling, so it is in pixels: for 200 x 100, side is 100, the
  // drawing moves 50 to the right and one unit is 100 / 64 = 1.5625 pixels.
  p.translate((width - side) / 2, (height - side) / 2);
  p.scale(side / 64, side / 64);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(0, 60, 140));
  p.drawEllipse(QRectF(4, 4, 56, 56));
  p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(20, 20), QPointF(42, 20), QPointF(22, 44), QPointF(44, 44)}));
  p.setPen(QPen(QColor(255, 200, 0), 2.5));
  p.drawArc(QRectF(44, 8, 12, 12), -60 * 16, 120 * 16);
  p.drawArc(QRectF(40, 4, 20, 20), -60 * 16, 120 * 16);
  return pixmap;
}

}  // namespace pictures
