/*
 * Converts between the values a template row stores and the text a modify takes, picks the number
 * of a new template and remembers how the last save ended. On an apply, a null column value passes
 * as nullopt through the text functions into assignment, which then gives no modify text at all.
 * The save outcome sits in one slot shared by all windows, so begin_save has to run before the
 * save and save_committed after it.
 */
#include "templates/template_store.h"

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/dw/quote.h"
#include "runtime/window.h"

namespace printer::templates {

std::optional<int> next_template_number(pb::Transaction& sqlca, int report_id) {
  std::vector<pb::SqlValue> into;
  long rc = sqlca.select_into(kNextNumberSql, {report_id}, into);
  if (rc == 100) return 1;  // an aggregate has a row; none is as good as no template
  if (rc != 0 || into.empty()) return std::nullopt;
  std::optional<std::int64_t> highest = into[0].as_integer();
  // The maximum over no rows is one row holding null, so a report id without templates gets 1
  // here.
  if (!highest) return 1;
  // Numbers are 16-bit: past the last one there is none to give.
  if (*highest >= std::numeric_limits<std::int16_t>::max() || *highest < std::numeric_limits<std::int16_t>::min())
    return std::nullopt;
  // A highest number of 7 gives 8; 32766 gives 32767, the last number that can be handed out.
  return static_cast<int>(*highest) + 1;
}

// A height of -12 is stored as 12, and font_height_text negates it back to -12.
long stored_font_size(std::string_view height) { return -static_cast<long>(pb::integer(height)); }

std::optional<std::string> font_height_text(std::optional<double> stored) {
  if (!stored) return std::nullopt;
  return pb::number_string(-*stored);
}

int to_integer(std::string_view text) { return pb::integer(text); }

std::optional<int> value_integer(const pb::Value& v) {
  if (v.is_null()) return std::nullopt;
  return to_integer(v.to_string());
}

std::optional<std::string> number_text(std::optional<double> stored) {
  if (!stored) return std::nullopt;
  return pb::number_string(*stored);
}

namespace {

std::optional<int> whole(std::optional<double> d) {
  if (!d || !std::isfinite(*d)) return std::nullopt;
  double t = std::trunc(*d);
  // Past what a layout can hold: no text, which the engine refuses like a null value.
  if (std::fabs(t) > 1e8) return std::nullopt;
  // The finiteness and size checks above keep this cast within the range of int; 80.9 becomes 80
  // and -80.9 becomes -80.
  return static_cast<int>(t);
}

}  // namespace

std::optional<std::string> width_text(std::optional<double> stored_pixels) {
  std::optional<int> px = whole(stored_pixels);
  if (!px) return std::nullopt;
  return pb::number_string(pb::pixels_to_units_x(*px));
}

std::optional<std::string> height_text(std::optional<double> stored_pixels) {
  std::optional<int> px = whole(stored_pixels);
  if (!px) return std::nullopt;
  return pb::number_string(pb::pixels_to_units_y(*px));
}

std::optional<std::string> assignment(std::string_view object_property, const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return std::string(object_property) + "=" + pb::quote(*value);
}

namespace {

struct LastSave {
  std::uint64_t window = 0;
  bool committed = false;
};

LastSave& last_save() {
  static LastSave s;
  return s;
}

}  // namespace

void begin_save(std::uint64_t window_id) { last_save() = {window_id, false}; }

void record_save(std::uint64_t window_id, bool committed) { last_save() = {window_id, committed}; }

// The window id must match too: once another window has begun or recorded a save, this answers
// false.
bool save_committed(std::uint64_t window_id) { return last_save().window == window_id && last_save().committed; }

}  // namespace printer::templates
