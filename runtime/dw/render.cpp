#include "runtime/dw/render.h"

#include <algorithm>
#include <cmath>

#include "runtime/builtins.h"
#include "runtime/dw/text_fit.h"
#include "runtime/object.h"

namespace pb::dw {
namespace {

constexpr double kCellWidth = 8;    // pixels per character cell across
constexpr double kLineHeight = 12;  // objects whose tops lie closer than this share a line

// Decodes one UTF-8 sequence; a malformed byte counts as one narrow character.
char32_t next_char(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  char32_t cp = c & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += extra + 1;
  return cp;
}

bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A text as it shows in its box of cells (text_fit.h): the cell it starts in and what it shows, a cut marked
// by "…" (one cell).
struct Fitted {
  double at = 0;
  std::string text;
};

Fitted fit(std::string_view s, const FitBox& box, int align, bool number) {
  std::vector<std::size_t> ends{0};  // where the first k characters end, in bytes
  std::vector<double> widths{0.0};   // cells the first k characters take
  for (std::size_t i = 0; i < s.size();) {
    widths.push_back(widths.back() + (wide(next_char(s, i)) ? 2 : 1));
    ends.push_back(i);
  }
  const LineMeasure measure{ends.size() - 1, [&](std::size_t k) { return widths[k]; }, 1, 1};
  const FittedLine f = fit_line(measure, box, align, number);
  switch (f.show) {
    case FittedLine::Show::Nothing: return {};
    case FittedLine::Show::Marks: return {f.x, std::string(f.count, '#')};
    case FittedLine::Show::Whole:
    case FittedLine::Show::Part: break;
  }
  static constexpr std::string_view kEllipsis = "\u2026";
  std::string shown = f.cut_before ? std::string(kEllipsis) : std::string();
  shown += s.substr(ends[f.first], ends[f.first + f.count] - ends[f.first]);
  if (f.cut_after) shown += kEllipsis;
  return {f.x, std::move(shown)};
}

std::string flat(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

struct Placed {
  double y = 0;
  double x = 0;
  double width = 0;
  int align = 0;
  bool number = false;
  bool frame = false;  // the print page's own text: it keeps whole on the printable width
  std::string text;
};

// Objects of one region as lines.
std::vector<std::string> lay_out(std::vector<Placed> objs, std::size_t page_cells) {
  std::vector<std::string> lines;
  std::stable_sort(objs.begin(), objs.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
  std::size_t i = 0;
  while (i < objs.size()) {
    double top = objs[i].y;
    std::size_t j = i;
    while (j < objs.size() && objs[j].y < top + kLineHeight) ++j;
    std::vector<Placed> line(objs.begin() + static_cast<long>(i), objs.begin() + static_cast<long>(j));
    std::stable_sort(line.begin(), line.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    std::string out;
    std::size_t col = 0;
    // Cells are counted in double and the line stops at the page's edge before any padding: an object placed
    // or sized far past the page costs nothing.
    const double edge = static_cast<double>(page_cells);
    for (const Placed& p : line) {
      const double start = std::max(0.0, std::round(p.x / kCellWidth));
      // Past the edge only the page frame's texts show: they move in.
      if (start >= edge && !p.frame) continue;
      const double cells = std::max(1.0, std::floor(p.width / kCellWidth + 0.5));
      const std::string text = flat(p.text);
      Fitted shown = fit(text, {start, cells, 0, edge, p.frame}, p.align, p.number);
      // Overlapping objects keep one blank between them; what moves right still stops at the edge.
      if (!shown.text.empty() && shown.at < static_cast<double>(col)) {
        const double moved = col == 0 ? 0 : static_cast<double>(col + 1);
        shown = fit(text, {moved, static_cast<double>(display_width(shown.text)), 0, edge}, 0, p.number);
      }
      if (shown.text.empty()) continue;
      const auto pos = static_cast<std::size_t>(shown.at);
      if (pos > col) out.append(pos - col, ' ');
      out += shown.text;
      col = std::max(pos, col) + display_width(shown.text);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    lines.push_back(std::move(out));
    i = j;
  }
  return lines;
}

// The objects that write text.
bool writes_text(const PageItem& item) {
  const ObjectKind k = item.object->kind;
  return k == ObjectKind::Text || k == ObjectKind::Column || k == ObjectKind::Compute;
}

}  // namespace

std::size_t display_width(std::string_view s) {
  std::size_t w = 0, i = 0;
  while (i < s.size()) w += wide(next_char(s, i)) ? 2 : 1;
  return w;
}

std::string render_text(const PageContent& page) {
  // Margins below zero widen nothing past the paper.
  const double width = std::min(page.geometry.printable_width(), page.geometry.paper_width);
  const std::size_t cells = static_cast<std::size_t>(std::max(1.0, std::floor(width / kCellWidth)));
  std::string out;
  for (const PageBlock& block : page.blocks) {
    // A composite's own header, page layer and footer are its page frame (the print page's titles, print
    // date and footer).
    const bool frame = page.nested_layout && !block.nested;
    std::vector<Placed> objs;
    for (const PageItem& item : block.items)
      if (writes_text(item))
        objs.push_back(Placed{item.y, item.x, item.width, item.object->alignment, item.number, frame, item.text});
    for (const std::string& line : lay_out(std::move(objs), cells)) {
      out += line;
      out += '\n';
    }
  }
  return out;
}

}  // namespace pb::dw
