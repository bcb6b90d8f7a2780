#pragma once
#include <string>

namespace host {

// The application's directory: made the current directory again after file dialogs and on opening
// the preview.
extern std::string gs_apppath;
// The organisation's name, written into a print page's subtitle while it shows its placeholder.
extern std::string gs_commname;

}  // namespace host
