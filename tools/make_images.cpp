// Draws the image set of the preview window and the print-setup dialog into bmp/.
// Run once; the images are checked in. Usage: make_images <output dir>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

struct Canvas {
  int w, h;
  std::vector<Rgb> px;
  Canvas(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  void set(int x, int y, Rgb c) {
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
  // A filled triangle pointing left (dir -1) or right (dir 1) with its tip at (tx, cy).
  void arrow(int tx, int cy, int len, int dir, Rgb c) {
    for (int i = 0; i < len; ++i)
      for (int y = cy - i; y <= cy + i; ++y) set(tx - dir * i, y, c);
  }
};

const Rgb kFace{212, 208, 200};
const Rgb kDark{64, 64, 64};
const Rgb kLight{255, 255, 255};
const Rgb kBlue{0, 64, 160};
const Rgb kGreen{0, 128, 64};
const Rgb kRed{176, 32, 32};
const Rgb kGrey{150, 150, 150};

void button_frame(Canvas& c, bool pressed) {
  c.frame(0, 0, c.w - 1, c.h - 1, pressed ? kDark : kLight);
  for (int x = 1; x < c.w; ++x) c.set(x, c.h - 1, pressed ? kLight : kDark);
  for (int y = 1; y < c.h; ++y) c.set(c.w - 1, y, pressed ? kLight : kDark);
}

using Glyph = std::function<void(Canvas&, Rgb)>;

// Three states of one button: plain, pressed ("1": shifted by one pixel), disabled ("2": grey).
std::vector<Canvas> states(int w, int h, const Glyph& glyph) {
  std::vector<Canvas> out;
  for (int s = 0; s < 3; ++s) {
    Canvas c(w, h, kFace);
    Canvas g(w, h, kFace);
    glyph(g, s == 2 ? kGrey : kBlue);
    int d = s == 1 ? 1 : 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb p = g.get(x, y);
        if (p.r != kFace.r || p.g != kFace.g || p.b != kFace.b) c.set(x + d, y + d, p);
      }
    button_frame(c, s == 1);
    out.push_back(std::move(c));
  }
  return out;
}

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
    while (i < palette.size() && !(palette[i].r == p.r && palette[i].g == p.g && palette[i].b == p.b)) ++i;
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
  jpeg_set_quality(&cinfo, 90, TRUE);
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

// Glyphs, drawn on the button face.
void page_first(Canvas& c, Rgb k) { c.rect(9, 6, 10, 17, k), c.arrow(12, 11, 7, -1, k), c.arrow(20, 11, 7, -1, k); }
void page_up(Canvas& c, Rgb k) { c.arrow(13, 11, 7, -1, k), c.rect(19, 9, 27, 13, k); }
void page_down(Canvas& c, Rgb k) { c.rect(9, 9, 17, 13, k), c.arrow(23, 11, 7, 1, k); }
void page_last(Canvas& c, Rgb k) { c.arrow(16, 11, 7, 1, k), c.arrow(24, 11, 7, 1, k), c.rect(26, 6, 27, 17, k); }
void ruler(Canvas& c, Rgb k) {
  c.frame(6, 7, 54, 16, k);
  for (int x = 9; x < 54; x += 4) c.rect(x, 8, x, x % 8 == 1 ? 12 : 10, k);
}
void hide_ruler(Canvas& c, Rgb k) {
  ruler(c, k);
  for (int i = 0; i < 14; ++i) c.set(23 + i, 5 + i, kRed), c.set(24 + i, 5 + i, kRed);
}
void printer(Canvas& c, Rgb k) {
  c.rect(8, 10, 24, 17, k), c.frame(11, 4, 21, 10, k), c.rect(11, 15, 21, 20, kLight);
  for (int x = 30; x < 54; x += 6) c.rect(x, 10, x + 3, 13, kGreen);
}
void printer_setup(Canvas& c, Rgb k) {
  printer(c, k);
  c.frame(38, 5, 52, 18, kDark), c.rect(41, 8, 49, 9, k), c.rect(41, 12, 49, 13, k);
}
void model_manage(Canvas& c, Rgb k) {
  c.frame(8, 4, 22, 19, k), c.rect(11, 8, 19, 8, k), c.rect(11, 12, 19, 12, k), c.rect(11, 16, 16, 16, k);
  c.frame(30, 7, 52, 16, kGreen);
}
void save_model(Canvas& c, Rgb k) {
  c.rect(8, 4, 23, 19, k), c.rect(11, 4, 20, 9, kLight), c.rect(11, 13, 20, 19, kFace);
  c.arrow(40, 16, 6, 1, kGreen);
  c.rect(36, 6, 39, 12, kGreen);
}

struct Button {
  const char* name;
  int w, h;
  Glyph glyph;
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "bmp";
  const Button buttons[] = {
      {"cb_pagefirst", 37, 24, page_first}, {"cb_pageup", 37, 24, page_up},
      {"cb_pagedown", 37, 24, page_down},   {"cb_pagelast", 37, 24, page_last},
      {"cb_rule", 61, 24, ruler},           {"cb_hideruler", 61, 24, hide_ruler},
      {"fr_print", 61, 24, printer},        {"fr_printset", 61, 24, printer_setup},
      {"cb_modelmanage", 61, 24, model_manage}, {"cb_savemodel", 61, 24, save_model},
  };
  bool ok = true;
  for (const Button& b : buttons) {
    auto three = states(b.w, b.h, b.glyph);
    const char* suffix[] = {"", "1", "2"};
    for (int s = 0; s < 3; ++s) ok &= write_bmp24(dir + "/" + b.name + suffix[s] + ".bmp", three[static_cast<std::size_t>(s)]);
  }

