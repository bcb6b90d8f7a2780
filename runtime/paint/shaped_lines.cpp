#include "runtime/paint/shaped_lines.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>

#include "runtime/paint/bold_faces.h"
#include "runtime/paint/fonts.h"

namespace pb::paint {

namespace {

// Whether any glyph of the runs is the missing glyph (glyph 0 of its face), and whether any is another. With
// no face installed at all Qt draws every character as a box of its own making, whatever its glyph number.
struct GlyphKinds {
  bool missing = false;
  bool drawn = false;
};
GlyphKinds kinds_of(const QList<QGlyphRun>& runs) {
  if (!any_face_installed()) return {!runs.isEmpty(), false};
  GlyphKinds kinds;
  for (const QGlyphRun& run : runs)
    for (const quint32 glyph : run.glyphIndexes()) {
      (glyph == 0 ? kinds.missing : kinds.drawn) = true;
      if (kinds.missing && kinds.drawn) return kinds;
    }
  return kinds;
}

// The scripts of `line`'s characters and whether each came out; a character came out when none of the
// glyphs it was shaped into is the missing glyph. Asking a line for a stretch's glyphs walks the whole line,
// so a stretch of characters of one script is asked at once, and character by character only while it has
// both and its script's answer is not yet whole.
std::vector<ScriptInk> scripts_of(const QString& line, const QTextLine& shaped, bool any_missing) {
  struct Counted {
    qsizetype at;
    int length;
    QChar::Script script;
  };
  std::vector<Counted> counted;
  for (qsizetype at = 0; at < line.size();) {
    const char32_t c = line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()
                           ? QChar::surrogateToUcs4(line.at(at), line.at(at + 1))
                           : line.at(at).unicode();
    const int length = c > 0xffff ? 2 : 1;
    const QChar::Category kind = QChar::category(c);
    const QChar::Script script = QChar::script(c);
    // Marks go with the character they mark; private-use characters (a company's own) have no script.
    if (!QChar::isSpace(c) && kind != QChar::Other_Control && kind != QChar::Other_Format &&
        script != QChar::Script_Inherited && script != QChar::Script_Unknown)
      counted.push_back({at, length, script});
    at += length;
  }
  std::vector<ScriptInk> scripts;
  auto glyphs = [&](qsizetype from, qsizetype to) {
    return shaped.glyphRuns(static_cast<int>(from), static_cast<int>(to - from));
  };
  for (std::size_t i = 0; i < counted.size();) {
    std::size_t j = i + 1;
    while (j < counted.size() && counted[j].script == counted[i].script &&
           counted[j].at == counted[j - 1].at + counted[j - 1].length)
      ++j;
    const QChar::Script script = counted[i].script;
    auto it = std::find_if(scripts.begin(), scripts.end(), [&](const ScriptInk& s) { return s.script == script; });
    if (it == scripts.end()) it = scripts.insert(scripts.end(), ScriptInk{script});
    ScriptInk& ink = *it;
    if (!any_missing) {
      ink.drawn = true;
    } else if (!(ink.drawn && ink.missing)) {
      // A stretch whose glyphs are all missing, or none, says so of each of its characters.
      const GlyphKinds kinds = kinds_of(glyphs(counted[i].at, counted[j - 1].at + counted[j - 1].length));
      if (!kinds.missing) {
        ink.drawn = true;
      } else if (j - i == 1 || !kinds.drawn) {
        ink.missing = true;
      } else {
        for (std::size_t k = i; k < j && !(ink.drawn && ink.missing); ++k)
          (kinds_of(glyphs(counted[k].at, counted[k].at + counted[k].length)).missing ? ink.missing : ink.drawn) = true;
      }
    }
    i = j;
  }
  return scripts;
}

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
  out.scripts = scripts_of(line, text, kinds_of(out.runs).missing);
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
  if (font.weight() < QFont::DemiBold || !any_face_installed()) return out;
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
