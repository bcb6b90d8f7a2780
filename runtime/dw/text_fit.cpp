#include "runtime/dw/text_fit.h"

#include <algorithm>
#include <cmath>

namespace pb::dw {
namespace {

using Show = FittedLine::Show;

// Measures in floating point may come out a hair wider than the box they were made for.
constexpr double kSlack = 1e-6;
// The box of a number that does not fit is narrower than the number: no more marks than a long line holds.
constexpr double kMaxMarks = 1024;

double placed(double box_width, double width, int alignment) {
  if (alignment == 1) return box_width - width;
  if (alignment == 2) return (box_width - width) / 2;
  return 0;
}

bool within(double width, double room) { return std::isfinite(width) && width <= room + kSlack; }

bool usable(double width) { return std::isfinite(width) && width > 0; }

// As many marks as fill `room`, from `x`; nothing when not one does.
FittedLine marks(double x, double room, double mark_width, int alignment) {
  if (!usable(mark_width) || !std::isfinite(room)) return {};
  const double n = std::min(std::floor((room + kSlack) / mark_width), kMaxMarks);
  if (n < 1) return {};
  FittedLine out;
  out.show = Show::Marks;
  out.count = static_cast<std::size_t>(n);
  out.width = n * mark_width;
  out.x = x + placed(room, out.width, alignment);
  return out;
}

// One ellipsis alone at `x`: what shows of a text when no character fits beside it.
FittedLine lone_ellipsis(double x, double room, double ellipsis) {
  if (!usable(ellipsis) || !within(ellipsis, room)) return {};
  FittedLine out;
  out.show = Show::Part;
  out.cut_after = true;
  out.x = x;
  out.width = ellipsis;
  return out;
}

// The first k in [lo, hi] with pass(k), for pass false up to some k and true from there (hi when none).
template <class Pass>
std::size_t first_passing(std::size_t lo, std::size_t hi, Pass pass) {
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (pass(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The line as it stands in its box alone.
FittedLine in_box(const LineMeasure& line, const FitBox& box, int alignment, bool number) {
  if (!usable(box.width) || !std::isfinite(box.left)) return {};
  FittedLine out;
  const double whole = line.width_of(line.chars);
  if (within(whole, box.width)) {
    out.show = Show::Whole;
    out.count = line.chars;
    out.width = whole;
    out.x = box.left + placed(box.width, whole, alignment);
    return out;
  }
  if (number) return marks(box.left, box.width, line.mark_width, alignment);
  // The most characters from the start that fit with the ellipsis after them.
  const double e = line.ellipsis_width;
  if (!usable(e) || !within(e, box.width)) return {};
  const std::size_t fit =
      first_passing(1, line.chars, [&](std::size_t k) { return !within(line.width_of(k) + e, box.width); }) - 1;
  out.show = Show::Part;
  out.count = fit;
  out.cut_after = true;
  out.width = line.width_of(fit) + e;
  out.x = box.left;
  return out;
}

// A text whose place runs past an edge of the stretch: its whole characters between the edges, with an
// ellipsis at each cut.
FittedLine cut_at_edges(const LineMeasure& line, const FittedLine& f, const FitBox& box) {
  const double from = std::max(f.x, box.from), to = std::min(f.x + f.width, box.to);
  if (!(to > from)) return {};
  const double e = line.ellipsis_width;
  if (!usable(e)) return {};
  const double start = f.x - line.width_of(f.first);  // where the line's first character would stand
  std::size_t first = f.first, end = f.first + f.count;
  bool before = false, after = f.cut_after;
  if (f.x < box.from - kSlack) {
    // The characters that stand wholly right of the ellipsis at the edge.
    before = true;
    first = first_passing(first, end, [&](std::size_t k) { return start + line.width_of(k) >= box.from + e - kSlack; });
  }
  if (f.x + f.width > box.to + kSlack) {
    // The characters that end left of the ellipsis at the edge.
    after = true;
    end = first_passing(first, end, [&](std::size_t k) { return start + line.width_of(k + 1) > box.to - e + kSlack; });
  }
  if (end <= first) return lone_ellipsis(from, to - from, e);
  FittedLine out;
  out.show = Show::Part;
  out.first = first;
  out.count = end - first;
  out.cut_before = before;
  out.cut_after = after;
  const double shown = line.width_of(end) - line.width_of(first);
  out.x = start + line.width_of(first) - (before ? e : 0);
  out.width = shown + (before ? e : 0) + (after ? e : 0);
  return out;
}

// A line that keeps whole within the stretch: moved in from the edge its place runs past, cut only when
// the stretch is narrower than what its box shows.
FittedLine moved_in(const LineMeasure& line, FittedLine f, const FitBox& box, bool number) {
  if (std::isfinite(box.to) && f.x + f.width > box.to) f.x = box.to - f.width;
  if (std::isfinite(box.from) && f.x < box.from) f.x = box.from;
  if (!std::isfinite(box.to) || f.x + f.width <= box.to + kSlack) return f;
  if (!std::isfinite(box.from)) return {};
  return in_box(line, {box.from, box.to - box.from}, 0, number);
}

}  // namespace

FittedLine fit_line(const LineMeasure& line, const FitBox& box, int alignment, bool number) {
  if (line.chars == 0 || !line.width_of || !std::isfinite(box.left) || !usable(box.width)) return {};
  FittedLine f = in_box(line, box, alignment, number);
  if (f.show == Show::Nothing || (f.x >= box.from - kSlack && f.x + f.width <= box.to + kSlack)) return f;
  if (box.move_in) return moved_in(line, f, box, number);
  // An edge of the paper or page runs through it.
  if (number) {
    const double from = std::max(f.x, box.from), to = std::min(f.x + f.width, box.to);
    if (!(to > from)) return {};
    return marks(from, to - from, line.mark_width, f.x < box.from ? 1 : 0);
  }
  return cut_at_edges(line, f, box);
}

}  // namespace pb::dw
