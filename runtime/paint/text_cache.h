#pragma once
// What drawing a report's texts keeps from page to page: each font of the report resolved once (its faces
// found, its measures taken) and each line shaped once, the latest few thousand lines kept (a ledger's
// customers and goods, dates and quantities come again on every page). Whoever draws a report's pages one
// after another keeps one: a print keeps one for its pages, a DataWindow on the screen one for its life. Pages
// drawn without one shape their texts afresh, as a page drawn once needs no more.
//
//   pb::paint::TextCache texts;
//   for (long n = 1; n <= report.page_count(); ++n) {
//     ...
//     pb::paint::paint_page(painter, report.page_content(n), at, &texts);
//   }
#include <cstddef>
#include <memory>

#include "runtime/dw/layout.h"

namespace pb::paint {

class ReportText;
class TextCoverage;

class TextCache {
 public:
  // Whether the texts drawn are noted for coverage(): a print notes them, a screen has no use for them.
  enum class Coverage { Ignored, Noted };
  // The most lines kept: `lines` to twice as many (a few hundred bytes each).
  explicit TextCache(std::size_t lines = 1024, Coverage coverage = Coverage::Ignored);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // A report object's font on a device of that font scale (fonts.h): made at the first asking. It stays
  // until trim() forgets it.
  const ReportText& font(const dw::FontLayout& font, int device_scale);
  // Between pages: forgets every font and line once more fonts than a report holds have come (a script may
  // set any number in a long run).
  void trim();
  // The lines shaped and kept.
  std::size_t lines() const;
  // Whether the texts drawn with it came out (paint::TextCoverage), when made to note them: kept for its life.
  const TextCoverage& coverage() const;

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
};

}  // namespace pb::paint
