#include "runtime/paint/emboldened_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace pb::paint {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// A stretch of a font file, read big-endian; what lies outside it reads as 0 (callers check has() first).
struct Span {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  bool has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  Span sub(std::size_t at, std::size_t n) const { return has(at, n) ? Span{data + at, n} : Span{}; }
  std::uint8_t u8(std::size_t at) const { return has(at, 1) ? data[at] : 0; }
  std::uint16_t u16(std::size_t at) const { return has(at, 2) ? std::uint16_t(data[at] << 8 | data[at + 1]) : 0; }
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::size_t at) const {
    return has(at, 4) ? std::uint32_t(u16(at)) << 16 | u16(at + 2) : 0;
  }
  Bytes copy() const { return Bytes(data, data + size); }
};

// Writing big-endian numbers, and into what was written.
struct Out {
  Bytes b;
  void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    u8(v >> 8);
    u8(v);
  }
  void i16(int v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void put(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
  void pad4() {
    while (b.size() % 4) b.push_back(0);
  }
};

void set16(Bytes& b, std::size_t at, unsigned v) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  set16(b, at, v >> 16);
  set16(b, at + 2, v & 0xFFFF);
}

// The tables of face `index` of a font file or collection; empty when it is not a TrueType face.
std::map<std::uint32_t, Span> tables_of(Span file, int index) {
  std::size_t dir = 0;
  if (file.u32(0) == tag("ttcf")) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= file.u32(8) || !file.has(12 + 4 * std::size_t(index), 4))
      return {};
    dir = file.u32(12 + 4 * std::size_t(index));
  } else if (index != 0) {
    return {};
  }
  // 'OTTO' faces have CFF outlines, which are not grown here.
  const std::uint32_t version = file.u32(dir);
  if (version != 0x00010000 && version != tag("true")) return {};
  const std::size_t count = file.u16(dir + 4);
  if (!file.has(dir + 12, 16 * count)) return {};
  std::map<std::uint32_t, Span> tables;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = dir + 12 + 16 * i;
    const std::uint32_t at = file.u32(rec + 8), length = file.u32(rec + 12);
    if (!file.has(at, length)) return {};
    tables[file.u32(rec)] = file.sub(at, length);
  }
  return tables;
}

// A simple glyph's outline in font units: its contours' last points, and each point's place and whether it
// lies on the curve.
struct Outline {
  std::vector<std::size_t> ends;
  std::vector<bool> on;
  std::vector<double> x, y;
};

// Simple glyph flags.
constexpr std::uint8_t kOnCurve = 1, kXShort = 2, kYShort = 4, kRepeat = 8, kXSame = 16, kYSame = 32;

bool decode(Span g, Outline& o, std::vector<std::uint8_t>& flags) {
  o.ends.clear();
  o.on.clear();
  o.x.clear();
  o.y.clear();
  flags.clear();
  const int contours = g.i16(0);
  std::size_t at = 10;
  if (contours <= 0 || !g.has(at, 2 * std::size_t(contours) + 2)) return false;
  for (int i = 0; i < contours; ++i) {
    const std::size_t end = g.u16(at + 2 * std::size_t(i));
    if (!o.ends.empty() && end <= o.ends.back()) return false;
    o.ends.push_back(end);
  }
  at += 2 * std::size_t(contours);
  at += 2 + g.u16(at);  // past the instructions
  const std::size_t points = o.ends.back() + 1;
  while (flags.size() < points) {
    if (!g.has(at, 1)) return false;
    const std::uint8_t f = g.u8(at++);
    std::size_t times = 1;
    if (f & kRepeat) {
      if (!g.has(at, 1)) return false;
      times += g.u8(at++);
    }
    for (; times > 0 && flags.size() < points; --times) flags.push_back(f);
  }
  auto coordinates = [&](std::vector<double>& out, std::uint8_t is_short, std::uint8_t same) {
    std::int64_t v = 0;  // a damaged glyph's deltas may add up past an int's range
    out.reserve(points);
    for (const std::uint8_t f : flags) {
      if (f & is_short) {
        if (!g.has(at, 1)) return false;
        const int d = g.u8(at++);
        v += (f & same) ? d : -d;
      } else if (!(f & same)) {
        if (!g.has(at, 2)) return false;
        v += g.i16(at);
        at += 2;
      }
      out.push_back(static_cast<double>(v));
    }
    return true;
  };
  if (!coordinates(o.x, kXShort, kXSame) || !coordinates(o.y, kYShort, kYSame)) return false;
  for (const std::uint8_t f : flags) o.on.push_back(f & kOnCurve);
  return true;
}

