#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/window.h"

namespace host {

// The host's template manager: a response window opened with the DataObject name of the shown report.
// It lists the templates saved from that report and applies one to the preview window that opened it,
// through the preview's ue_applymordal, as the host application does. Nothing is read back when it
// closes.
// On screen: the templates in a list, a button that applies the chosen one and one that closes.
class w_print_model : public pb::Window {
 public:
  w_print_model();
  void create() override;

  struct Template {
    int report_id = 0;
    int report_num = 0;
    std::optional<std::string> report_name;
  };
  // The DataObject name it was opened with.
  const std::string& report_object() const { return report_object_; }
  // The templates of that report in host::sqlca, by key; empty when the database cannot be read.
  std::vector<Template> templates() const;
  // Applies a template to the open preview window's report and print page: false when there is no
  // preview window to apply it to.
  bool apply(int report_id, int report_num);
  // Closes the manager.
  void done();

  // The DataObject names of the latest openings (kKeptRecords), oldest first (tests clear it).
  static std::vector<std::string>& openings();

  pb::DropDownListBox* ddlb_template = nullptr;
  pb::CommandButton* cb_apply = nullptr;
  pb::CommandButton* cb_close = nullptr;

 private:
  std::vector<Template> listed_;
  std::string report_object_;
};

}  // namespace host
