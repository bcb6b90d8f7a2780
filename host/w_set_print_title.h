#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/window.h"

namespace host {

// Handed to the title dialog: the report, the print page and a copy of the report's title.
struct struc_print_title : pb::Structure {
  struc_print_title() : pb::Structure("struc_print_title") {}
  pb::Ref<pb::DataWindow> ldw_print;
  pb::Ref<pb::DataWindow> ldw_temp;
  std::optional<std::string> ls_title;
};

// The host's title dialog: it records what it was opened with; what it does with the two controls is
// the person's (scripted through the Ui), e.g. set_titles().
// On screen: the main title and the subtitle in two edits; OK writes them into the print page and
// closes, Cancel closes.
class w_set_print_title : public pb::Window {
 public:
  w_set_print_title();
  void create() override;
  // What the dialog received, as a copy of the structure's values.
  struc_print_title* parm() { return &parm_; }
  // Writes main title and subtitle into the print page, as the dialog's OK does.
  void set_titles(const std::string& main_title, const std::string& subtitle);

  struct Opening {
    pb::Ref<pb::DataWindow> ldw_print;
    pb::Ref<pb::DataWindow> ldw_temp;
    std::optional<std::string> ls_title;
    bool print_page_visible = false;
    bool report_visible = false;
  };
  // The latest openings of the dialog (kKeptRecords), oldest first.
  static std::vector<Opening>& openings();

  pb::SingleLineEdit* sle_main = nullptr;
  pb::SingleLineEdit* sle_sub = nullptr;
  pb::CommandButton* cb_ok = nullptr;
  pb::CommandButton* cb_cancel = nullptr;

 private:
  struc_print_title parm_;
};

}  // namespace host
