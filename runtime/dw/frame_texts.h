#pragma once
// Where the print page's own texts (a composite's header, page layer and footer: titles, company, print
// date, page footer) show across the printable width, on paper and in the text rendering alike. Each stands
// in its box, moved in from the edge its place would run past (text_fit.h); on a paper too narrow for two
// texts of one line, the one on the right starts a blank past the other instead of moving in over it. A text
// wider than its box then takes the room beside it that its alignment extends it into (a left-aligned one to
// its right, a right-aligned one to its left, a centred one to both sides), up to a blank before the next
// text on its line that way, or the printable width, and is cut with "…" only there. Its neighbours keep
// their places, and no text loses room it stood in.
//
// Places and widths are in any one measure (page pixels, character cells); the caller measures and fits the
// lines.
#include <cstddef>
#include <functional>
#include <vector>

#include "runtime/dw/text_fit.h"

namespace pb::dw {

struct FrameText {
  double left = 0, width = 0;  // its box, where its lines are fitted
  int alignment = 0;           // as fit_line takes it
  double blank = 0;            // how wide a blank is in its font
};

// The stretch of the printable width a text may show in.
struct FrameRoom {
  bool shows = false;  // whether anything of it shows at all
  double from = 0, to = 0;
};

// What a text's lines show across, all of them together.
struct FrameSpan {
  bool shows = false;
  double left = 0, right = 0;
};

// Where a line `whole` wide of `text` is fitted (fit_line) in the stretch [from, to]: in its box, moved in
// from an end of the stretch it would pass. With `beside`, a line wider than its box is fitted in a box of
// its own width placed by the alignment (from the box's left edge, to its right edge, about its middle), so
// that it is cut only where the stretch ends.
FitBox frame_box(const FrameText& text, double whole, double from, double to, bool beside = true);

// What text `i` shows across with each of its lines fitted (fit_line) in the box `box_of` gives for the
// line's whole width.
using FrameLines = std::function<FrameSpan(std::size_t i, const std::function<FitBox(double whole)>& box_of)>;
// Whether texts `i` and `j` stand on one line.
using SameLine = std::function<bool(std::size_t i, std::size_t j)>;

// The stretch each of `texts` may show in, on the printable width [from, to]; its lines are then fitted in
// frame_box(text, whole, room.from, room.to).
std::vector<FrameRoom> frame_rooms(const std::vector<FrameText>& texts, double from, double to,
                                   const FrameLines& lines, const SameLine& same_line);

}  // namespace pb::dw
