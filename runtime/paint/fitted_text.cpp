#include "runtime/paint/fitted_text.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace pb::paint {

FittedText fit_text(const QString& line, const QFontMetricsF& metrics, const dw::FitBox& box, int alignment,
                    bool number) {
  std::vector<qsizetype> ends{0};  // where the first k characters end, in UTF-16 units
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) ends.push_back(at);
  const QString mark(u'#');
  dw::LineMeasure measure;
  measure.chars = ends.size() - 1;
  // Each start is measured as it is drawn, so that kerning and shaping count.
  measure.width_of = [&](std::size_t k) { return metrics.horizontalAdvance(line.left(ends[k])); };
  measure.mark_width = metrics.horizontalAdvance(mark);
  const dw::FittedLine f = dw::fit_line(measure, box, alignment, number);
  switch (f.show) {
    case dw::FittedLine::Show::Nothing: return {};
    case dw::FittedLine::Show::Marks: return {mark.repeated(static_cast<qsizetype>(f.count)), f.x, f.width};
    case dw::FittedLine::Show::Whole:
    case dw::FittedLine::Show::Part: break;
  }
  const qsizetype from = ends[f.first];
  return {line.mid(from, ends[f.first + f.count] - from), f.x, f.width};
}

}  // namespace pb::paint
