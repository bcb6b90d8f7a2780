#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/object.h"
#include "runtime/controls.h"
#include "runtime/window.h"

namespace host {

// The values of a column font as the font dialog takes and gives them.
struct data_font_values {
  std::string facename;
  std::int16_t height = 0;  // the font height without its minus sign
  bool underline = false;
  bool italic = false;
  bool strikeout = false;
  std::int16_t weight = 0;
  bool ifapply = false;  // true: apply the font
  bool operator==(const data_font_values&) const = default;
};

// Handed to the font dialog and given back by it.
struct struc_data_font : pb::Structure, data_font_values {
  struc_data_font() : pb::Structure("struc_data_font") {}
  explicit struc_data_font(const data_font_values& v) : pb::Structure("struc_data_font"), data_font_values(v) {}
  data_font_values& values() { return *this; }
  const data_font_values& values() const { return *this; }
};

// The host's font dialog: a response window opened with a struc_data_font. It shows a copy of the
// font it was given; the person edits font() and presses OK (apply: the font comes back with ifapply
// true) or Cancel (the font comes back with ifapply false). Closed by its close box, it gives nothing
// back. Tests and examples play the person through the Ui (on_modal("w_set_print_font", ...)).
// On screen it shows the face, the size and the four styles of the font; its OK button takes what the
// person set there.
class w_set_print_font : public pb::Window {
 public:
  w_set_print_font();
  void create() override;
  data_font_values& font() { return font_; }
  // OK and Cancel.
  void apply();
  void cancel();

  // What the dialog was opened with, the latest openings (kKeptRecords), oldest first (tests clear it).
  static std::vector<data_font_values>& openings();

  pb::SingleLineEdit* sle_face = nullptr;
  pb::SingleLineEdit* sle_size = nullptr;
  pb::CheckBox* cbx_bold = nullptr;
  pb::CheckBox* cbx_italic = nullptr;
  pb::CheckBox* cbx_underline = nullptr;
  pb::CheckBox* cbx_strikeout = nullptr;
  pb::CommandButton* cb_ok = nullptr;
  pb::CommandButton* cb_cancel = nullptr;

 private:
  // What the person set in the controls, into font().
  void take_controls();
  void close_with(bool ifapply);
  data_font_values font_;
};

}  // namespace host
