#pragma once
// What saving and applying a template share: the next-number statement, the stored forms of values and
// the outcome of the last save.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/sql/transaction.h"
#include "runtime/value.h"

namespace printer::templates {

// The highest stored template number of a report id; its one input value is bound.
inline constexpr std::string_view kNextNumberSql = "Select max ( report_num ) From report_setting Where report_id =? ";

// The number for a new template of the report id: the highest stored one plus 1, or 1 when there is none.
// nullopt when the statement failed, or when no number is left: the caller must not save then, or it
// would write over a template that is there.
std::optional<int> next_template_number(pb::Transaction& sqlca, int report_id);

// A font height as stored: negated, so that a height in points (the engine answers it negative) is stored
// as the positive point size, and a height in pixels (positive) keeps its sign and every digit.
long stored_font_size(std::string_view height);
// The height a stored font size gives back, as modify text; null stays null.
std::optional<std::string> font_height_text(std::optional<double> stored);

// The run time's integer conversion of a property's text: 0 for a text that is no number or is out of the
// 16-bit range.
int to_integer(std::string_view text);
// The same for a dot-notation value; null stays null.
std::optional<int> value_integer(const pb::Value& v);

// A stored number as modify text ("12.5" stays "12.5"); null stays null.
std::optional<std::string> number_text(std::optional<double> stored);
// A stored width or height in pixels as layout units: truncated toward zero first; null stays null.
std::optional<std::string> width_text(std::optional<double> stored_pixels);
std::optional<std::string> height_text(std::optional<double> stored_pixels);

// `<object><property>=<quoted value>`; null when the value is null.
std::optional<std::string> assignment(std::string_view object_property, const std::optional<std::string>& value);

// Rolls back, when it ends, the transaction that began on `sqlca` while it lived: a save that a run-time
// error ends makes neither a commit nor a rollback, and the transaction its reads began would keep every
// other connection from committing. A transaction already open when it began is the caller's and stays.
class OwnTransaction {
 public:
  explicit OwnTransaction(pb::Transaction& sqlca) : sqlca_(sqlca), had_one_(sqlca.in_transaction()) {}
  ~OwnTransaction() {
    if (!had_one_ && sqlca_.in_transaction()) sqlca_.rollback();
  }
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;

 private:
  pb::Transaction& sqlca_;
  bool had_one_;
};

// Whether the last save from a window reached the database: the save button starts it as not saved,
// ue_savemordal records the outcome, and the button reads it once the event has run (a run-time error that
// ends the event leaves it not saved).
void begin_save(std::uint64_t window_id);
void record_save(std::uint64_t window_id, bool committed);
bool save_committed(std::uint64_t window_id);

}  // namespace printer::templates