// What growing an outline works in, reused from glyph to glyph.
struct Growing {
  std::vector<double> x, y;  // the points moved
  std::vector<std::size_t> starts, run_of;  // where each run of points on one spot starts; each point's run
  std::vector<double> shift_x, shift_y;  // each run's move
};

// Moves every point of the outline `r` font units out, along the bisector of its two edges' outward normals
// (far enough that both edges move out by `r`), so that every stroke grows by 2r. Points on one spot move
// together, by the edges that lead to and from the spot.
void grow(Outline& o, double r, Growing& g) {
  // Which side is outside: TrueType's outer contours run clockwise, holes the other way; the sign of the
  // whole outline's area tells which way this glyph runs.
  double area = 0;
  std::size_t first = 0;
  for (const std::size_t last : o.ends) {
    for (std::size_t i = first; i <= last; ++i) {
      const std::size_t j = i == last ? first : i + 1;
      area += o.x[i] * o.y[j] - o.x[j] * o.y[i];
    }
    first = last + 1;
  }
  if (area == 0) return;
  const double side = area < 0 ? 1 : -1;  // +1: outside lies left of the way the contour runs
  g.x = o.x;
  g.y = o.y;
  first = 0;
  auto same = [&](std::size_t i, std::size_t j) { return o.x[i] == o.x[j] && o.y[i] == o.y[j]; };
  for (const std::size_t last : o.ends) {
    g.starts.clear();
    g.run_of.resize(last - first + 1);
    for (std::size_t i = first; i <= last; ++i) {
      if (g.starts.empty() || !same(i, g.starts.back())) g.starts.push_back(i);
      g.run_of[i - first] = g.starts.size() - 1;
    }
    // Round the contour, its last run may stand where its first does.
    std::size_t runs = g.starts.size();
    if (runs > 1 && same(g.starts.back(), g.starts.front())) {
      --runs;
      for (std::size_t& run : g.run_of)
        if (run == runs) run = 0;
    }
    // A contour of fewer than three spots turns back on itself everywhere.
    if (runs < 3) {
      first = last + 1;
      continue;
    }
    g.shift_x.assign(runs, 0);
    g.shift_y.assign(runs, 0);
    for (std::size_t k = 0; k < runs; ++k) {
      const std::size_t p = g.starts[(k + runs - 1) % runs], i = g.starts[k], q = g.starts[(k + 1) % runs];
      const double ix = o.x[i] - o.x[p], iy = o.y[i] - o.y[p], ox = o.x[q] - o.x[i], oy = o.y[q] - o.y[i];
      const double l_in = std::sqrt(ix * ix + iy * iy), l_out = std::sqrt(ox * ox + oy * oy);
      // The edges' outward normals.
      const double ax = -side * iy / l_in, ay = side * ix / l_in, bx = -side * oy / l_out, by = side * ox / l_out;
      const double d = 1 + ax * bx + ay * by;  // 1 + the cosine of the turn
      // A point where the outline turns back on itself would shoot out as a spike: it stays.
      if (!(d >= 1.0 / 16)) continue;
      // Along the bisector the point moves r / cos(half the turn); along its edges that is r tan(half the
      // turn), which a short edge cannot take without folding: there the shorter edge's length bounds it.
      const double cross = std::abs(ax * by - ay * bx), along = std::min(l_in, l_out);
      const double f = r * cross <= along * d ? r / d : along / cross;
      g.shift_x[k] = (ax + bx) * f;
      g.shift_y[k] = (ay + by) * f;
    }
    for (std::size_t i = first; i <= last; ++i) {
      g.x[i] += g.shift_x[g.run_of[i - first]];
      g.y[i] += g.shift_y[g.run_of[i - first]];
    }
    first = last + 1;
  }
  std::swap(o.x, g.x);
  std::swap(o.y, g.y);
}

