// Draws the image set of the preview window and the print-setup dialog into bmp/.
// Run once; the images are checked in. Usage: make_images <output dir>
// Shapes are set pixel by pixel so that the small pictures stay crisp and keep their few colours; only the
// Chinese button captions go through Qt's text drawing (a CJK face such as WenQuanYi Micro Hei).
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb mix(Rgb a, Rgb b, double t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

using Point = std::pair<double, double>;

struct Canvas {
  int w, h;
  std::vector<Rgb> px;
  int dx = 0, dy = 0;  // shift of everything drawn: a pressed button's face content moves by one pixel
  Canvas(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  void set(int x, int y, Rgb c) {
    x += dx, y += dy;
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  Rgb get(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, Rgb c) {
    for (int x = x0; x <= x1; ++x) set(x, y0, c), set(x, y1, c);
    for (int y = y0; y <= y1; ++y) set(x0, y, c), set(x1, y, c);
  }
  void line(int x0, int y0, int x1, int y1, Rgb c) {
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int ax = std::abs(x1 - x0), ay = -std::abs(y1 - y0), err = ax + ay;
    for (;;) {
      set(x0, y0, c);
      if (x0 == x1 && y0 == y1) return;
      int e2 = 2 * err;
      if (e2 >= ay) err += ay, x0 += sx;
      if (e2 <= ax) err += ax, y0 += sy;
    }
  }
  // Fills the pixels whose centres lie inside the polygon (corners given at pixel corners).
  void polygon(const std::vector<Point>& corners, Rgb c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double px_ = x + 0.5, py_ = y + 0.5;
        bool inside = false;
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
          auto [xi, yi] = corners[i];
          auto [xj, yj] = corners[j];
          if ((yi > py_) != (yj > py_) && px_ < (xj - xi) * (py_ - yi) / (yj - yi) + xi) inside = !inside;
        }
        if (inside) set(x, y, c);
      }
  }
  // A filled triangle pointing left (dir -1) or right (dir 1) with its tip at (tx, cy).
  void arrow(int tx, int cy, int len, int dir, Rgb c) {
    for (int i = 0; i < len; ++i)
      for (int y = cy - i; y <= cy + i; ++y) set(tx - dir * i, y, c);
  }
  // A small bitmap: '#' sets a pixel.
  void bitmap(int x0, int y0, const std::vector<const char*>& rows, Rgb c) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (int x = 0; rows[r][x]; ++x)
        if (rows[r][x] == '#') set(x0 + x, y0 + static_cast<int>(r), c);
  }
  // A caption centred in the box (x0, y0, width, height), blended onto what lies beneath it.
  void text(const QString& caption, int x0, int y0, int width, int height, int pixels, Rgb c) {
    QImage ink(w, h, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter p(&ink);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(QColor(c.r, c.g, c.b));
    p.drawText(QRect(x0 + dx, y0 + dy, width, height), Qt::AlignCenter, caption);
    p.end();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (int a = qAlpha(ink.pixel(x, y)); a > 0) {
          Rgb& under = px[static_cast<std::size_t>(y * w + x)];
          under = mix(under, c, a / 255.0);
        }
  }
};

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kDark{64, 64, 64};
const Rgb kShadow{127, 127, 127};
const Rgb kDialogGrey{214, 211, 206};  // the print-setup dialog's pictures lie on its face colour

// ---- Buttons ----

// One look of a button: a face shaded from top to bottom, a one-pixel bevel and the ink of its caption.
struct Look {
  Rgb top, bottom, lit, shade, ink;
  int shift;     // the face content moves by this much (pressed)
  bool emboss;   // the caption carries a white relief (disabled)
};

// Plain, pressed ("1": lighter face, shading reversed) and disabled ("2": grey face).
const Look kLooks[] = {
    {{86, 140, 214}, {28, 78, 164}, {168, 200, 240}, {10, 36, 96}, kWhite, 0, false},
    {{78, 136, 212}, {122, 172, 234}, {10, 36, 96}, {196, 220, 246}, kWhite, 1, false},
    {{226, 223, 218}, {200, 196, 188}, kWhite, {128, 128, 128}, {150, 150, 150}, 0, true},
};

using Glyph = std::function<void(Canvas&, Rgb)>;

struct Button {
  const char* name;
  int w, h;
  QString caption;  // empty: the glyph alone
  Glyph glyph;
};

Canvas draw_button(const Button& b, const Look& look) {
  Canvas c(b.w, b.h, look.top);
  for (int y = 1; y < b.h - 1; ++y) c.rect(1, y, b.w - 2, y, mix(look.top, look.bottom, (y - 1.0) / (b.h - 3.0)));
  auto ink = [&](int offset, Rgb colour) {
    c.dx = c.dy = look.shift + offset;
    if (b.glyph) b.glyph(c, colour);
    if (!b.caption.isEmpty()) c.text(b.caption, 1, 1, b.w - 2, b.h - 2, 13, colour);
    c.dx = c.dy = 0;
  };
  if (look.emboss) ink(1, kWhite);
  ink(0, look.ink);
  c.frame(0, 0, b.w - 1, b.h - 1, look.lit);
  for (int x = 1; x < b.w; ++x) c.set(x, b.h - 1, look.shade);
  for (int y = 1; y < b.h; ++y) c.set(b.w - 1, y, look.shade);
  return c;
}

// Page button glyphs.
void page_first(Canvas& c, Rgb k) { c.rect(9, 6, 10, 17, k), c.arrow(12, 11, 7, -1, k), c.arrow(20, 11, 7, -1, k); }
void page_up(Canvas& c, Rgb k) { c.arrow(13, 11, 7, -1, k), c.rect(19, 9, 27, 13, k); }
void page_down(Canvas& c, Rgb k) { c.rect(9, 9, 17, 13, k), c.arrow(23, 11, 7, 1, k); }
void page_last(Canvas& c, Rgb k) { c.arrow(16, 11, 7, 1, k), c.arrow(24, 11, 7, 1, k), c.rect(26, 6, 27, 17, k); }

// ---- File writers ----

void put_le(std::vector<std::uint8_t>& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<std::uint8_t> bmp_header(int w, int h, int bits, std::uint32_t palette_bytes, std::uint32_t image_bytes) {
  std::vector<std::uint8_t> b{'B', 'M'};
  std::uint32_t offset = 14 + 40 + palette_bytes;
  put_le(b, offset + image_bytes, 4);
  put_le(b, 0, 4);
  put_le(b, offset, 4);
  put_le(b, 40, 4);
  put_le(b, static_cast<std::uint32_t>(w), 4);
  put_le(b, static_cast<std::uint32_t>(h), 4);
  put_le(b, 1, 2);
  put_le(b, static_cast<std::uint32_t>(bits), 2);
  put_le(b, 0, 4);  // no compression
  put_le(b, image_bytes, 4);
  put_le(b, 3780, 4);  // 96 dpi
  put_le(b, 3780, 4);
  put_le(b, bits == 8 ? 256 : 0, 4);
  put_le(b, 0, 4);
  return b;
}

bool write_bmp24(const std::string& path, const Canvas& c) {
  int stride = (c.w * 3 + 3) & ~3;
  auto b = bmp_header(c.w, c.h, 24, 0, static_cast<std::uint32_t>(stride * c.h));
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) {
      Rgb p = c.get(x, y);
      b.insert(b.end(), {p.b, p.g, p.r});
    }
    for (int pad = c.w * 3; pad < stride; ++pad) b.push_back(0);
  }
  return write_file(path, b);
}

