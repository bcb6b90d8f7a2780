#pragma once
// Shaped lines drawn as glyphs. A PDF writer writes its whole text state (matrix, colour, font) for every text
// drawn, which cost as much as the glyphs of a short cell: there, lines drawn one after another in the same
// face, size and colour are gathered and drawn as one glyph run, so the state is written once per run of
// cells. Nothing changes order: what is gathered is drawn before anything else is. Nor does anything move: a
// line is gathered only where its glyphs land exactly where it would put them drawn alone. A raster engine
// (an image, a widget) keeps its state cheaply: there each line is drawn at once.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include "runtime/paint/shaped_lines.h"

class QPainter;

namespace pb::paint {

// Whether the painter may draw a line as glyphs: its engine draws them as it draws text (raster, PDF). Others
// (a recording device, a picture, SVG) are given the text itself, characters and all.
bool draws_glyphs(const QPainter& painter);

// Puts the painter in a line's text space: its origin where the line's baseline starts (`origin`, page
// pixels), its unit the pixel of a font `scale` times the page's, stretched across by `stretch`. Text and
// glyphs drawn there from (0, 0) stand in the same places.
void enter_line_space(QPainter& painter, const QPointF& origin, double stretch, int scale);

// Draws a shaped line whose font is `scale` times the page's pixels, stretched across by `stretch`, its
// baseline from `origin` (page pixels), in the painter's pen.
void draw_line(QPainter& painter, const ShapedLine& line, const QPointF& origin, double stretch, int scale);

class TextRuns {
 public:
  explicit TextRuns(QPainter& painter);
  ~TextRuns();
  TextRuns(const TextRuns&) = delete;
  TextRuns& operator=(const TextRuns&) = delete;

  QPainter& painter() const { return painter_; }
  // Draws the line (as draw_line) in `color`, or gathers it with the lines before it.
  void draw(const ShapedLine& line, const QPointF& origin, double stretch, int scale, const QColor& color);
  // Draws what is gathered, and leaves the painter as it was: before anything else is drawn.
  void finish();

 private:
  // Puts the painter into the text space of a line at `origin`.
  void place(const QPointF& origin, double stretch, int scale);
  void draw_gathered();

  QPainter& painter_;
  const bool gather_;
  // The text space the painter is in: from a line's origin (page pixels), in its font's pixels.
  bool placed_ = false;
  QPointF origin_;
  double stretch_ = 1;
  int scale_ = 1;
  // The run gathered: its face and colour, its glyphs placed in that text space.
  QRawFont font_;
  QColor color_;
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
};

}  // namespace pb::paint
