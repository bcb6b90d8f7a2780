#include "runtime/dw/frame_texts.h"

#include <algorithm>
#include <numeric>

namespace pb::dw {

FitBox frame_box(const FrameText& text, double whole, double from, double to, bool beside) {
  if (!beside || !(whole > text.width)) return {text.left, text.width, from, to, true};
  const double left = text.alignment == 1   ? text.left + text.width - whole
                      : text.alignment == 2 ? text.left + text.width / 2 - whole / 2
                                            : text.left;
  return {left, whole, from, to, true};
}

std::vector<FrameRoom> frame_rooms(const std::vector<FrameText>& texts, double from, double to,
                                   const FrameLines& lines, const SameLine& same_line) {
  // From the left, by their boxes.
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return texts[a].left < texts[b].left; });
  std::vector<FrameSpan> shown(texts.size());
  std::vector<FrameRoom> rooms(texts.size());

  // Each in its box, moved in from the edges and past the texts left of it.
  for (auto t = order.begin(); t != order.end(); ++t) {
    const FrameText& text = texts[*t];
    FrameSpan& at = shown[*t];
    double start = from;
    // Moving past one neighbour can bring it onto the next: until it overlaps none.
    for (bool moved = true; moved;) {
      moved = false;
      at = lines(*t, [&](double whole) { return frame_box(text, whole, start, to, false); });
      if (!at.shows) break;
      for (auto n = order.begin(); n != t; ++n) {
        const FrameSpan& other = shown[*n];
        if (other.shows && same_line(*n, *t) && at.left < other.right + text.blank && other.left < at.right &&
            other.right + text.blank > start) {
          start = other.right + text.blank;
          moved = true;
        }
      }
    }
    rooms[*t].from = start;
  }

  // Then each wider than its box into the room its neighbours leave, a blank from them, as they stand by
  // then: those handled before it where they finally stand, the others in their boxes. None loses room it
  // stands in.
  for (const std::size_t t : order) {
    FrameSpan& at = shown[t];
    if (!at.shows) continue;
    FrameRoom& room = rooms[t];
    double end = to;
    for (const std::size_t n : order) {
      const FrameSpan& other = shown[n];
      if (n == t || !other.shows || !same_line(n, t)) continue;
      const double gap = std::max(texts[t].blank, texts[n].blank);
      if (other.right <= at.left) room.from = std::max(room.from, std::min(at.left, other.right + gap));
      if (other.left >= at.right) end = std::min(end, std::max(at.right, other.left - gap));
    }
    at = lines(t, [&](double whole) { return frame_box(texts[t], whole, room.from, end, true); });
    room.shows = true;
    room.to = std::max(room.from, end);
  }
  return rooms;
}

}  // namespace pb::dw
