// The scripts of the preview window's controls.
#include "preview/w_print_preview.h"

namespace printer {

void w_print_preview::install_control_scripts() {}

void w_print_preview::ue_set_data_font(const std::string&) {}

pb::DataWindow* w_print_preview::wf_getcurrentdw() { return cbx_preview->enabled ? dw_temp : dw_print; }

}  // namespace printer
