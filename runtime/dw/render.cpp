#include "runtime/dw/render.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/dw/frame_texts.h"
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

// A text as it shows in its box of cells (text_fit.h): the cell it starts in, what it shows, a cut marked by
// "…" (one cell), and how many cells that takes.
struct Fitted {
  double at = 0;
  std::string text;
  double width = 0;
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
    case FittedLine::Show::Marks: return {f.x, std::string(f.count, '#'), f.width};
    case FittedLine::Show::Whole:
    case FittedLine::Show::Part: break;
  }
  static constexpr std::string_view kEllipsis = "\u2026";
  std::string shown = f.cut_before ? std::string(kEllipsis) : std::string();
  shown += s.substr(ends[f.first], ends[f.first + f.count] - ends[f.first]);
  if (f.cut_after) shown += kEllipsis;
  return {f.x, std::move(shown), f.width};
}

std::string flat(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

struct Placed {
  double y = 0;  // from its block's top
  double x = 0;
  double width = 0;
  double top = 0, height = 0;  // down the page, as the painter sees it
  int align = 0;
  bool number = false;
  bool frame = false;  // the print page's own text: it keeps whole on the printable width
  std::string text;    // on one line
  std::size_t line = 0;
  FrameRoom room;  // where a frame text may show (frame_texts.h)
};

// The box of a frame text, in cells: from the cell of its place, where a place left of the page moves in.
FrameText frame_text(const Placed& p) {
  return {std::round(p.x / kCellWidth), std::max(1.0, std::floor(p.width / kCellWidth + 0.5)), p.align, 1};
}

// The objects of a block in lines: those whose tops lie within a line's height of the first share a line,
// each line from the left.
std::vector<std::vector<std::size_t>> lines_of(const std::vector<Placed>& objs) {
  std::vector<std::size_t> order(objs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return objs[a].y < objs[b].y; });
  std::vector<std::vector<std::size_t>> lines;
  for (std::size_t i = 0; i < order.size();) {
    const double top = objs[order[i]].y;
    std::size_t j = i;
    while (j < order.size() && objs[order[j]].y < top + kLineHeight) ++j;
    std::vector<std::size_t> line(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
    std::stable_sort(line.begin(), line.end(), [&](std::size_t a, std::size_t b) { return objs[a].x < objs[b].x; });
    lines.push_back(std::move(line));
    i = j;
  }
  return lines;
}

// One line of objects, on a page `page_cells` wide.
std::string line_text(const std::vector<Placed>& objs, const std::vector<std::size_t>& line, std::size_t page_cells) {
  // Cells are counted in double and the line stops at the page's edge before any padding: an object placed
  // or sized far past the page costs nothing.
  const double edge = static_cast<double>(page_cells);
  struct Shown {
    const Placed* p;
    Fitted fitted;
  };
  std::vector<Shown> shown;
  for (const std::size_t i : line) {
    const Placed& p = objs[i];
    if (p.frame) {
      if (p.room.shows)
        shown.push_back({&p, fit(p.text, frame_box(frame_text(p), static_cast<double>(display_width(p.text)),
                                                   p.room.from, p.room.to),
                                 p.align, p.number)});
      continue;
    }
    const double start = std::max(0.0, std::round(p.x / kCellWidth));
    if (start >= edge) continue;
    const double cells = std::max(1.0, std::floor(p.width / kCellWidth + 0.5));
    shown.push_back({&p, fit(p.text, {start, cells, 0, edge}, p.align, p.number)});
  }
  // The page frame's texts (a block's all or none) stand apart where they show, in whatever order their
  // boxes come.
  if (!line.empty() && objs[line.front()].frame)
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.fitted.at < b.fitted.at; });
  std::string out;
  std::size_t col = 0;
  for (auto& [p, fitted] : shown) {
    // Overlapping objects keep one blank between them; what moves right still stops at the edge.
    if (!fitted.text.empty() && fitted.at < static_cast<double>(col)) {
      const double moved = col == 0 ? 0 : static_cast<double>(col + 1);
      fitted = fit(p->text, {moved, fitted.width, 0, edge}, 0, p->number);
    }
    if (fitted.text.empty()) continue;
    const auto pos = static_cast<std::size_t>(fitted.at);
    if (pos > col) out.append(pos - col, ' ');
    out += fitted.text;
    col = std::max(pos, col) + display_width(fitted.text);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The print page's own texts, kept apart and given the room beside them as the painter does. Texts share a
// line where they share one here, or where their boxes overlap down (the painter's lines).
void place_frame_texts(std::vector<std::vector<Placed>>& blocks, std::size_t page_cells) {
  std::vector<Placed*> texts;
  for (auto& objs : blocks)
    for (Placed& p : objs)
      if (p.frame) texts.push_back(&p);
  // Taken from the left to the pixel, as the painter takes them, where boxes start in one cell.
  std::stable_sort(texts.begin(), texts.end(), [](const Placed* a, const Placed* b) { return a->x < b->x; });
  std::vector<FrameText> boxes;
  for (const Placed* p : texts) boxes.push_back(frame_text(*p));
  const std::vector<FrameRoom> rooms = frame_rooms(
      boxes, 0, static_cast<double>(page_cells),
      [&](std::size_t i, const std::function<FitBox(double)>& box_of) {
        const Placed& p = *texts[i];
        const Fitted f = fit(p.text, box_of(static_cast<double>(display_width(p.text))), p.align, p.number);
        return f.text.empty() ? FrameSpan{} : FrameSpan{true, f.at, f.at + f.width};
      },
      [&](std::size_t i, std::size_t j) {
        const Placed &a = *texts[i], &b = *texts[j];
        return a.line == b.line || (a.top < b.top + b.height && b.top < a.top + a.height);
      });
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->room = rooms[i];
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
  std::vector<std::vector<Placed>> blocks;
  std::vector<std::vector<std::vector<std::size_t>>> lines;
  std::size_t count = 0;
  for (const PageBlock& block : page.blocks) {
    // A composite's own header, page layer and footer are its page frame (the print page's titles, print
    // date and footer).
    const bool frame = page.nested_layout && !block.nested;
    std::vector<Placed> objs;
    for (const PageItem& item : block.items)
      if (writes_text(item))
        objs.push_back(Placed{item.y, item.x, item.width, block.y + item.y, item.height, item.object->alignment,
                              item.number, frame, flat(item.text), 0, {}});
    lines.push_back(lines_of(objs));
    for (const auto& line : lines.back()) {
      for (const std::size_t i : line) objs[i].line = count;
      ++count;
    }
    blocks.push_back(std::move(objs));
  }
  if (page.nested_layout) place_frame_texts(blocks, cells);
  std::string out;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (const auto& line : lines[b]) {
      out += line_text(blocks[b], line, cells);
      out += '\n';
    }
  return out;
}

}  // namespace pb::dw