struct Box {
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

int held(double v) { return static_cast<int>(std::clamp(std::lround(v), -16384L, 16383L)); }

// Reused from glyph to glyph: a face has thousands.
struct Scratch {
  Outline outline;
  std::vector<std::uint8_t> flags;
  Growing growing;
  std::vector<int> xi, yi;
  Out xs, ys;
};

// Appends the outline as a simple glyph; its box.
Box encode(const Outline& o, Scratch& s, Out& out) {
  const std::size_t points = o.x.size();
  s.xi.resize(points);
  s.yi.resize(points);
  for (std::size_t i = 0; i < points; ++i) {
    s.xi[i] = held(o.x[i]);
    s.yi[i] = held(o.y[i]);
  }
  const auto [x_min, x_max] = std::minmax_element(s.xi.begin(), s.xi.end());
  const auto [y_min, y_max] = std::minmax_element(s.yi.begin(), s.yi.end());
  const Box box{*x_min, *y_min, *x_max, *y_max};
  out.i16(static_cast<int>(o.ends.size()));
  out.i16(box.x_min);
  out.i16(box.y_min);
  out.i16(box.x_max);
  out.i16(box.y_max);
  for (const std::size_t e : o.ends) out.u16(static_cast<unsigned>(e));
  out.u16(0);  // no instructions
  s.flags.resize(points);
  s.xs.b.clear();
  s.ys.b.clear();
  auto delta = [](Out& to, int d, std::uint8_t is_short, std::uint8_t same) -> std::uint8_t {
    if (d == 0) return same;
    if (std::abs(d) < 256) {
      to.u8(static_cast<unsigned>(std::abs(d)));
      return is_short | (d > 0 ? same : 0);
    }
    to.i16(d);
    return 0;
  };
  for (std::size_t i = 0; i < points; ++i) {
    s.flags[i] = (o.on[i] ? kOnCurve : 0) | delta(s.xs, s.xi[i] - (i ? s.xi[i - 1] : 0), kXShort, kXSame) |
                 delta(s.ys, s.yi[i] - (i ? s.yi[i - 1] : 0), kYShort, kYSame);
  }
  for (std::size_t i = 0; i < points;) {
    std::size_t run = 1;
    while (i + run < points && run < 256 && s.flags[i + run] == s.flags[i]) ++run;
    if (run > 1) {
      out.u8(s.flags[i] | kRepeat);
      out.u8(static_cast<unsigned>(run - 1));
    } else {
      out.u8(s.flags[i]);
    }
    i += run;
  }
  out.put(s.xs.b);
  out.put(s.ys.b);
  return box;
}

// A composite glyph made of grown glyphs is grown: its parts stay, without instructions, its box widened.
// Appends it; false when it is malformed.
bool composite(Span g, int r, Out& out, Box& box) {
  constexpr std::uint16_t kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040, kTwoByTwo = 0x0080,
                          kInstructions = 0x0100;
  box = {g.i16(2) - r, g.i16(4) - r, g.i16(6) + r, g.i16(8) + r};
  const std::size_t start = out.b.size();
  out.i16(g.i16(0));
  out.i16(box.x_min);
  out.i16(box.y_min);
  out.i16(box.x_max);
  out.i16(box.y_max);
  std::size_t at = 10;
  for (std::uint16_t flags = kMore; flags & kMore;) {
    const std::size_t size = 4 + ((g.u16(at) & kWords) ? 4 : 2) +
                             ((g.u16(at) & kScale) ? 2 : (g.u16(at) & kXYScale) ? 4 : (g.u16(at) & kTwoByTwo) ? 8 : 0);
    if (!g.has(at, size)) {
      out.b.resize(start);
      return false;
    }
    flags = g.u16(at);
    out.u16(flags & ~kInstructions);
    out.b.insert(out.b.end(), g.data + at + 2, g.data + at + size);
    at += size;
  }
  return true;
}

// The sum of a table's big-endian words, the last one padded with zeros.
std::uint32_t checksum(const std::uint8_t* b, std::size_t size) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4)
    sum += std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
  std::uint32_t last = 0;
  for (std::size_t k = 0; k < 4; ++k) last = last << 8 | (i + k < size ? b[i + k] : 0);
  return i < size ? sum + last : sum;
}

