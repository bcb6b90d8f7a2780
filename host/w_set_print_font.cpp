#include "host/w_set_print_font.h"

#include <memory>

#include "runtime/application.h"

namespace host {

w_set_print_font::w_set_print_font() : pb::Window("w_set_print_font") {
  title = "字体设置";
  windowtype = pb::WindowType::Response;
  on_event("open", [this] {
    if (auto* s = dynamic_cast<struc_data_font*>(pb::app().message().powerobjectparm.get())) font_ = s->values();
    openings().push_back(font_);
  });
}

void w_set_print_font::apply() { close_with(true); }

void w_set_print_font::cancel() { close_with(false); }

void w_set_print_font::close_with(bool ifapply) {
  auto answer = std::make_shared<struc_data_font>(font_);
  answer->ifapply = ifapply;
  pb::closewithreturn(*this, std::move(answer));
}

std::vector<data_font_values>& w_set_print_font::openings() {
  static std::vector<data_font_values> list;
  return list;
}

}  // namespace host