  Canvas duplicate(41, 52, kLight);  // two sheets, one behind the other
  duplicate.frame(2, 2, 28, 40, kDark), duplicate.rect(12, 11, 38, 49, kLight), duplicate.frame(12, 11, 38, 49, kDark);
  for (int y = 17; y < 45; y += 5) duplicate.rect(16, y, 34, y, kGrey);
  ok &= write_bmp24(dir + "/duplicate.bmp", duplicate);

  Canvas folder(22, 22, kFace);
  folder.rect(2, 6, 17, 18, Rgb{224, 192, 64}), folder.rect(2, 4, 8, 6, Rgb{224, 192, 64}), folder.frame(2, 6, 17, 18, kDark);
  folder.rect(5, 10, 20, 18, Rgb{248, 216, 96}), folder.frame(5, 10, 20, 18, kDark);
  ok &= write_bmp8(dir + "/openfolder.bmp", folder);
  Canvas folder1(21, 22, kFace);
  folder1.rect(2, 6, 17, 18, Rgb{224, 192, 64}), folder1.frame(2, 6, 17, 18, kDark);
  ok &= write_bmp24(dir + "/openfolder1.bmp", folder1);

  // Portrait and landscape sheets for the orientation choice.
  Canvas portrait(44, 44, kFace);
  portrait.rect(11, 3, 32, 40, kLight), portrait.frame(11, 3, 32, 40, kDark), portrait.rect(16, 10, 27, 22, kBlue);
  ok &= write_bmp24(dir + "/p_1.bmp", portrait);
  Canvas landscape(44, 44, kFace);
  landscape.rect(3, 11, 40, 32, kLight), landscape.frame(3, 11, 40, 32, kDark), landscape.rect(14, 15, 29, 26, kBlue);
  ok &= write_bmp24(dir + "/p_2.bmp", landscape);

  Canvas printer_photo(99, 130, kLight);
  printer_photo.rect(10, 40, 88, 95, Rgb{90, 90, 100}), printer_photo.rect(25, 10, 73, 42, kLight);
  printer_photo.frame(25, 10, 73, 42, kDark), printer_photo.rect(25, 80, 73, 120, kLight), printer_photo.frame(25, 80, 73, 120, kDark);
  printer_photo.rect(70, 50, 80, 56, kGreen);
  ok &= write_jpeg(dir + "/p_3.jpg", printer_photo);

  if (!ok) std::fprintf(stderr, "make_images: could not write every image into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
