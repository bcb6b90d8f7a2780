#pragma once
// A line of text as it fits its box in a report font (runtime/dw/text_fit.h): whole characters only, ended by
// "…" where it is cut, so that what shows is what is drawn (a PDF holds no hidden part of a text) and a cut
// value never reads as another; a number too wide as "#" marks.
//
// Whether a text fits, and what shows of it, is decided once, in page pixels, from the face's unhinted widths
// at the font's exact size (the font paper is drawn with, kPaperFontScale): the same on every device and at
// every zoom. A screen draws report fonts in whole pixels (10 points as 13); there a text is drawn stretched
// across to the widths it was fitted with, so that screen and paper show the same characters in the same
// places.
//
// A line is shaped once (shaped_lines.h): its width decides the fit, and what was shaped is drawn.
#include <QFont>
#include <QString>
#include <memory>

#include "runtime/dw/layout.h"
#include "runtime/dw/text_fit.h"
#include "runtime/paint/fonts.h"
#include "runtime/paint/shaped_lines.h"

class QColor;
class QPainter;

namespace pb::paint {

class TextCoverage;
class TextRuns;

struct FittedText {
  QString text;  // what to draw, its ellipses included; empty: nothing
  double x = 0;  // where it starts
  double width = 0;
};

// `line` in the box with the alignment (0 left, 1 right, 2 centred, 3 justified); `number` when it shows a
// number. Characters are what a person reads as one (a base with its combining marks stays whole).
FittedText fit_text(const QString& line, const ReportMetrics& metrics, const dw::FitBox& box, int alignment,
                    bool number);

// A report object's font as its texts are fitted and drawn on one device.
class ReportText {
 public:
  // `device_scale`: the font scale of the device drawn on (font_scale of its painter). Its lines are shaped
  // into a store of its own.
  ReportText(const dw::FontLayout& font, int device_scale);
  // Its lines shaped into `lines`, where the exact font is known as `exact_id` and the device's as
  // `device_id` (the same number when the device is paper); the lines drawn noted in `coverage` when given.
  ReportText(const dw::FontLayout& font, int device_scale, std::shared_ptr<ShapedLines> lines, int exact_id,
             int device_id, TextCoverage* coverage = nullptr);

  // The measure texts are fitted in: the same on every device.
  const ReportMetrics& metrics() const { return metrics_; }
  // How wide the line is, in page pixels, as fit() measures it.
  double width(const QString& line) const;
  FittedText fit(const QString& line, const dw::FitBox& box, int alignment, bool number) const;
  // Draws a fitted text in the device's font, its baseline at `baseline_y` (page pixels), in the painter's pen.
  void draw(QPainter& painter, const FittedText& fitted, double baseline_y) const;
  // The same in `color`, after the lines drawn before it in `runs`.
  void draw(TextRuns& runs, const FittedText& fitted, double baseline_y, const QColor& color) const;

 private:
  void draw_text(QPainter& painter, const FittedText& fitted, double baseline_y) const;
  // Notes a line drawn in the coverage, shaped as `shaped` (null: shaped here for it).
  void note(const QString& text, const ShapedLine* shaped) const;

  QFont font_;   // on the device
  QFont exact_;  // at the exact size, on paper
  int scale_;
  ReportMetrics metrics_;
  double stretch_ = 1;  // across: the exact size over the device font's
  double mark_width_, ellipsis_width_;
  // Qt draws a line's underline and strike-through across the whole line in its first face; glyph runs
  // would draw them face by face: such a font's lines are drawn as text.
  bool decorated_;
  std::shared_ptr<ShapedLines> lines_;
  int exact_id_, device_id_;
  QString face_;  // as the report names it
  TextCoverage* coverage_;
};

// How tall a line of a report font stands, in page pixels: the height a box needs to hold its text whole.
double line_height(const dw::FontLayout& font);

}  // namespace pb::paint
