/*
 * Folds each shaped line's per-script results into one running record, from which a script that
 * never drew a character can be named.
 */
#include "runtime/paint/text_coverage.h"

namespace pb::paint {

void TextCoverage::add(const ShapedLine& line, const QString& text, const QString& face, const QFont& font) {
  for (const ScriptInk& ink : line.scripts) {
    Seen& seen = scripts_[ink.script];
    seen.drawn = seen.drawn || ink.drawn;
    if (ink.missing && !seen.first_missing) {
      seen.first_missing = Undrawn{text, face, font};
      // Numbered once per script, so a later missing text keeps the earlier place.
      seen.order = missing_++;
    }
  }
}

std::optional<TextCoverage::Undrawn> TextCoverage::undrawn() const {
  const Seen* first = nullptr;
  // The map runs in script order, not drawing order, so the lowest number is sought.
  for (const auto& [script, seen] : scripts_)
    if (!seen.drawn && seen.first_missing && (!first || seen.order < first->order)) first = &seen;
  if (!first) return std::nullopt;
  return first->first_missing;
}

}  // namespace pb::paint
