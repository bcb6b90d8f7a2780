#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/n_printer.h"
#include "host/uo_button.h"
#include "printsetup/tab_print.h"
#include "runtime/window.h"

namespace printsetup {

// The print-setup dialog: a response window opened with the report's DataWindow control as its
// parameter. It lists the printers (shown, not applied), shows the report's print settings, and on
// confirmation writes the person's choices back into that report and answers "ok"; any other way of
// closing answers "cancel" and leaves the report as it was.
class w_printer : public pb::Window {
 public:
  w_printer();
  void create() override;
  void destroy() override;

  host::uo_button* cb_exit = nullptr;
  host::uo_button* cb_ok = nullptr;
  printsetup::tab_print* tab_print = nullptr;

  // The caller's report; never freed here.
  pb::Ref<pb::PowerObject> idw_data;
  // The chosen paper-size item (42: the printer's default paper).
  std::int16_t ii_index = 0;
  // Default printer's name first, then the other printers' names.
  std::vector<std::string> is_printername;
  host::n_printer inv_printer;
  // The person chose a paper-size item (as opposed to the one shown for the report's size).
  bool ib_paperchosen = false;
};

}  // namespace printsetup
