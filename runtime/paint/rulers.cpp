#include "runtime/paint/rulers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pb::paint {
namespace {

// Ticks closer than this, in device pixels, are left out.
constexpr double kMinTickGap = 3;
// The least room between one number and the next, device pixels.
constexpr double kNumberGap = 6;
// The numbers' size, device pixels.
constexpr int kNumberPixels = 9;
// The most ticks one ruler draws: far more than a screen is wide at the least gap.
constexpr double kMaxTicks = 20000;

// A unit's steps, counted in its smallest part (a millimetre; an eighth of an inch), finest first. Numbers
// stand at whole units.
struct Ladder {
  double part_pixels;  // page pixels in one part
  long parts;          // parts in a unit
  std::vector<long> steps;
};

const Ladder& ladder(RulerUnit unit) {
  static const Ladder cm{96.0 / 25.4, 10, {1, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000}};
  static const Ladder inch{96.0 / 8, 8, {1, 2, 4, 8, 16, 40, 80, 160, 400, 800, 1600, 4000, 8000, 16000, 40000}};
  return unit == RulerUnit::Inch ? inch : cm;
}

QFont number_font() {
  QFont font;
  font.setPixelSize(kNumberPixels);
  return font;
}

}  // namespace

RulerUnit ruler_unit(int report_units) { return report_units == 2 ? RulerUnit::Inch : RulerUnit::Centimetre; }

RulerMarks ruler_marks(const QRectF& view, bool across, const Placement& at, const QSizeF& paper, RulerUnit unit) {
  RulerMarks marks;
  const double zero = across ? at.origin.x() : at.origin.y();
  const double length = across ? paper.width() : paper.height();
  if (view.isEmpty() || !std::isfinite(at.scale) || at.scale <= 0 || !std::isfinite(zero) ||
      !std::isfinite(length) || length <= 0)
    return marks;
  // The ruler runs from the corner the two share to the paper's far edge.
  const double paper_end = zero + length * at.scale;
  marks.strip = across ? QRectF(QPointF(view.left() + kRulerThickness, view.top()),
                                QPointF(std::min(view.right(), paper_end), view.top() + std::min(kRulerThickness, view.height())))
                       : QRectF(QPointF(view.left(), view.top() + kRulerThickness),
                                QPointF(view.left() + std::min(kRulerThickness, view.width()), std::min(view.bottom(), paper_end)));
  if (!marks.strip.isValid() || marks.strip.isEmpty()) {
    marks.strip = QRectF();
    return marks;
  }
  const double start = across ? marks.strip.left() : marks.strip.top();
  const double end = across ? marks.strip.right() : marks.strip.bottom();
  const Ladder& l = ladder(unit);
  const double part = l.part_pixels * at.scale;  // device pixels in one part
  const double first_part = std::floor((start - zero) / part), last_part = std::ceil((end - zero) / part);
  if (!std::isfinite(first_part) || !std::isfinite(last_part) || std::fabs(first_part) > 1e12 ||
      std::fabs(last_part) > 1e12)
    return marks;

  // The numbered step: the finest whole-unit step whose numbers stand their own extent and a gap apart. The
  // widest number of the ruler is at one of its ends.
  const QFontMetricsF fm(number_font());
  auto extent = [&](double units) {
    return across ? fm.horizontalAdvance(QString::number(static_cast<long>(units))) : fm.height();
  };
  const double per_unit = static_cast<double>(l.parts);
  const double widest = std::max(extent(std::floor(first_part / per_unit)), extent(std::ceil(last_part / per_unit)));
  long numbered = 0;
  for (long s : l.steps)
    if (s % l.parts == 0 && static_cast<double>(s) * part >= widest + kNumberGap) {
      numbered = s;
      break;
    }
  if (numbered == 0) return marks;  // a scale too small for any ruler
  // The middle ticks: the coarsest finer step that divides it; the small ones the finest, both far enough
  // apart to tell.
  auto visible = [&](long s) { return static_cast<double>(s) * part >= kMinTickGap; };
  long middle = 0, small = 0;
  for (long s : l.steps)
    if (s < numbered && numbered % s == 0 && visible(s)) middle = s;
  for (long s : l.steps)
    if (s < (middle ? middle : numbered) && (middle ? middle : numbered) % s == 0 && visible(s)) {
      small = s;
      break;
    }
  const long step = small ? small : middle ? middle : numbered;
  const long from = static_cast<long>(std::floor(first_part / static_cast<double>(step))) * step;
  const long to = static_cast<long>(last_part);
  if (static_cast<double>(to - from) / static_cast<double>(step) > kMaxTicks) return marks;

  const double depth = across ? marks.strip.height() : marks.strip.width();
  for (long n = from; n <= to; n += step) {
    const double pos = zero + static_cast<double>(n) * part;
    if (pos < start || pos > end) continue;
    const bool number = n % numbered == 0;
    marks.ticks.push_back({pos, number ? 0.6 : middle && n % middle == 0 ? 0.4 : 0.2});
    if (!number) continue;
    // The number stands beside its tick, whole inside the ruler or not at all.
    const QString text = QString::number(n / l.parts);
    const QSizeF size(fm.horizontalAdvance(text), fm.height());
    const QRectF box = across ? QRectF(QPointF(pos + 2, marks.strip.top() + depth * 0.5 - fm.ascent()), size)
                              : QRectF(QPointF(marks.strip.left() + 1, pos + 1), size);
    if (marks.strip.contains(box)) marks.numbers.push_back({text, box});
  }
  return marks;
}

void paint_rulers(QPainter& painter, const QRectF& view, const Placement& at, const QSizeF& paper, RulerUnit unit) {
  if (view.isEmpty() || !std::isfinite(at.scale) || at.scale <= 0) return;
  const QColor face(236, 236, 236), ink(64, 64, 64);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRectF(view.topLeft(), QSizeF(std::min(kRulerThickness, view.width()),
                                                 std::min(kRulerThickness, view.height()))),
                   face);
  painter.setFont(number_font());
  for (bool across : {true, false}) {
    const RulerMarks marks = ruler_marks(view, across, at, paper, unit);
    const QRectF& strip = marks.strip;
    if (strip.isEmpty()) continue;
    painter.fillRect(strip, face);
    painter.setPen(ink);
    painter.drawLine(across ? QLineF(strip.bottomLeft(), strip.bottomRight())
                            : QLineF(strip.topRight(), strip.bottomRight()));
    const double depth = across ? strip.height() : strip.width();
    for (const RulerMarks::Tick& t : marks.ticks) {
      const double reach = depth * t.length;
      painter.drawLine(across ? QLineF(t.at, strip.bottom() - reach, t.at, strip.bottom())
                              : QLineF(strip.right() - reach, t.at, strip.right(), t.at));
    }
    const QFontMetricsF fm(painter.font());
    for (const RulerMarks::Number& n : marks.numbers)
      painter.drawText(QPointF(n.box.left(), n.box.top() + fm.ascent()), n.text);
  }
  painter.restore();
}

}  // namespace pb::paint