// 8 bits per pixel with a palette of the colours the canvas uses.
bool write_bmp8(const std::string& path, const Canvas& c) {
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> index;
  for (const Rgb& p : c.px) {
    std::size_t i = 0;
    while (i < palette.size() && !(palette[i] == p)) ++i;
    if (i == palette.size()) palette.push_back(p);
    index.push_back(static_cast<std::uint8_t>(i));
  }
  palette.resize(256, Rgb{0, 0, 0});
  int stride = (c.w + 3) & ~3;
  auto b = bmp_header(c.w, c.h, 8, 256 * 4, static_cast<std::uint32_t>(stride * c.h));
  for (const Rgb& p : palette) b.insert(b.end(), {p.b, p.g, p.r, 0});
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) b.push_back(index[static_cast<std::size_t>(y * c.w + x)]);
    for (int pad = c.w; pad < stride; ++pad) b.push_back(0);
  }
  return write_file(path, b);
}

// Baseline JPEG, three components, without chroma subsampling so that the thin lines keep their colour.
bool write_jpeg(const std::string& path, const Canvas& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(c.w);
  cinfo.image_height = static_cast<JDIMENSION>(c.h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(c.w * 3));
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < c.w; ++x) {
      Rgb p = c.get(x, y);
      row[static_cast<std::size_t>(x * 3)] = p.r;
      row[static_cast<std::size_t>(x * 3 + 1)] = p.g;
      row[static_cast<std::size_t>(x * 3 + 2)] = p.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

// ---- The print-setup dialog's pictures ----

const std::vector<const char*> kLetterA = {
    ".....###.....", ".....###.....", "....##.##....", "....##.##....", "....##.##....", "...##...##...",
    "...##...##...", "...##...##...", "..##.....##..", "..#########..", "..#########..", ".##.......##.",
    ".##.......##.", ".##.......##.", "##.........##", "##.........##",
};

const std::vector<const char*> kDigits[] = {
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."},
};

// A sheet of w × h pixels at (x0, y0) with its top right corner folded over, a grey shadow along its
// right and bottom edges and a capital A in its middle.
void folded_sheet(Canvas& c, int x0, int y0, int w, int h) {
  const int x1 = x0 + w - 1, y1 = y0 + h - 1, fold = 6;
  c.line(x1 + 1, y0 + fold + 1, x1 + 1, y1 + 1, kShadow);
  c.line(x0 + 1, y1 + 1, x1 + 1, y1 + 1, kShadow);
  c.polygon({{x0, y0}, {x1 - fold, y0}, {x1 + 1, y0 + fold + 1}, {x1 + 1, y1 + 1}, {x0, y1 + 1}}, kWhite);
  c.line(x0, y0, x1 - fold, y0, kBlack);
  c.line(x1 - fold, y0, x1, y0 + fold, kBlack);
  c.line(x1, y0 + fold, x1, y1, kBlack);
  c.line(x0, y1, x1, y1, kBlack);
  c.line(x0, y0, x0, y1, kBlack);
  c.line(x1 - fold, y0, x1 - fold, y0 + fold, kBlack);  // the folded flap
  c.line(x1 - fold, y0 + fold, x1, y0 + fold, kBlack);
  const int aw = 13, ah = static_cast<int>(kLetterA.size());
  c.bitmap(x0 + (w - aw) / 2, y0 + (h - ah + 1) / 2, kLetterA, kBlack);
}

// Three numbered sheets, the front one (1) at the lower left, the back one (3) at the upper right.
Canvas duplicate_sheets() {
  Canvas c(41, 52, kDialogGrey);
  for (int n = 3; n >= 1; --n) {
    const int x0 = 8 * (n - 1), y0 = 1 + 8 * (3 - n), x1 = x0 + 24, y1 = y0 + 33;
    c.rect(x0, y0, x1, y1, kWhite);
    c.frame(x0, y0, x1, y1, kBlack);
    c.bitmap(x1 - 6, y1 - 8, kDigits[n - 1], kBlack);
  }
  return c;
}

// An open yellow folder in the lower left and a green arrow curving from above it down into its upper right.
void open_folder(Canvas& c) {
  const Rgb outline{96, 64, 0}, back{232, 184, 40}, tab{208, 160, 24}, flap{255, 224, 96}, flap_lit{255, 246, 176};
  const Rgb inner{176, 128, 0}, paper{255, 255, 255}, paper_line{160, 160, 160};
  const Rgb green{0, 168, 0}, green_dark{0, 96, 0}, green_lit{120, 216, 120};
  c.rect(2, 9, 5, 9, tab), c.frame(1, 8, 6, 10, outline);
  c.rect(2, 11, 13, 19, back), c.frame(1, 10, 14, 20, outline), c.line(2, 11, 2, 13, inner);
  c.rect(4, 10, 12, 13, paper), c.line(5, 11, 11, 11, paper_line), c.line(5, 13, 9, 13, paper_line);
  c.polygon({{1, 21}, {4, 14}, {20, 14}, {16, 21}}, flap);
  c.line(1, 20, 4, 14, outline), c.line(4, 14, 19, 14, outline), c.line(19, 14, 15, 20, outline);
  c.line(1, 20, 15, 20, outline);
  c.line(5, 15, 17, 15, flap_lit);
  // The arrow's shaft, a cubic curve stroked dark then green, and its head pointing down.
  auto point = [](double t) {
    const Point p[4] = {{4, 8}, {5, 1}, {15, 0}, {16.5, 8}};
    double u = 1 - t;
    return Point{u * u * u * p[0].first + 3 * u * u * t * p[1].first + 3 * u * t * t * p[2].first + t * t * t * p[3].first,
                 u * u * u * p[0].second + 3 * u * u * t * p[1].second + 3 * u * t * t * p[2].second +
                     t * t * t * p[3].second};
  };
  for (double radius : {1.6, 0.9})
    for (int i = 0; i <= 200; ++i) {
      auto [x, y] = point(i / 200.0);
      for (int py = static_cast<int>(y - 2); py <= static_cast<int>(y + 2); ++py)
        for (int px = static_cast<int>(x - 2); px <= static_cast<int>(x + 2); ++px)
          if (std::hypot(px + 0.5 - x, py + 0.5 - y) <= radius) c.set(px, py, radius > 1 ? green_dark : green);
    }
  c.polygon({{12.5, 8}, {21, 8}, {16.75, 13.5}}, green_dark);
  c.polygon({{14, 8.6}, {19.5, 8.6}, {16.75, 12}}, green);
  c.line(15, 9, 16, 10, green_lit), c.line(5, 4, 7, 2, green_lit);
}

// A portrait sheet with its margin guides and a table in the upper part, as the margin page shows it.
Canvas margin_sheet() {
  Canvas c(99, 130, Rgb{224, 224, 224});
  const Rgb guide{168, 168, 168}, table{150, 150, 150};
  const int x0 = 9, y0 = 6, x1 = 86, y1 = 120;
  c.rect(x0 + 3, y0 + 3, x1 + 3, y1 + 3, kDark);
  c.rect(x0, y0, x1, y1, kWhite), c.frame(x0, y0, x1, y1, kBlack);
  for (int x : {x0 + 10, x1 - 10}) c.line(x, y0 + 1, x, y1 - 1, guide);
  for (int y : {y0 + 7, y0 + 11, y1 - 11, y1 - 7}) c.line(x0 + 1, y, x1 - 1, y, guide);
  const int tx0 = x0 + 13, tx1 = x1 - 13, ty0 = y0 + 15, row = 4;
  for (int r = 0; r <= 15; ++r) c.line(tx0, ty0 + r * row, tx1, ty0 + r * row, table);
  for (int k = 0; k <= 4; ++k) {
    int x = tx0 + (tx1 - tx0) * k / 4;
    c.line(x, ty0, x, ty0 + 15 * row, table);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // Only text drawing is needed: no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::string dir = argc > 1 ? argv[1] : "bmp";
  const Button buttons[] = {
      {"cb_pagefirst", 37, 24, {}, page_first},
      {"cb_pageup", 37, 24, {}, page_up},
      {"cb_pagedown", 37, 24, {}, page_down},
      {"cb_pagelast", 37, 24, {}, page_last},
      {"cb_rule", 61, 24, "显示标尺", {}},
      {"cb_hideruler", 61, 24, "隐藏标尺", {}},
      {"fr_print", 61, 24, "打印", {}},
      {"fr_printset", 61, 24, "打印设置", {}},
      {"cb_modelmanage", 61, 24, "模板管理", {}},
      {"cb_savemodel", 61, 24, "保存模板", {}},
      {"cb_close", 61, 24, "关闭", {}},
      {"cb_ok", 61, 24, "确定", {}},
      {"cb_cancel", 61, 24, "取消", {}},
  };
  bool ok = true;
  for (const Button& b : buttons) {
    const char* suffix[] = {"", "1", "2"};
    for (int s = 0; s < 3; ++s) ok &= write_bmp24(dir + "/" + b.name + suffix[s] + ".bmp", draw_button(b, kLooks[s]));
  }

  ok &= write_bmp24(dir + "/duplicate.bmp", duplicate_sheets());

  Canvas folder(22, 22, Rgb{203, 203, 204});
  open_folder(folder);
  ok &= write_bmp8(dir + "/openfolder.bmp", folder);
  Canvas folder1(21, 22, kWhite);
  open_folder(folder1);
  ok &= write_bmp24(dir + "/openfolder1.bmp", folder1);

  Canvas portrait(44, 44, kDialogGrey);
  folded_sheet(portrait, 9, 6, 25, 31);
  ok &= write_bmp24(dir + "/p_1.bmp", portrait);
  Canvas landscape(44, 44, kDialogGrey);
  folded_sheet(landscape, 6, 10, 31, 24);
  ok &= write_bmp24(dir + "/p_2.bmp", landscape);

  ok &= write_jpeg(dir + "/p_3.jpg", margin_sheet());

  if (!ok) std::fprintf(stderr, "make_images: could not write every image into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
