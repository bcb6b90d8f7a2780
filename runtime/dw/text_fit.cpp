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

// As many marks as fill `room`, from `x`; nothing when not one does.
FittedLine marks(double x, double room, double mark_width, int alignment) {
  if (!std::isfinite(mark_width) || mark_width <= 0 || !std::isfinite(room)) return {};
  const double n = std::min(std::floor((room + kSlack) / mark_width), kMaxMarks);
  if (n < 1) return {};
  FittedLine out;
  out.show = Show::Marks;
  out.count = static_cast<std::size_t>(n);
  out.width = n * mark_width;
  out.x = x + placed(room, out.width, alignment);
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
  // The most characters from the start that fit.
  const std::size_t fit =
      first_passing(1, line.chars, [&](std::size_t k) { return !within(line.width_of(k), box.width); }) - 1;
  if (fit == 0) return out;
  out.show = Show::Part;
  out.count = fit;
  out.width = line.width_of(fit);
  out.x = box.left;
  return out;
}

}  // namespace

FittedLine fit_line(const LineMeasure& line, const FitBox& box, int alignment, bool number) {
  if (line.chars == 0 || !line.width_of || !std::isfinite(box.left) || !std::isfinite(box.width) || box.width <= 0)
    return {};
  FittedLine f = in_box(line, box, alignment, number);
  if (f.show == Show::Nothing || (f.x >= box.from - kSlack && f.x + f.width <= box.to + kSlack)) return f;
  // An edge of the paper or page runs through it.
  const double from = std::max(f.x, box.from), to = std::min(f.x + f.width, box.to);
  if (!(to > from)) return {};
  if (number) return marks(from, to - from, line.mark_width, f.x < box.from ? 1 : 0);
  // A text keeps its whole characters between the edges.
  const double start = f.x - line.width_of(f.first);  // where the line's first character would stand
  const std::size_t end = f.first + f.count;
  const std::size_t first =
      first_passing(f.first, end, [&](std::size_t k) { return start + line.width_of(k) >= box.from - kSlack; });
  const std::size_t last =
      first_passing(first, end, [&](std::size_t k) { return start + line.width_of(k + 1) > box.to + kSlack; });
  if (last <= first) return {};
  FittedLine out;
  out.show = first == 0 && last == line.chars ? Show::Whole : Show::Part;
  out.first = first;
  out.count = last - first;
  out.x = start + line.width_of(first);
  out.width = line.width_of(last) - line.width_of(first);
  return out;
}

}  // namespace pb::dw
