// Draws the manager window's tool-button icons into the folder given, as
// <name>_<size>.png for the sizes the window looks for. The PNG files beside
// this program are its output; run it again after changing a drawing.
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QImage>
#include <cstdio>
#include <functional>

namespace {

// Every drawing is made on a 48 x 48 canvas and scaled to the size asked.
using Drawing = std::function<void(QPainter&)>;

const QColor kInk(0x3A, 0x4A, 0x5C);
const QColor kAccent(0x2E, 0x86, 0xDE);
const QColor kDanger(0xD6, 0x45, 0x45);

// Draws the page that a mark is placed on. It must come before the mark, because its white fill
// covers what lies beneath. Its pen and brush stay set on the painter afterwards.
void Sheet(QPainter& p) {
  p.setPen(QPen(kInk, 3));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(9, 5, 26, 34), 3, 3);
}

// Each arm reaches 7 units from c, so a centre of (34, 34) gives lines from 27 to 41, and the
// round caps add 2.5 at each end.
void Plus(QPainter& p, QPointF c, const QColor& colour) {
  p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
  p.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
}

// Draws only the arc; a head is up to the caller. Qt counts arc angles in sixteenths of a degree,
// from three o'clock, with positive spans running counter-clockwise.
void Arrow(QPainter& p, const QRectF& box, int startDeg, int spanDeg) {
  p.setPen(QPen(kAccent, 4.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(box, startDeg * 16, spanDeg * 16);
}

// The first member becomes the file name and must match the name LoadToolIcon is asked for.
const std::pair<const char*, Drawing> kIcons[] = {
    {"Add", [](QPainter& p) { Sheet(p); Plus(p, QPointF(34, 34), kAccent); }},
    {"Reload",
     [](QPainter& p) {
       // Runs from the top counter-clockwise to three o'clock, leaving the upper right quarter
       // open. The triangle below sits on the arc's start at (24, 10) and points into that gap.
       Arrow(p, QRectF(10, 10, 28, 28), 90, 270);
       p.setPen(Qt::NoPen);
       p.setBrush(kAccent);
       p.drawPolygon(QPolygonF({QPointF(24, 3), QPointF(33, 10), QPointF(24, 17)}));
     }},
    {"Remove",
     [](QPainter& p) {
       Sheet(p);
       p.setPen(QPen(kDanger, 5, Qt::SolidLine, Qt::RoundCap));
       p.drawLine(QPointF(27, 34), QPointF(41, 34));
     }},
    {"Reset",
     [](QPainter& p) {
       Sheet(p);
       // The negative span runs clockwise, from nine o'clock over the top to the bottom.
       Arrow(p, QRectF(24, 24, 18, 18), 180, -270);
     }},
    {"Duplicate",
     [](QPainter& p) {
       p.setPen(QPen(kInk, 3));
       p.setBrush(QColor(0xE4, 0xEC, 0xF4));
       p.drawRoundedRect(QRectF(5, 5, 24, 30), 3, 3);
       // The second page is filled and drawn last, so it hides the corner of the first where they
       // overlap.
       p.setBrush(Qt::white);
       p.drawRoundedRect(QRectF(17, 13, 24, 30), 3, 3);
     }},
    {"Merge",
     [](QPainter& p) {
       p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
       // Without this, a set brush would fill the areas enclosed by the open curves.
       p.setBrush(Qt::NoBrush);
       QPainterPath path;
       path.moveTo(10, 6);
       path.cubicTo(10, 22, 24, 22, 24, 30);
       path.moveTo(38, 6);
       path.cubicTo(38, 22, 24, 22, 24, 30);
       path.moveTo(24, 30);
       path.lineTo(24, 42);
       p.drawPath(path);
       p.setPen(Qt::NoPen);
       p.setBrush(kAccent);
       p.drawEllipse(QPointF(24, 40), 5, 5);
     }},
};

// Keep equal to the sizes in ToolIcons.cpp: a size missing here is skipped there, and an extra one
// is never looked for.
constexpr int kSizes[] = {16, 20, 24, 30, 36, 48};

} // namespace

int main(int argc, char** argv) {
  // The exit code is 2 for a wrong call, 1 for the first file that cannot be written, which ends
  // the run, and 0 when all were saved.
  if (argc != 2) {
    std::fprintf(stderr, "usage: DrawToolIcons FOLDER\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  for (const auto& [name, draw] : kIcons)
    for (int size : kSizes) {
      QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
      // A new QImage has undefined pixels, so the background must be cleared before drawing.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      // Maps the 48-unit canvas to the image: at size 16 the factor is 1/3, and a pen 3 units wide
      // becomes 1 pixel.
      painter.scale(size / 48.0, size / 48.0);
      draw(painter);
      painter.end();
      const QString path = QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(argv[1]), name).arg(size);
      if (!image.save(path)) {
        std::fprintf(stderr, "DrawToolIcons: cannot write %s\n", path.toLocal8Bit().constData());
        return 1;
      }
    }
  return 0;
}
