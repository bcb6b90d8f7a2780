#include "runtime/paint/text_runs.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <optional>

namespace pb::paint {
namespace {

// The most glyphs gathered before they are drawn.
constexpr qsizetype kMaxGathered = 4096;

bool is_pdf(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Pdf;
}

// Qt hands glyph positions to a PDF in 64ths of its text space's unit, cut off. A line drawn alone stands
// at its own origin, its glyphs at whole 64ths from it; gathered, it stands where it lies from the run's
// origin, which keeps its glyphs exactly in place only when that is a whole number of 64ths too (a left or
// right aligned cell in a column below another is; a centred one may lie half a 64th off).
std::optional<double> in_64ths(double v) {
  const double n = std::round(v * 64);
  if (!std::isfinite(v) || std::abs(v * 64 - n) > 1e-6 || std::abs(n) > 1 << 24) return std::nullopt;
  return n / 64;
}

}  // namespace

bool draws_glyphs(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && (engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::Pdf);
}

void enter_line_space(QPainter& painter, const QPointF& origin, double stretch, int scale) {
  painter.translate(origin);
  painter.scale(stretch / scale, 1.0 / scale);
}

void draw_line(QPainter& painter, const ShapedLine& line, const QPointF& origin, double stretch, int scale) {
  if (scale == 1 && stretch == 1) {
    for (const QGlyphRun& run : line.runs) painter.drawGlyphRun(origin, run);
    return;
  }
  painter.save();
  enter_line_space(painter, origin, stretch, scale);
  for (const QGlyphRun& run : line.runs) painter.drawGlyphRun(QPointF(0, 0), run);
  painter.restore();
}

TextRuns::TextRuns(QPainter& painter) : painter_(painter), gather_(is_pdf(painter)) {}

TextRuns::~TextRuns() { finish(); }

void TextRuns::draw(const ShapedLine& line, const QPointF& origin, double stretch, int scale, const QColor& color) {
  if (!gather_) {
    painter_.setPen(color);
    draw_line(painter_, line, origin, stretch, scale);
    return;
  }
  // Where the line starts in the text space the painter is in.
  std::optional<double> x, y;
  if (placed_ && stretch == stretch_ && scale == scale_) {
    x = in_64ths((origin.x() - origin_.x()) * scale / stretch);
    y = in_64ths((origin.y() - origin_.y()) * scale);
  }
  if (!x || !y) {
    place(origin, stretch, scale);
    x = y = 0.0;
  }
  for (const QGlyphRun& run : line.runs) {
    const QRawFont font = run.rawFont();
    if (font != font_ || color != color_ || glyphs_.size() >= kMaxGathered) {
      draw_gathered();
      font_ = font;
      color_ = color;
    }
    glyphs_.append(run.glyphIndexes());
    for (const QPointF& p : run.positions()) positions_.append(QPointF(*x + p.x(), *y + p.y()));
  }
}

void TextRuns::place(const QPointF& origin, double stretch, int scale) {
  draw_gathered();
  if (placed_) painter_.restore();
  painter_.save();
  enter_line_space(painter_, origin, stretch, scale);
  placed_ = true;
  origin_ = origin;
  stretch_ = stretch;
  scale_ = scale;
}

void TextRuns::draw_gathered() {
  if (glyphs_.isEmpty()) return;
  painter_.setPen(color_);
  {
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
  glyphs_.clear();
  positions_.clear();
}

void TextRuns::finish() {
  draw_gathered();
  if (placed_) painter_.restore();
  placed_ = false;
}

}  // namespace pb::paint