// Where a face's glyphs come from: its glyph data, their offsets and metrics, and how far they grow.
struct Glyphs {
  Span glyf, loca, hmtx;
  bool long_loca;
  std::size_t count, metrics;
  double r;
};

// A stretch of the glyphs grown: their data, each one's offset in it, their metrics, and the extremes of
// their boxes and bearings.
struct GrownGlyphs {
  bool ok = false;
  Bytes glyf, hmtx;
  std::vector<std::uint32_t> offsets;
  Box all{32767, 32767, -32768, -32768};
  int min_lsb = 32767, min_rsb = 32767, max_extent = -32768;
};

// The most threads that grow a face's glyphs.
constexpr std::size_t kMaxThreads = 4;

GrownGlyphs grow_glyphs(const Glyphs& in, std::size_t first, std::size_t last) {
  GrownGlyphs part;
  Out glyf, hmtx;
  glyf.b.reserve(in.glyf.size / in.count * (last - first) * 9 / 8);
  part.offsets.reserve(last - first);
  hmtx.b.reserve(4 * (last - first));
  Scratch scratch;
  for (std::size_t g = first; g < last; ++g) {
    const std::size_t from = in.long_loca ? in.loca.u32(4 * g) : 2 * std::size_t(in.loca.u16(2 * g)),
                      to = in.long_loca ? in.loca.u32(4 * g + 4) : 2 * std::size_t(in.loca.u16(2 * g + 2));
    if (to < from || !in.glyf.has(from, to - from)) return part;
    const unsigned advance = in.hmtx.u16(4 * std::min(g, in.metrics - 1));
    int lsb = g < in.metrics ? in.hmtx.i16(4 * g + 2) : in.hmtx.i16(4 * in.metrics + 2 * (g - in.metrics));
    part.offsets.push_back(static_cast<std::uint32_t>(glyf.b.size()));
    const Span data = in.glyf.sub(from, to - from);
    // A glyph without contours (a blank) stays empty.
    if (data.size >= 10 && data.i16(0) != 0) {
      Box box;
      if (data.i16(0) < 0) {
        if (!composite(data, static_cast<int>(std::ceil(in.r)), glyf, box)) return part;
      } else {
        Outline& o = scratch.outline;
        if (!decode(data, o, scratch.flags)) return part;
        grow(o, in.r, scratch.growing);
        box = encode(o, scratch, glyf);
      }
      glyf.pad4();
      lsb = box.x_min;
      part.all = {std::min(part.all.x_min, box.x_min), std::min(part.all.y_min, box.y_min),
                  std::max(part.all.x_max, box.x_max), std::max(part.all.y_max, box.y_max)};
      part.min_lsb = std::min(part.min_lsb, lsb);
      part.min_rsb = std::min(part.min_rsb, static_cast<int>(advance) - box.x_max);
      part.max_extent = std::max(part.max_extent, box.x_max);
    }
    hmtx.u16(advance);
    hmtx.i16(lsb);
  }
  part.glyf = std::move(glyf.b);
  part.hmtx = std::move(hmtx.b);
  part.ok = true;
  return part;
}

