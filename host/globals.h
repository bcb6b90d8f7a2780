#pragma once
#include <string>

#include "runtime/sql/transaction.h"

namespace host {

// The application's directory: made the current directory again after file dialogs and on opening
// the preview.
extern std::string gs_apppath;
// The organisation's name, written into a print page's subtitle while it shows its placeholder.
extern std::string gs_commname;
// The application's transaction object.
extern pb::Transaction sqlca;

// The database file the host uses when none is named: under the application directory.
std::string default_database_path();
// Points sqlca at the file (the default when empty), connects and creates the template tables when
// they are missing. Answers sqlca.SQLCode.
long connect_database(const std::string& path = {});

}  // namespace host
