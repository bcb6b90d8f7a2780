#include "host/w_set_print_title.h"

#include "runtime/application.h"

namespace host {

w_set_print_title::w_set_print_title() : pb::Window("w_set_print_title") {
  title = "设置打印标题";
  windowtype = pb::WindowType::Response;
  on_event("open", [this] {
    if (auto* s = dynamic_cast<struc_print_title*>(pb::app().message().powerobjectparm.get())) {
      parm_.ldw_print = s->ldw_print;
      parm_.ldw_temp = s->ldw_temp;
      parm_.ls_title = s->ls_title;
    }
    Opening o{parm_.ldw_print, parm_.ldw_temp, parm_.ls_title};
    o.print_page_visible = parm_.ldw_temp.valid() && parm_.ldw_temp->visible;
    o.report_visible = parm_.ldw_print.valid() && parm_.ldw_print->visible;
    openings().push_back(o);
  });
}

void w_set_print_title::set_titles(const std::string& main_title, const std::string& subtitle) {
  if (!parm_.ldw_temp.valid()) return;
  parm_.ldw_temp->modify("title_main.Text=" + pb::quote(main_title) + " title_sub.Text=" + pb::quote(subtitle));
}

std::vector<w_set_print_title::Opening>& w_set_print_title::openings() {
  static std::vector<Opening> list;
  return list;
}

}  // namespace host
