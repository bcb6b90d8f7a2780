#pragma once
#include <string>

#include "runtime/controls.h"
#include "runtime/window.h"

namespace host {

// The host's template-name dialog: a response window opened without a parameter that closes with the
// name the person typed. Cancel and the close box answer "" (no name), never "cancel", which is a name
// a person may well type.
// On screen: the name's edit with OK and Cancel.
class w_modelname : public pb::Window {
 public:
  w_modelname();
  void create() override;
  // OK with the typed name (any text, "" and "error" included).
  void ok(const std::string& name);
  // Cancel: closes with "".
  void cancel();
  // How often the dialog has been opened (tests reset it).
  static int& openings();

  pb::SingleLineEdit* sle_name = nullptr;
  pb::CommandButton* cb_ok = nullptr;
  pb::CommandButton* cb_cancel = nullptr;
};

}  // namespace host
