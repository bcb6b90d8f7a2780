#pragma once
// The rulers of print preview: centimetre or inch ticks along the top and the left of the view, counted
// from the paper's corner (negative left of it and above it) and ending at the paper's far edges, at the
// page's zoom. The numbered step grows as the zoom shrinks, so that numbers never crowd.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "runtime/paint/page_painter.h"

class QPainter;

namespace pb::paint {

enum class RulerUnit { Centimetre, Inch };

// The thickness of each ruler, device pixels.
constexpr double kRulerThickness = 20;

// Inches for a report measured in thousandths of an inch, centimetres otherwise.
RulerUnit ruler_unit(int report_units);

// What one ruler shows, in device pixels.
struct RulerMarks {
  struct Tick {
    double at;      // along the ruler
    double length;  // a fraction of the ruler's thickness: longest where numbered
  };
  struct Number {
    QString text;
    QRectF box;  // where the text stands
  };
  QRectF strip;  // the ruler itself: from the view's corner to the paper's far edge, or the view's
  std::vector<Tick> ticks;
  std::vector<Number> numbers;
};

// The top ruler (`across`) or the left one of a view, with the paper (`paper`, page pixels) placed by `at`.
RulerMarks ruler_marks(const QRectF& view, bool across, const Placement& at, const QSizeF& paper, RulerUnit unit);

// Draws the top ruler along `view`'s top edge and the left one along its left edge (device pixels), each
// kRulerThickness thick, as ruler_marks gives them; the corner where they meet is blank.
void paint_rulers(QPainter& painter, const QRectF& view, const Placement& at, const QSizeF& paper, RulerUnit unit);

}  // namespace pb::paint
