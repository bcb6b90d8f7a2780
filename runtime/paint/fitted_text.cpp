#include "runtime/paint/fitted_text.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <vector>

namespace pb::paint {
namespace {

const QChar kEllipsis(0x2026);

}  // namespace

FittedText fit_text(const QString& line, const ReportMetrics& metrics, const dw::FitBox& box, int alignment,
                    bool number) {
  using Show = dw::FittedLine::Show;
  if (line.isEmpty()) return {};
  const QString mark(u'#');
  const double mark_width = metrics.horizontalAdvance(mark);
  const double ellipsis_width = metrics.horizontalAdvance(kEllipsis);
  const double whole = metrics.horizontalAdvance(line);
  // Most lines fit, and a number shows whole or as marks: the line taken as one piece answers those.
  const dw::FittedLine at_once = dw::fit_line({1, [&](std::size_t k) { return k ? whole : 0.0; }, mark_width,
                                               ellipsis_width},
                                              box, alignment, number);
  switch (at_once.show) {
    case Show::Whole: return {line, at_once.x, at_once.width};
    case Show::Marks: return {mark.repeated(static_cast<qsizetype>(at_once.count)), at_once.x, at_once.width};
    case Show::Nothing:
    case Show::Part:
      if (number) return {};
      break;
  }
  // A text that does not fit: its characters, as a person reads them, and each start measured as it is
  // drawn, so that kerning and shaping count.
  std::vector<qsizetype> ends{0};  // where the first k characters end, in UTF-16 units
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) ends.push_back(at);
  const std::size_t chars = ends.size() - 1;
  auto width_of = [&](std::size_t k) { return k == chars ? whole : metrics.horizontalAdvance(line.left(ends[k])); };
  const dw::FittedLine f = dw::fit_line({chars, width_of, mark_width, ellipsis_width}, box, alignment, false);
  if (f.show == Show::Nothing) return {};
  const qsizetype from = ends[f.first];
  QString shown = line.mid(from, ends[f.first + f.count] - from);
  if (f.cut_before) shown.prepend(kEllipsis);
  if (f.cut_after) shown.append(kEllipsis);
  return {shown, f.x, f.width};
}

ReportText::ReportText(const dw::FontLayout& font, int device_scale)
    : ReportText(report_font(font, device_scale), report_font(font, kPaperFontScale), device_scale) {}

ReportText::ReportText(const QFont& device, const QFont& exact, int device_scale)
    : font_(device), scale_(device_scale), metrics_(exact, kPaperFontScale) {
  if (scale_ != kPaperFontScale && device.pixelSize() > 0)
    stretch_ = exact.pixelSize() / (static_cast<double>(kPaperFontScale) * device.pixelSize());
}

void ReportText::draw(QPainter& painter, const FittedText& fitted, double baseline_y) const {
  if (fitted.text.isEmpty()) return;
  painter.setFont(font_);
  if (scale_ == 1 && stretch_ == 1) return painter.drawText(QPointF(fitted.x, baseline_y), fitted.text);
  painter.save();
  painter.translate(fitted.x, baseline_y);
  painter.scale(stretch_ / scale_, 1.0 / scale_);
  painter.drawText(QPointF(0, 0), fitted.text);
  painter.restore();
}

double line_height(const dw::FontLayout& font) {
  return ReportMetrics(report_font(font, kPaperFontScale), kPaperFontScale).height();
}

}  // namespace pb::paint
