#pragma once
// Lines of text shaped once. Shaping (the glyphs HarfBuzz picks for a line in a font and where it places
// them) is most of what drawing a report's text costs, and a report shows the same texts again and again (a
// ledger its handful of customers and goods, its dates and quantities). A line is shaped once into glyph runs
// and its advance; it is fitted by that advance and drawn from those glyphs, however often it shows.
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace pb::paint {

// Whether a line's characters of one script (Han, Latin, Common for digits and punctuation, ...) came out:
// drawn by a face, or drawn as the missing glyph (no installed face has them: an empty box, or with no face
// at all a black one). Blanks, control characters, marks (they go with the character they mark) and
// private-use characters are no script's.
struct ScriptInk {
  QChar::Script script;
  bool drawn = false;    // a character of it was drawn
  bool missing = false;  // a character of it came out as the missing glyph
};

struct ShapedLine {
  // A run per face the line's characters come from, in the order drawn; positions in the font's pixels from
  // the start of the line's baseline. None where only the advance was asked for.
  QList<QGlyphRun> runs;
  bool has_runs = false;
  // How far the line advances, in the font's pixels: what QFontMetricsF::horizontalAdvance says of it.
  double advance = 0;
  // The scripts of the line's characters, as shaped with runs.
  std::vector<ScriptInk> scripts;
};

// The line shaped as QPainter::drawText shapes it: left to right, on one line.
ShapedLine shape_line(const QFont& font, const QString& line);

// The lines shaped lately, by font and text: at most twice `capacity`, the oldest forgotten first.
class ShapedLines {
 public:
  explicit ShapedLines(std::size_t capacity = 1024);

  // `line` shaped in `font`, known here by `font_id`: its glyphs and advance, or with `runs` false its
  // advance alone (measured as QFontMetricsF measures it, which costs less than glyphs placed for drawing).
  // The answer holds until the next call.
  const ShapedLine& get(int font_id, const QFont& font, const QString& line, bool runs = true);
  void clear();
  std::size_t size() const { return recent_.size() + older_.size(); }

 private:
  struct Key {
    int font;
    QString line;
    bool operator==(const Key& other) const { return font == other.font && line == other.line; }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  using Lines = std::unordered_map<Key, ShapedLine, Hash>;

  // Two generations: a line found among the older is taken into the recent, and when the recent are full
  // they become the older and the older are forgotten. Lines in use stay; lines not asked for over a
  // generation go, at a cost of a look-up.
  void make_room();

  std::size_t capacity_;
  Lines recent_, older_;
};

}  // namespace pb::paint
