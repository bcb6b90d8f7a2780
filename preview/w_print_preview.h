#pragma once
#include <map>
#include <string>

#include "host/uo_button.h"
#include "runtime/array.h"
#include "runtime/controls.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

namespace pb::dw {
struct FontLayout;
}

namespace printer {

// The print-preview window. The host opens it with a DataWindow control or a DataStore holding the
// report; it shows the report in print preview and builds the print page (titles, print date, page
// footer) around it.
class w_print_preview : public pb::Window {
 public:
  w_print_preview();
  ~w_print_preview() override;

  void create() override;
  void destroy() override;

  // The controls, in creation order.
  host::uo_button* pb_last = nullptr;
  host::uo_button* pb_next = nullptr;
  host::uo_button* pb_prior = nullptr;
  host::uo_button* pb_first = nullptr;
  host::uo_button* cb_modelmanage = nullptr;
  pb::DataWindow* dw_reportsettingcolumn = nullptr;
  pb::DataWindow* dw_reportsetting = nullptr;
  pb::CheckBox* cbx_preview = nullptr;
  host::uo_button* cb_rule = nullptr;
  host::uo_button* cb_print = nullptr;
  host::uo_button* cb_option = nullptr;
  host::uo_button* cb_close = nullptr;
  pb::StaticText* st_page = nullptr;
  pb::StaticText* st_per = nullptr;
  pb::StaticText* st_scale = nullptr;
  pb::SingleLineEdit* sle_scale = nullptr;
  pb::VScrollBar* vsb_scale = nullptr;
  pb::DataWindow* dw_temp = nullptr;
  pb::DataWindow* dw_print = nullptr;
  host::uo_button* cb_savemodel = nullptr;

  // Instance variables.
  std::string is_zoom;
  int ii_report_id = 1;
  int ii_report_num = 0;
  pb::UnboundedArray<std::string> is_colname;
  pb::UnboundedArray<std::string> is_titlename;
  pb::UnboundedArray<std::string> is_colvisible;
  pb::Ref<pb::PowerObject> my_object;
  pb::Ref<pb::DataWindow> dw_data;
  pb::Ref<pb::DataStore> ds_data;

  // Routines. Events are also reachable by name (trigger_event / post_event).
  long open();
  long resize(unsigned long sizetype, int newwidth, int newheight);
  void ue_scale();
  void ue_setpage();
  void ue_set_print_title();
  void ue_refreshdata();
  void ue_preview();
  void ue_loadmordal(int ai_mordaldwnum, int ai_mordalnum, pb::DataWindow* adw_imput);
  void ue_applymordal(int ai_reportid, int ai_reportnum, pb::DataWindow& adw_front, pb::DataWindow& adw_back);
  void ue_savemordal(int ai_reportid, int ai_reportnum, const std::string& as_reportname, pb::DataWindow& adw_front,
                     pb::DataWindow& adw_back);
  void ue_set_data_font(const std::string& as_columnname);
  pb::DataWindow* wf_getcurrentdw();

 private:
  // The control scripts of the preview controls and of the template buttons, attached in create.
  void install_control_scripts();
  void install_template_scripts();
  // The print-date stamp on the print page.
  void stamp_print_date();
  // The column-visibility loop over the host's source: fills the column arrays by column number and
  // hides in `target` the columns the source hides.
  void hide_source_columns(pb::DataWindowBase& source, pb::DataWindowBase& target);
  void carry_over_runtime_layout();
  void start_preview();
  void copy_print_attributes();
  // Grows a column's box and band to hold a line of its new font, or gives back what an earlier font grew.
  void make_room_for_font(const std::string& column, const pb::dw::FontLayout& font);
  // Copies to the print page's nested report the heights of the bands fonts have grown.
  void copy_grown_bands(pb::DataWindowBase& nested);

  // What fonts grew in the report, in its units: each box and band with the height it had before.
  struct GrownBox {
    std::string band;
    long before = 0, height = 0;
  };
  struct GrownBand {
    long before = 0, height = 0;
  };
  std::map<std::string, GrownBox> grown_boxes_;
  std::map<std::string, GrownBand> grown_bands_;
};

}  // namespace printer
