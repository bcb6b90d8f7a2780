#include "host/w_modelname.h"

#include "runtime/application.h"

namespace host {

w_modelname::w_modelname() : pb::Window("w_modelname") {
  title = "保存模板";
  windowtype = pb::WindowType::Response;
  width = 1400;
  height = 520;
  // Closed by its close box: no name.
  close_answer.clear();
  on_event("open", [] { ++openings(); });
}

void w_modelname::ok(const std::string& name) {
  pb::closewithreturn(*this, pb::Value(name));
}

void w_modelname::cancel() { ok(""); }

int& w_modelname::openings() {
  static int count = 0;
  return count;
}

}  // namespace host
