#include "runtime/paint/text_cache.h"

#include <algorithm>
#include <compare>
#include <map>
#include <string>

#include "runtime/paint/fitted_text.h"
#include "runtime/paint/shaped_lines.h"
#include "runtime/paint/text_coverage.h"

namespace pb::paint {
namespace {

// More fonts than any report holds: past this many a long run's fonts start afresh.
constexpr std::size_t kMaxFonts = 256;

}  // namespace

struct TextCache::Fonts {
  // What report_font makes a font of, at a font scale.
  struct Key {
    std::string face;
    int height, weight;
    bool italic, underline, strikethrough;
    int scale;
    auto operator<=>(const Key&) const = default;
  };
  static Key key(const dw::FontLayout& f, int scale) {
    return {f.face, f.height, f.weight, f.italic, f.underline, f.strikethrough, std::clamp(scale, 1, kPaperFontScale)};
  }
  // The number a font's lines are kept under.
  int id(const Key& k) { return ids.try_emplace(k, static_cast<int>(ids.size())).first->second; }

  Fonts(std::size_t capacity, bool note) : lines(std::make_shared<ShapedLines>(capacity)), noted(note) {}
  std::shared_ptr<ShapedLines> lines;
  std::map<Key, int> ids;
  std::map<Key, std::unique_ptr<ReportText>> texts;  // by the font and the device's scale
  bool noted;
  TextCoverage coverage;
};

TextCache::TextCache(std::size_t lines, Coverage coverage)
    : fonts_(std::make_unique<Fonts>(lines, coverage == Coverage::Noted)) {}

TextCache::~TextCache() = default;

const ReportText& TextCache::font(const dw::FontLayout& font, int device_scale) {
  Fonts& f = *fonts_;
  const Fonts::Key device = Fonts::key(font, device_scale);
  auto it = f.texts.find(device);
  if (it == f.texts.end()) {
    const int exact_id = f.id(Fonts::key(font, kPaperFontScale)), device_id = f.id(device);
    auto text = std::make_unique<ReportText>(font, device_scale, f.lines, exact_id, device_id,
                                             f.noted ? &f.coverage : nullptr);
    it = f.texts.emplace(device, std::move(text)).first;
  }
  return *it->second;
}

void TextCache::trim() {
  Fonts& f = *fonts_;
  if (f.texts.size() <= kMaxFonts) return;
  f.texts.clear();
  f.ids.clear();
  f.lines->clear();
}

std::size_t TextCache::lines() const { return fonts_->lines->size(); }

const TextCoverage& TextCache::coverage() const { return fonts_->coverage; }

}  // namespace pb::paint
