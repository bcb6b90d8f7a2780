#pragma once
// The event scripts of the preview window's controls, attached when the window creates its controls.
#include "preview/w_print_preview.h"

namespace printer::controls {

void install_page_scripts(w_print_preview& w);
void install_ruler_scripts(w_print_preview& w);
void install_print_scripts(w_print_preview& w);
void install_zoom_scripts(w_print_preview& w);
void install_report_scripts(w_print_preview& w);

}  // namespace printer::controls
