#pragma once
// The rulers of print preview: centimetre or inch ticks along the top and the left of the view, counted
// from the paper's edges, at the page's zoom.
#include <QRectF>

#include "runtime/paint/page_painter.h"

class QPainter;

namespace pb::paint {

enum class RulerUnit { Centimetre, Inch };

// The thickness of each ruler, device pixels.
constexpr double kRulerThickness = 20;

// Inches for a report measured in thousandths of an inch, centimetres otherwise.
RulerUnit ruler_unit(int report_units);

// Draws the top ruler along `view`'s top edge and the left one along its left edge (device pixels), each
// kRulerThickness thick, with 0 at the paper's corner as `at` places the paper; the corner where they meet
// is blank. Only ticks inside `view` are drawn.
void paint_rulers(QPainter& painter, const QRectF& view, const Placement& at, RulerUnit unit);

}  // namespace pb::paint
