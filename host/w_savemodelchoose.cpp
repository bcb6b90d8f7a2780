#include "host/w_savemodelchoose.h"

namespace host {

w_savemodelchoose::w_savemodelchoose() : pb::Window("w_savemodelchoose") {
  title = "保存模板";
  windowtype = pb::WindowType::Response;
  width = 1400;
  height = 520;
  on_event("open", [] { ++openings(); });
}

void w_savemodelchoose::answer(const std::string& text) { pb::closewithreturn(*this, pb::Value(text)); }

int& w_savemodelchoose::openings() {
  static int count = 0;
  return count;
}

}  // namespace host
