#include "runtime/paint/shaped_lines.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>

#include "runtime/paint/bold_faces.h"

namespace pb::paint {

namespace {

ShapedLine shaped(const QFont& font, const QString& line) {
  QTextLayout layout(line, font);
  // As a painter draws a line: left to right whatever its characters, never wrapped.
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  // The glyphs shaped to lay the line out are the glyphs drawn: kept past endLayout(), not shaped again.
  layout.setCacheEnabled(true);
  layout.beginLayout();
  const QTextLine text = layout.createLine();
  layout.endLayout();
  ShapedLine out;
  out.has_runs = true;
  if (!text.isValid()) return out;
  out.advance = text.horizontalAdvance();
  out.runs = text.glyphRuns();
  // The layout puts the baseline at the line's ascent; glyphs stand on the baseline here.
  const double ascent = text.ascent();
  for (QGlyphRun& run : out.runs) {
    QList<QPointF> at = run.positions();
    for (QPointF& p : at) p.ry() -= ascent;
    run.setPositions(at);
  }
  return out;
}

}  // namespace

ShapedLine shape_line(const QFont& font, const QString& line) {
  ShapedLine out = shaped(font, line);
  // A face the line draws some of its characters in may stand in for a bold it lacks: given one, the line
  // is shaped again to draw in it.
  if (font.weight() < QFont::DemiBold) return out;
  bool again = false;
  for (const QGlyphRun& run : out.runs)
    if (const QRawFont face = run.rawFont(); !is_bold_face(face) && provide_bold(face.familyName())) again = true;
  return again ? shaped(font, line) : out;
}

std::size_t ShapedLines::Hash::operator()(const Key& k) const noexcept {
  return qHash(k.line, static_cast<std::size_t>(k.font));
}

ShapedLines::ShapedLines(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void ShapedLines::make_room() {
  if (recent_.size() < capacity_) return;
  older_ = std::move(recent_);
  recent_ = Lines();
}

namespace {

ShapedLine measured(const QFont& font, const QString& line, bool runs) {
  if (runs) return shape_line(font, line);
  ShapedLine out;
  out.advance = QFontMetricsF(font).horizontalAdvance(line);
  return out;
}

}  // namespace

const ShapedLine& ShapedLines::get(int font_id, const QFont& font, const QString& line, bool runs) {
  Key key{font_id, line};
  auto it = recent_.find(key);
  if (it == recent_.end()) {
    auto kept = older_.extract(key);
    make_room();
    it = kept.empty() ? recent_.emplace(std::move(key), measured(font, line, runs)).first
                      : recent_.insert(std::move(kept)).position;
  }
  if (runs && !it->second.has_runs) it->second = shape_line(font, line);
  return it->second;
}

void ShapedLines::clear() {
  recent_.clear();
  older_.clear();
}

}  // namespace pb::paint
