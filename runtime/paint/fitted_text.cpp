/*
 * Picks what a line shows in its box, measured in page pixels, and then draws that choice. Both
 * ways of fitting end in fit_measured, which tries the line as one piece before it counts
 * characters. ReportText measures in the paper-size font and draws in the device's, stretched
 * across to the measured width; the shaped lines of both fonts sit in one store, told apart by
 * their ids.
 */
#include "runtime/paint/fitted_text.h"

#include <QPainter>
#include <QPointF>
#include <QTextBoundaryFinder>
#include <utility>
#include <vector>

#include "runtime/paint/text_coverage.h"
#include "runtime/paint/text_runs.h"

namespace pb::paint {
namespace {

const QChar kEllipsis(0x2026);
const QString kMark(u'#');

// What fit_text says, of a line whose whole width is known, with the widths of a mark and of the ellipsis.
FittedText fit_measured(const QString& line, const ReportMetrics& metrics, double whole, double mark_width,
                        double ellipsis_width, const dw::FitBox& box, int alignment, bool number) {
  using Show = dw::FittedLine::Show;
  // Most lines fit, and a number shows whole or as marks: the line taken as one piece answers those.
  const dw::FittedLine at_once = dw::fit_line({1, [&](std::size_t k) { return k ? whole : 0.0; }, mark_width,
                                               ellipsis_width},
                                              box, alignment, number);
  switch (at_once.show) {
    case Show::Whole: return {line, at_once.x, at_once.width};
    case Show::Marks: return {kMark.repeated(static_cast<qsizetype>(at_once.count)), at_once.x, at_once.width};
    case Show::Nothing:
    case Show::Part:
      if (number) return {};
      break;
  }
  // A text that does not fit: its characters, as a person reads them, and each start measured as it is
  // drawn, so that kerning and shaping count.
  std::vector<qsizetype> ends{0};  // where the first k characters end, in UTF-16 units
  // The first boundary found ends the first character, and -1 after the last one stops the loop.
  // An e with a combining accent followed by x gives ends 0, 2, 3: two characters in three units.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) ends.push_back(at);
  const std::size_t chars = ends.size() - 1;
  // The full count returns the width already known, which spares a measurement and agrees with the
  // first try.
  auto width_of = [&](std::size_t k) { return k == chars ? whole : metrics.horizontalAdvance(line.left(ends[k])); };
  const dw::FittedLine f = dw::fit_line({chars, width_of, mark_width, ellipsis_width}, box, alignment, false);
  if (f.show == Show::Nothing) return {};
  // The fit counts in characters, and ends turns it back into UTF-16 units: with ends 0, 2, 3,
  // first 1 and count 1 take one unit from position 2.
  const qsizetype from = ends[f.first];
  QString shown = line.mid(from, ends[f.first + f.count] - from);
  if (f.cut_before) shown.prepend(kEllipsis);
  if (f.cut_after) shown.append(kEllipsis);
  return {shown, f.x, f.width};
}

}  // namespace

FittedText fit_text(const QString& line, const ReportMetrics& metrics, const dw::FitBox& box, int alignment,
                    bool number) {
  if (line.isEmpty()) return {};
  return fit_measured(line, metrics, metrics.horizontalAdvance(line), metrics.horizontalAdvance(kMark),
                      metrics.horizontalAdvance(kEllipsis), box, alignment, number);
}

// At paper scale both ids are 0, so that width() and draw() share one shaped line; elsewhere the
// two fonts differ and need an id each.
ReportText::ReportText(const dw::FontLayout& font, int device_scale)
    : ReportText(font, device_scale, std::make_shared<ShapedLines>(64), 0, device_scale == kPaperFontScale ? 0 : 1) {}

// Members are set up in the order the class declares them: metrics_ needs exact_, and the mark and
// ellipsis widths need metrics_, so those fields must keep their order.
ReportText::ReportText(const dw::FontLayout& font, int device_scale, std::shared_ptr<ShapedLines> lines,
                       int exact_id, int device_id, TextCoverage* coverage)
    : font_(report_font(font, device_scale)),
      exact_(report_font(font, kPaperFontScale)),
      scale_(device_scale),
      metrics_(exact_, kPaperFontScale),
      mark_width_(metrics_.horizontalAdvance(kMark)),
      ellipsis_width_(metrics_.horizontalAdvance(kEllipsis)),
      decorated_(font.underline || font.strikethrough),
      lines_(std::move(lines)),
      exact_id_(exact_id),
      device_id_(device_id),
      face_(QString::fromStdString(font.face)),
      coverage_(coverage) {
  // At 10 points the exact font has 40 pixels and a screen's 13, so the stretch is 40 / (3 * 13),
  // about 1.026. On paper the two fonts are the same and it stays 1.
  if (scale_ != kPaperFontScale && font_.pixelSize() > 0)
    stretch_ = exact_.pixelSize() / (static_cast<double>(kPaperFontScale) * font_.pixelSize());
}

double ReportText::width(const QString& line) const {
  // On paper the line is drawn in the very font it is fitted in: shaped once for both.
  return lines_->get(exact_id_, exact_, line, exact_id_ == device_id_).advance / kPaperFontScale;
}

FittedText ReportText::fit(const QString& line, const dw::FitBox& box, int alignment, bool number) const {
  if (line.isEmpty()) return {};
  return fit_measured(line, metrics_, width(line), mark_width_, ellipsis_width_, box, alignment, number);
}

void ReportText::draw(QPainter& painter, const FittedText& fitted, double baseline_y) const {
  if (fitted.text.isEmpty()) return;
  if (decorated_ || !draws_glyphs(painter)) {
    note(fitted.text, nullptr);
    return draw_text(painter, fitted, baseline_y);
  }
  const ShapedLine& line = lines_->get(device_id_, font_, fitted.text);
  note(fitted.text, &line);
  draw_line(painter, line, QPointF(fitted.x, baseline_y), stretch_, scale_);
}

void ReportText::draw(TextRuns& runs, const FittedText& fitted, double baseline_y, const QColor& color) const {
  if (fitted.text.isEmpty()) return;
  if (decorated_ || !draws_glyphs(runs.painter())) {
    note(fitted.text, nullptr);
    // The lines gathered in runs go out first, or this text, drawn straight to the painter, would
    // land beneath them.
    runs.finish();
    runs.painter().setPen(color);
    return draw_text(runs.painter(), fitted, baseline_y);
  }
  const ShapedLine& line = lines_->get(device_id_, font_, fitted.text);
  note(fitted.text, &line);
  runs.draw(line, QPointF(fitted.x, baseline_y), stretch_, scale_, color);
}

void ReportText::note(const QString& text, const ShapedLine* shaped) const {
  if (!coverage_) return;
  coverage_->add(shaped ? *shaped : lines_->get(device_id_, font_, text), text, face_, font_);
}

void ReportText::draw_text(QPainter& painter, const FittedText& fitted, double baseline_y) const {
  painter.setFont(font_);
  // At 12 points on a screen the sizes agree (16 pixels, 48 on paper) and the text goes straight
  // to its place. Otherwise the painter's space is changed for this one line and restored after
  // it.
  if (scale_ == 1 && stretch_ == 1) return painter.drawText(QPointF(fitted.x, baseline_y), fitted.text);
  painter.save();
  enter_line_space(painter, QPointF(fitted.x, baseline_y), stretch_, scale_);
  painter.drawText(QPointF(0, 0), fitted.text);
  painter.restore();
}

double line_height(const dw::FontLayout& font) {
  return ReportMetrics(report_font(font, kPaperFontScale), kPaperFontScale).height();
}

}  // namespace pb::paint
