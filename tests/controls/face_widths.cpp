/*
 * Measures text by summing the advances of its glyphs in an installed font file. A family and
 * weight go to fontconfig, which names a file, and FreeType opens it. Both public functions draw
 * on one shared library object, built on first use, which keeps each face it opens until it is
 * destroyed. Callers can therefore ask in any order, and a repeated question costs only a map
 * lookup.
 */
#include "face_widths.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "runtime/utf8.h"

namespace printer::testing {
namespace {

// The file fontconfig has for the family and weight, "" when it has none of that name.
std::string face_file(const std::string& family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (match) {
    FcChar8* name = nullptr;
    FcChar8* path = nullptr;
    // FcFontMatch returns the nearest font even when the family is absent, so the wanted name must
    // be among the match's own family names.
    bool same = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      same = same || family == reinterpret_cast<const char*>(name);
    int weight = 0;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    if (same && (!bold || weight >= FC_WEIGHT_BOLD) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  return file;
}

struct Library {
  Library() { FT_Init_FreeType(&ft); }
  ~Library() {
    // Faces go before the library that owns them; a null entry only makes FT_Done_Face return an
    // error.
    for (auto& [key, face] : faces) FT_Done_Face(face);
    FT_Done_FreeType(ft);
  }
  FT_Face face(const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    const std::string file = face_file(family, bold);
    // A failure is stored as null too, so a missing face is searched for only once.
    if (file.empty() || FT_New_Face(ft, file.c_str(), 0, &face) != 0) face = nullptr;
    faces[key] = face;
    return face;
  }
  FT_Library ft = nullptr;
  std::map<std::pair<std::string, bool>, FT_Face> faces;
};

Library& library() {
  static Library l;
  return l;
}

}  // namespace

bool face_installed(const std::string& family, bool bold) { return library().face(family, bold) != nullptr; }

std::optional<long> text_width(const std::string& family, bool bold, const std::string& text, double points) {
  FT_Face face = library().face(family, bold);
  if (!face) return std::nullopt;
  // At 1440 dots an inch a dot is a twip.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(points * 64)), 1440, 1440);
  double widest = 0, line = 0;
  for (char32_t cp : pb::utf8_decode(text)) {
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    const FT_UInt glyph = FT_Get_Char_Index(face, cp);
    // Glyph 0 stands for a missing character; one such character leaves the whole text without a
    // width.
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) return std::nullopt;
    // Advances come in 64ths of a dot: at 10.5 points the em is 210 twips, so half an em arrives
    // as 6720 and adds 105.
    line += static_cast<double>(face->glyph->advance.x) / 64.0;
  }
  // The last line has no newline to close it, so it is compared here; a fraction rounds up, 104.2
  // to 105.
  return std::lround(std::ceil(std::max(widest, line)));
}

}  // namespace printer::testing
