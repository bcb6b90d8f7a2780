#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/n_printer.h"
#include "host/uo_button.h"
#include "printsetup/tab_print.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

namespace printsetup {

// The print-setup dialog: a response window opened with the report's DataWindow control as its
// parameter. It lists the printers (shown, not applied), shows the report's print settings, and on
// confirmation writes the person's choices back into that report and answers "ok"; any other way of
// closing answers "cancel" and leaves the report as it was.
//
//   pb::open_with_parm<printsetup::w_printer>(pb::Value(dw_print));
//   if (pb::app().message().stringparm == "ok") ...   // the report holds the new settings
class w_printer : public pb::Window {
 public:
  w_printer();
  void create() override;
  void destroy() override;

  host::uo_button* cb_exit = nullptr;
  host::uo_button* cb_ok = nullptr;
  pb::DataWindow* dw_1 = nullptr;
  printsetup::tab_print* tab_print = nullptr;

  // The caller's report; never freed here.
  pb::Ref<pb::DataWindow> idw_data;
  // The chosen paper-size item (42: the printer's default paper).
  std::int16_t ii_index = 0;
  // Default printer's name first, then the other printers' names. Slot 1 has no value while empty.
  std::vector<std::string> is_printername;
  host::n_printer inv_printer;

  // The person chose a paper-size item, as opposed to the item shown for the report's size.
  bool ib_paperchosen = false;
  // Each margin (left, top, right, bottom) as the report held it and as the dialog first showed it: a
  // margin whose text is still the one shown goes back unchanged, not through the two lossy conversions.
  std::array<std::string, 4> is_marginread;
  std::array<std::string, 4> is_marginshown;

  // The margins by side, in the order of the report's margin properties.
  enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
  pb::SingleLineEdit& margin_edit(int side) const;
  // Whether the margins, `side` at `centimetres` and the others as shown, leave a page of the paper and
  // orientation chosen room to print a row on (pb::dw::least_printable_height), as they would be written.
  bool leaves_room(int side, const std::string& centimetres) const;
  // Pulls in margins that leave no room to the largest tenth that does, the larger of a pair first and
  // neither below 0.
  void keep_room();

 private:
  void ue_getprinterinfo();
  void ue_initialize();
  void cb_ok_clicked();
  // A margin as confirming would write it into the report: untouched, as the report held it.
  std::string margin_written(int side, const std::string& centimetres) const;
  // The room the margins leave on the paper and orientation chosen, less what a page needs, in pixels.
  double room_left(int side, const std::string& centimetres) const;
  void pull_in(int side);
};

// A margin of the report (in its units "0" to "3") as centimetres with one decimal place; a margin in
// any other units as it stands. `horizontal` picks the axis for layout units.
std::string margin_to_centimetres(const std::string& units, const std::string& margin, bool horizontal);
// Centimetres back into the report's units, rounded (layout units: the pixel count cut first).
std::string margin_from_centimetres(const std::string& units, const std::string& centimetres, bool horizontal);

}  // namespace printsetup
