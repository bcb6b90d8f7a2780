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
#include <QFont>
#include <QString>

#include "runtime/dw/layout.h"
#include "runtime/dw/text_fit.h"
#include "runtime/paint/fonts.h"

class QPainter;

namespace pb::paint {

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
  // `device_scale`: the font scale of the device drawn on (font_scale of its painter).
  ReportText(const dw::FontLayout& font, int device_scale);

  // The measure texts are fitted in: the same on every device.
  const ReportMetrics& metrics() const { return metrics_; }
  FittedText fit(const QString& line, const dw::FitBox& box, int alignment, bool number) const {
    return fit_text(line, metrics_, box, alignment, number);
  }
  // Draws a fitted text in the device's font, its baseline at `baseline_y` (page pixels).
  void draw(QPainter& painter, const FittedText& fitted, double baseline_y) const;

 private:
  ReportText(const QFont& device, const QFont& exact, int device_scale);

  QFont font_;  // on the device
  int scale_;
  ReportMetrics metrics_;
  double stretch_ = 1;  // across: the exact size over the device font's
};

// How tall a line of a report font stands, in page pixels: the height a box needs to hold its text whole.
double line_height(const dw::FontLayout& font);

}  // namespace pb::paint
