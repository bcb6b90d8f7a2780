// The template buttons of the preview window and the events that save and apply templates.
#include "preview/w_print_preview.h"

namespace printer {

void w_print_preview::install_template_scripts() {}

void w_print_preview::ue_applymordal(int, int, pb::DataWindow&, pb::DataWindow&) {}

void w_print_preview::ue_savemordal(int, int, const std::string&, pb::DataWindow&, pb::DataWindow&) {}

}  // namespace printer
