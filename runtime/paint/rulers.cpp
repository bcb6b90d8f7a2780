#include "runtime/paint/rulers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace pb::paint {
namespace {

// Ticks closer than this, in device pixels, are left out.
constexpr double kMinTickGap = 3;
// Numbers stand at least this far apart.
constexpr double kMinLabelGap = 36;

struct Scale {
  double major;  // page pixels between numbered ticks
  int parts;     // minor ticks per major one
};

Scale scale_of(RulerUnit unit) {
  return unit == RulerUnit::Inch ? Scale{96.0, 8} : Scale{96.0 / 2.54, 10};
}

// One ruler, along x (across) or y (down). `start`, `end`: the device span it covers; `zero`: where the
// paper's edge lies on it; `step`: device pixels between numbers.
void ruler(QPainter& p, bool across, const QRectF& strip, double zero, double major, int parts) {
  const double start = across ? strip.left() : strip.top();
  const double end = across ? strip.right() : strip.bottom();
  const double depth = across ? strip.height() : strip.width();
  int label_every = 1;
  for (int k : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
    if (k * major >= kMinLabelGap || k == 5000) {
      label_every = k;
      break;
    }
  if (label_every * major < kMinLabelGap) return;  // a scale too small for any ruler
  const double minor = major / parts;
  const bool minors = minor >= kMinTickGap;
  const bool halves = parts % 2 == 0 && major / 2 >= kMinTickGap;
  const double from = std::floor((start - zero) / major), to = std::ceil((end - zero) / major);
  if (!std::isfinite(from) || !std::isfinite(to) || std::fabs(from) > 1e12 || std::fabs(to) > 1e12) return;
  // Below the gap of a tick, only the numbered ticks are drawn.
  const long step = major >= kMinTickGap ? 1 : label_every;
  const long first = static_cast<long>(std::floor(from / static_cast<double>(step))) * step;
  const long last = static_cast<long>(to);
  auto tick = [&](double at, double length) {
    if (at < start || at > end) return;
    if (across) p.drawLine(QLineF(at, strip.bottom() - length, at, strip.bottom()));
    else p.drawLine(QLineF(strip.right() - length, at, strip.right(), at));
  };
  for (long n = first; n <= last; n += step) {
    const double at = zero + static_cast<double>(n) * major;
    tick(at, depth * 0.6);
    for (int k = 1; k < parts; ++k) {
      const bool half = 2 * k == parts;
      if (half ? halves : minors) tick(at + k * minor, depth * (half ? 0.4 : 0.2));
    }
    if (n % label_every == 0 && at >= start && at <= end) {
      const QString label = QString::number(std::labs(n));
      if (across) p.drawText(QPointF(at + 2, strip.top() + depth * 0.5), label);
      else p.drawText(QPointF(strip.left() + 1, at + 10), label);
    }
  }
}

}  // namespace

RulerUnit ruler_unit(int report_units) { return report_units == 2 ? RulerUnit::Inch : RulerUnit::Centimetre; }

void paint_rulers(QPainter& painter, const QRectF& view, const Placement& at, RulerUnit unit) {
  if (view.isEmpty() || !std::isfinite(at.scale) || at.scale <= 0) return;
  if (!std::isfinite(at.origin.x()) || !std::isfinite(at.origin.y())) return;
  const Scale s = scale_of(unit);
  const double major = s.major * at.scale;
  const QRectF top(view.left() + kRulerThickness, view.top(), std::max(0.0, view.width() - kRulerThickness),
                   std::min(kRulerThickness, view.height()));
  const QRectF left(view.left(), view.top() + kRulerThickness, std::min(kRulerThickness, view.width()),
                    std::max(0.0, view.height() - kRulerThickness));
  const QColor face(236, 236, 236), ink(64, 64, 64);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRectF(view.topLeft(), QSizeF(std::min(kRulerThickness, view.width()),
                                                 std::min(kRulerThickness, view.height()))),
                   face);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  for (const auto& [strip, across] : {std::pair{top, true}, std::pair{left, false}}) {
    if (strip.isEmpty()) continue;
    painter.fillRect(strip, face);
    painter.setPen(ink);
    painter.drawLine(across ? QLineF(strip.bottomLeft(), strip.bottomRight())
                            : QLineF(strip.topRight(), strip.bottomRight()));
    painter.save();
    painter.setClipRect(strip);
    ruler(painter, across, strip, across ? at.origin.x() : at.origin.y(), major, s.parts);
    painter.restore();
  }
  painter.restore();
}

}  // namespace pb::paint
