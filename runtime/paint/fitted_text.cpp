#include "runtime/paint/fitted_text.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace pb::paint {

FittedText fit_text(const QString& line, const ReportMetrics& metrics, const dw::FitBox& box, int alignment,
                    bool number) {
  using Show = dw::FittedLine::Show;
  if (line.isEmpty()) return {};
  const QString mark(u'#');
  const double mark_width = metrics.horizontalAdvance(mark);
  const double whole = metrics.horizontalAdvance(line);
  // Most lines fit, and a number shows whole or as marks: the line taken as one piece answers those.
  const dw::FittedLine at_once =
      dw::fit_line({1, [&](std::size_t k) { return k ? whole : 0.0; }, mark_width}, box, alignment, number);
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
  const dw::FittedLine f = dw::fit_line({chars, width_of, mark_width}, box, alignment, false);
  if (f.show == Show::Nothing) return {};
  const qsizetype from = ends[f.first];
  return {line.mid(from, ends[f.first + f.count] - from), f.x, f.width};
}

}  // namespace pb::paint
