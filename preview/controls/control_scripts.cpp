// The scripts of the preview window's controls.
#include "preview/controls/scripts.h"

namespace printer {

void w_print_preview::install_control_scripts() {
  controls::install_page_scripts(*this);
  controls::install_ruler_scripts(*this);
  controls::install_print_scripts(*this);
  controls::install_zoom_scripts(*this);
  controls::install_report_scripts(*this);
}

}  // namespace printer
