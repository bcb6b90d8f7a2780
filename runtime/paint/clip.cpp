/*
 * Cuts lines, convex polygons and ellipses down to the area being drawn, working in doubles. The
 * functions keep no state and do not call each other, so a caller may use them in any order. Bad
 * or invisible input comes back as an empty rectangle, no line or an empty polygon, which callers
 * must expect. An ellipse is not cut at the area's edges: only its detail depends on what is near.
 */
#include "runtime/paint/clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pb::paint {

QRectF finite_rect(double x, double y, double width, double height) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return {};
  // A negative size flips the rectangle: x 10 with width -4 becomes x 6 with width 4.
  return QRectF(x, y, width, height).normalized();
}

std::optional<QLineF> clip_line(const QLineF& line, const QRectF& area) {
  // Liang-Barsky: the segment's parameter range inside each pair of edges.
  const double x0 = line.x1(), y0 = line.y1(), dx = line.dx(), dy = line.dy();
  // The differences are tested too, since two finite ends far apart can overflow to an infinite
  // dx.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - area.left(), area.right() - x0, y0 - area.top(), area.bottom() - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    // From x = -10 to 30 in an area 0 to 20, the left edge gives t0 = 10/40 = 0.25 and the right
    // t1 = 30/40 = 0.75.
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
}

QPolygonF clip_polygon(const QPolygonF& polygon, const QRectF& area) {
  // Sutherland-Hodgman against the four edges in turn.
  enum Edge { Left, Right, Top, Bottom };
  auto inside = [&](const QPointF& p, Edge e) {
    switch (e) {
      case Left: return p.x() >= area.left();
      case Right: return p.x() <= area.right();
      case Top: return p.y() >= area.top();
      case Bottom: return p.y() <= area.bottom();
    }
    return false;
  };
  // Called only when a and b lie on opposite sides of the edge, so the divisor is not zero.
  auto cross = [&](const QPointF& a, const QPointF& b, Edge e) {
    double t = 0;
    switch (e) {
      case Left: t = (area.left() - a.x()) / (b.x() - a.x()); break;
      case Right: t = (area.right() - a.x()) / (b.x() - a.x()); break;
      case Top: t = (area.top() - a.y()) / (b.y() - a.y()); break;
      case Bottom: t = (area.bottom() - a.y()) / (b.y() - a.y()); break;
    }
    return a + (b - a) * t;
  };
  QPolygonF out = polygon;
  for (Edge e : {Left, Right, Top, Bottom}) {
    const QPolygonF in = out;
    out.clear();
    for (qsizetype i = 0; i < in.size(); ++i) {
      const QPointF& cur = in[i];
      // The first point's predecessor is the last, so the closing edge is cut as well.
      const QPointF& prev = in[(i + in.size() - 1) % in.size()];
      const bool cur_in = inside(cur, e), prev_in = inside(prev, e);
      if (cur_in) {
        if (!prev_in) out << cross(prev, cur, e);
        out << cur;
      } else if (prev_in) {
        out << cross(prev, cur, e);
      }
    }
    if (out.isEmpty()) break;
  }
  return out;
}

QPolygonF ellipse_polygon(const QRectF& box, const QRectF& near, double tolerance) {
  QPolygonF out;
  if (box.isEmpty() || !std::isfinite(box.width()) || !std::isfinite(box.height())) return out;
  const QPointF c = box.center();
  const double rx = box.width() / 2, ry = box.height() / 2, r = std::max(rx, ry);
  auto at = [&](double t) { return QPointF(c.x() + rx * std::cos(t), c.y() + ry * std::sin(t)); };
  // An arc of at most half a turn lies within r(1 - cos(dt/2)) of its chord: split it while that is more
  // than the tolerance and the chord's neighbourhood reaches `near`.
  auto arc = [&](auto& self, double t0, double t1, const QPointF& p0, const QPointF& p1, int depth) -> void {
    const double sag = r * (1 - std::cos((t1 - t0) / 2));
    // Widening by the sag also gives a level or upright chord an area, without which intersects()
    // would be false.
    const QRectF reach = QRectF(p0, p1).normalized().adjusted(-sag, -sag, sag, sag);
    if (depth >= 60 || sag <= tolerance || !reach.intersects(near)) {
      // Only the end is added, because the arc before has already added the start.
      out << p1;
      return;
    }
    const double tm = (t0 + t1) / 2;
    const QPointF pm = at(tm);
    self(self, t0, tm, p0, pm, depth + 1);
    self(self, tm, t1, pm, p1, depth + 1);
  };
  out << at(0);
  for (int q = 0; q < 4; ++q) {
    const double t0 = q * std::numbers::pi / 2, t1 = (q + 1) * std::numbers::pi / 2;
    arc(arc, t0, t1, at(t0), at(t1), 0);
  }
  out.removeLast();  // the start again
  return out;
}

}  // namespace pb::paint
