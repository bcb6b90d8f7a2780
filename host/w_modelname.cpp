#include "host/w_modelname.h"

#include "runtime/application.h"

namespace host {

w_modelname::w_modelname() : pb::Window("w_modelname") {
  title = "保存模板";
  windowtype = pb::WindowType::Response;
  width = 1400;
  height = 520;
  on_event("open", [] { ++openings(); });
}

void w_modelname::ok(const std::string& name) {
  answered_ = true;
  pb::closewithreturn(*this, pb::Value(name));
}

void w_modelname::cancel() { ok(""); }

void w_modelname::destroy() {
  // Closed without an answer (the close box): the run time has put "cancel" into the message object by
  // now; the dialog's own answer for that is no name. Destroy runs before the opener reads the answer.
  if (!answered_) pb::app().message().stringparm.clear();
  pb::Window::destroy();
}

int& w_modelname::openings() {
  static int count = 0;
  return count;
}

}  // namespace host
