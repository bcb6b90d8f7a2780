#pragma once
// Geometry held to what can be seen. A report's positions and sizes come from scripts and templates and
// may be anything a 32-bit number holds; nothing reaches Qt that lies far outside the area drawn, so no
// coordinate overflows and no drawing allocates by a report's numbers.
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <optional>

namespace pb::paint {

// A rectangle from a report's numbers: normalised, and empty when any number is not finite.
QRectF finite_rect(double x, double y, double width, double height);
// The part of a segment inside a rectangle, or none.
std::optional<QLineF> clip_line(const QLineF& line, const QRectF& area);
// The part of a convex polygon inside a rectangle (empty when none).
QPolygonF clip_polygon(const QPolygonF& polygon, const QRectF& area);
// An ellipse as a polygon that keeps within `tolerance` of the curve where it comes near `near`, and takes
// long chords elsewhere: a huge ellipse costs few points.
QPolygonF ellipse_polygon(const QRectF& box, const QRectF& near, double tolerance = 0.05);

}  // namespace pb::paint