// The name table of the bold: the family's names in every language kept (so that it joins the regular face's
// family under whichever name Qt lists it by), its style, full, unique and PostScript names written anew in
// English, the PostScript name the regular face's with "-Bold".
Bytes bold_names(Span name) {
  struct Record {
    std::uint16_t platform, encoding, language, id;
    Bytes text;
  };
  std::vector<Record> records;
  std::u16string family, postscript;
  const std::size_t count = name.u16(2), strings = name.u16(4);
  if (!name.has(6, 12 * count)) return {};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = 6 + 12 * i;
    Record r{name.u16(rec), name.u16(rec + 2), name.u16(rec + 4), name.u16(rec + 6), {}};
    const Span text = name.sub(strings + name.u16(rec + 10), name.u16(rec + 8));
    if (!text.data && name.u16(rec + 8)) continue;
    const bool windows = r.platform == 3 && r.language == 0x0409, mac = r.platform == 1 && r.language == 0;
    if ((windows || mac) && (r.id == 1 || r.id == 6)) {
      std::u16string& keep = r.id == 1 ? family : postscript;
      if (keep.empty() || windows) {
        keep.clear();
        if (windows)
          for (std::size_t k = 0; k + 1 < text.size; k += 2) keep.push_back(text.u16(k));
        else
          for (std::size_t k = 0; k < text.size; ++k) keep.push_back(text.u8(k));
      }
    }
    // Style names, typographic and by weight, go with the style.
    if ((r.id >= 2 && r.id <= 4) || r.id == 6 || r.id == 17 || r.id == 18 || r.id == 21 || r.id == 22) continue;
    r.text = text.copy();
    records.push_back(std::move(r));
  }
  if (family.empty()) return {};
  // A PostScript name is printable ASCII without blanks.
  std::u16string ps;
  for (const char16_t c : postscript.empty() ? family : postscript)
    if (c > u' ' && c < 0x7F && c != u'[' && c != u']' && c != u'(' && c != u')' && c != u'{' && c != u'}' &&
        c != u'<' && c != u'>' && c != u'/' && c != u'%')
      ps.push_back(c);
  if (ps.empty()) ps = u"Face";
  ps += u"-Bold";
  const bool ascii = std::all_of(family.begin(), family.end(), [](char16_t c) { return c < 0x80; });
  for (const auto& [id, text] :
       {std::pair{2, std::u16string(u"Bold")}, std::pair{3, ps}, std::pair{4, family + u" Bold"}, std::pair{6, ps}}) {
    Out windows, mac;
    for (const char16_t c : text) {
      windows.u16(c);
      mac.u8(c);
    }
    records.push_back({3, 1, 0x0409, static_cast<std::uint16_t>(id), std::move(windows.b)});
    if (ascii) records.push_back({1, 0, 0, static_cast<std::uint16_t>(id), std::move(mac.b)});
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
  });
  Out out, texts;
  out.u16(0);
  out.u16(static_cast<unsigned>(records.size()));
  out.u16(static_cast<unsigned>(6 + 12 * records.size()));
  for (const Record& r : records) {
    if (texts.b.size() + r.text.size() > 0xFFFF) return {};
    out.u16(r.platform);
    out.u16(r.encoding);
    out.u16(r.language);
    out.u16(r.id);
    out.u16(static_cast<unsigned>(r.text.size()));
    out.u16(static_cast<unsigned>(texts.b.size()));
    texts.put(r.text);
  }
  out.put(texts.b);
  return std::move(out.b);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> emboldened_face(QByteArrayView font_file, int index, double grow_by) {
  const Span file{reinterpret_cast<const std::uint8_t*>(font_file.data()), static_cast<std::size_t>(font_file.size())};
  const std::map<std::uint32_t, Span> tables = tables_of(file, index);
  auto table = [&](const char (&t)[5]) {
    const auto it = tables.find(tag(t));
    return it == tables.end() ? Span{} : it->second;
  };
  const Span head = table("head"), hhea = table("hhea"), hmtx = table("hmtx"), maxp = table("maxp"),
             loca = table("loca"), glyf = table("glyf"), os2 = table("OS/2"), name = table("name");
  if (head.size < 54 || hhea.size < 36 || maxp.size < 6 || !glyf.data || !loca.data) return std::nullopt;
  const double em = head.u16(18);
  const bool long_loca = head.i16(50) == 1;
  const std::size_t glyphs = maxp.u16(4), metrics = hhea.u16(34);
  if (em < 16 || !std::isfinite(grow_by) || grow_by <= 0 || grow_by > 0.25 || glyphs == 0 || metrics == 0 ||
      metrics > glyphs || !loca.has(0, (glyphs + 1) * (long_loca ? 4 : 2)) || !hmtx.has(0, 4 * metrics))
    return std::nullopt;
  const double r = grow_by * em / 2;

  // The tables but the glyphs, in the order of their tags: the copies, and the new ones of the sizes they
  // will have; their contents that depend on the glyphs are written once those are grown.
  std::map<std::uint32_t, Bytes> out;
  for (const auto& [t, span] : tables)
    if (t != tag("glyf")) out[t] = span.copy();
  // Hinting programs and device metrics belong to the regular outlines, and a bitmap would show a regular glyph.
  for (const std::uint32_t dropped : {tag("fpgm"), tag("prep"), tag("cvt "), tag("hdmx"), tag("LTSH"), tag("VDMX"),
                                      tag("EBLC"), tag("EBDT"), tag("EBSC"), tag("DSIG")})
    out.erase(dropped);
  out[tag("loca")].assign(4 * (glyphs + 1), 0);
  out[tag("hmtx")].assign(4 * glyphs, 0);
  Bytes names = bold_names(name);
  if (names.empty()) return std::nullopt;
  out[tag("name")] = std::move(names);

  // The file: its table directory, those tables, and the glyphs last, grown straight into it.
  const std::size_t n = out.size() + 1;
  std::map<std::uint32_t, std::size_t> at;
  std::size_t end = 12 + 16 * n;
  for (const auto& [t, b] : out) {
    at[t] = end;
    end += (b.size() + 3) / 4 * 4;
  }
  const std::size_t glyf_at = end;
  // The glyphs, grown a stretch to a thread: a face has thousands, and this is most of what making it costs.
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(kMaxThreads, glyphs));
  std::vector<GrownGlyphs> parts(threads);
  const Glyphs source{glyf, loca, hmtx, long_loca, glyphs, metrics, r};
  // A thread's exception would end the program: it is carried over and thrown here, as it would be on
  // one thread (out of memory reaches the print's answer). A thread that cannot be started leaves its
  // stretch to this one.
  std::vector<std::exception_ptr> failed(threads);
  {
    auto stretch = [&](std::size_t i) {
      try {
        parts[i] = grow_glyphs(source, glyphs * i / threads, glyphs * (i + 1) / threads);
      } catch (...) {
        failed[i] = std::current_exception();
      }
    };
    std::vector<std::jthread> running;
    std::size_t started = 1;
    try {
      for (; started < threads; ++started) running.emplace_back(stretch, started);
    } catch (const std::system_error&) {
    }
    for (std::size_t i = started; i < threads; ++i) stretch(i);
    stretch(0);
  }
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  Out font;
  std::size_t glyf_size = 0;
  for (const GrownGlyphs& part : parts) {
    if (!part.ok) return std::nullopt;
    glyf_size += part.glyf.size();
  }
  font.b.reserve(glyf_at + glyf_size);
  font.b.resize(glyf_at);
  Out new_loca, new_hmtx;
  Box all{32767, 32767, -32768, -32768};
  int min_lsb = 32767, min_rsb = 32767, max_extent = -32768;
  for (const GrownGlyphs& part : parts) {
    const std::uint32_t base = static_cast<std::uint32_t>(font.b.size() - glyf_at);
    for (const std::uint32_t offset : part.offsets) new_loca.u32(base + offset);
    font.b.insert(font.b.end(), part.glyf.begin(), part.glyf.end());
    new_hmtx.b.insert(new_hmtx.b.end(), part.hmtx.begin(), part.hmtx.end());
    all = {std::min(all.x_min, part.all.x_min), std::min(all.y_min, part.all.y_min),
           std::max(all.x_max, part.all.x_max), std::max(all.y_max, part.all.y_max)};
    min_lsb = std::min(min_lsb, part.min_lsb);
    min_rsb = std::min(min_rsb, part.min_rsb);
    max_extent = std::max(max_extent, part.max_extent);
  }
  new_loca.u32(static_cast<std::uint32_t>(font.b.size() - glyf_at));
  if (all.x_min > all.x_max) all = {};
  out[tag("loca")] = std::move(new_loca.b);
  out[tag("hmtx")] = std::move(new_hmtx.b);
  Bytes& h = out[tag("head")];
  set32(h, 8, 0);  // the file's checksum, written last
  set16(h, 36, static_cast<std::uint16_t>(all.x_min));
  set16(h, 38, static_cast<std::uint16_t>(all.y_min));
  set16(h, 40, static_cast<std::uint16_t>(all.x_max));
  set16(h, 42, static_cast<std::uint16_t>(all.y_max));
  set16(h, 44, head.u16(44) | 1);  // bold
  set16(h, 50, 1);                 // long offsets
  Bytes& hh = out[tag("hhea")];
  set16(hh, 12, static_cast<std::uint16_t>(min_lsb));
  set16(hh, 14, static_cast<std::uint16_t>(min_rsb));
  set16(hh, 16, static_cast<std::uint16_t>(max_extent));
  set16(hh, 34, static_cast<unsigned>(glyphs));
  if (maxp.u32(0) == 0x00010000 && maxp.size >= 32) set16(out[tag("maxp")], 26, 0);  // no instructions
  if (os2.data) {
    Bytes& o = out[tag("OS/2")];
    set16(o, 4, 700);
    if (os2.size >= 64) set16(o, 62, (os2.u16(62) & ~0x0040u) | 0x0020u);  // bold, not regular
  }
  for (const auto& [t, b] : out) std::copy(b.begin(), b.end(), font.b.begin() + static_cast<std::ptrdiff_t>(at[t]));

  at[tag("glyf")] = glyf_at;
  std::size_t power = 1, log = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log;
  }
  Out directory;
  directory.u32(0x00010000);
  directory.u16(static_cast<unsigned>(n));
  directory.u16(static_cast<unsigned>(power * 16));
  directory.u16(static_cast<unsigned>(log));
  directory.u16(static_cast<unsigned>(n * 16 - power * 16));
  std::uint32_t sum = 0;
  for (const auto& [t, offset] : at) {
    const std::size_t length = t == tag("glyf") ? font.b.size() - glyf_at : out[t].size();
    const std::uint32_t table_sum = checksum(font.b.data() + offset, length);
    sum += table_sum;
    directory.u32(t);
    directory.u32(table_sum);
    directory.u32(static_cast<std::uint32_t>(offset));
    directory.u32(static_cast<std::uint32_t>(length));
  }
  sum += checksum(directory.b.data(), directory.b.size());
  std::copy(directory.b.begin(), directory.b.end(), font.b.begin());
  set32(font.b, at[tag("head")] + 8, 0xB1B0AFBAu - sum);
  return std::move(font.b);
}

}  // namespace pb::paint
