#pragma once
// How one line of a text, column or computed field fits its box, on paper, on screen and in the text
// rendering alike. A line that fits stands whole, placed by the alignment. A text too wide keeps the whole
// characters from its start that fit, from the box's left edge, followed by an ellipsis "…": a cut value never
// reads as another whole one (bill numbers XS20240001 and XS20240002 cut to "XS2024000" would look alike and
// complete). A number too wide never loses digits (a right-aligned 123456790 cut on the left would read as a
// smaller amount): it shows "#" marks across its box instead, as spreadsheets do. Where the paper or the page
// ends inside a box, what lies beyond is cut the same way: a text keeps its whole characters this side of the
// edge with the ellipsis at the cut, a number shows marks over its part on this side. Nothing hidden is drawn
// (a PDF holds only what shows).
//
// Widths and places are in any one measure (pixels, character cells); the caller measures the line.
#include <cstddef>
#include <functional>
#include <limits>

namespace pb::dw {

// The measures of a line of `chars` whole characters (grapheme clusters on paper, code points in the text
// rendering): `width_of(k)` is how wide its first k characters are (not decreasing in k), `mark_width` how
// wide one "#" is, `ellipsis_width` how wide the "…" is that marks a cut.
struct LineMeasure {
  std::size_t chars = 0;
  std::function<double(std::size_t)> width_of;
  double mark_width = 1;
  double ellipsis_width = 1;
};

// A box: its left edge and width, and the stretch [from, to] where anything of it may show. With `move_in`
// the line keeps whole within the stretch where its place in the box would put it past an edge: it moves in
// to end at `to` (or start at `from`), and is cut only when it is wider than the stretch (the print page's
// own texts on the printable width of their paper).
struct FitBox {
  double left = 0, width = 0;
  double from = -std::numeric_limits<double>::infinity(), to = std::numeric_limits<double>::infinity();
  bool move_in = false;
};

struct FittedLine {
  enum class Show { Nothing, Whole, Part, Marks };
  Show show = Show::Nothing;
  std::size_t first = 0;  // the first character shown (Whole: 0)
  std::size_t count = 0;  // characters of the line (Whole, Part) or "#" marks (Marks) shown
  // Part: an ellipsis stands before the characters shown (the line's start is cut off) or after them (its
  // end is). A part too narrow for any character is one ellipsis alone (`cut_after`, no character).
  bool cut_before = false, cut_after = false;
  double x = 0;      // where what is shown starts, its ellipses included
  double width = 0;  // how wide it is
};

// The line in the box with the alignment (0 left, 1 right, 2 centred, 3 justified, shown left); `number`
// when it shows a number. An empty line, or a box without width, shows nothing.
FittedLine fit_line(const LineMeasure& line, const FitBox& box, int alignment, bool number);

}  // namespace pb::dw
