/*
 * Lets a person change the main title and subtitle of a print page in place. The open event copies
 * the message's references and title into parm_, records them and shows the page's current titles;
 * OK writes both back through set_titles() and closes. The opener gets no return value, as the
 * change is made on the print page itself.
 */
#include "host/w_set_print_title.h"

#include "host/dialog_controls.h"
#include "host/recent_records.h"
#include "runtime/application.h"

namespace host {

w_set_print_title::w_set_print_title() : pb::Window("w_set_print_title") {
  title = "设置打印标题";
  windowtype = pb::WindowType::Response;
  width = 1800;
  height = 700;
  on_event("open", [this] {
    if (auto* s = dynamic_cast<struc_print_title*>(pb::app().message().powerobjectparm.get())) {
      parm_.ldw_print = s->ldw_print;
      parm_.ldw_temp = s->ldw_temp;
      parm_.ls_title = s->ls_title;
    }
    Opening o{parm_.ldw_print, parm_.ldw_temp, parm_.ls_title};
    // Visibility is stored as it is at opening, since the references would show later changes. A
    // missing control counts as not visible.
    o.print_page_visible = parm_.ldw_temp.valid() && parm_.ldw_temp->visible;
    o.report_visible = parm_.ldw_print.valid() && parm_.ldw_print->visible;
    keep_recent(openings(), o);
    // Without a print page there are no titles to show, and set_titles() later does nothing
    // either.
    if (parm_.ldw_temp.valid()) {
      sle_main->text = parm_.ldw_temp->describe("title_main.text");
      sle_sub->text = parm_.ldw_temp->describe("title_sub.text");
    }
  });
}

void w_set_print_title::create() {
  dialog_control<pb::StaticText>(*this, "st_main", 60, 80, 300, 72, "主标题：");
  sle_main = dialog_control<pb::SingleLineEdit>(*this, "sle_main", 370, 66, 1300, 92);
  dialog_control<pb::StaticText>(*this, "st_sub", 60, 220, 300, 72, "副标题：");
  sle_sub = dialog_control<pb::SingleLineEdit>(*this, "sle_sub", 370, 206, 1300, 92);
  cb_ok = dialog_button(*this, "cb_ok", 970, 400, "确定", [this] {
    set_titles(sle_main->text, sle_sub->text);
    pb::close(*this);
  });
  cb_cancel = dialog_button(*this, "cb_cancel", 1340, 400, "取消", [this] { pb::close(*this); });
  cb_ok->default_ = true;
  cb_cancel->cancel = true;
  control = {sle_main, sle_sub, cb_ok, cb_cancel};
}

void w_set_print_title::set_titles(const std::string& main_title, const std::string& subtitle) {
  if (!parm_.ldw_temp.valid()) return;
  // The titles are free text inside a modify expression, so quote() has to wrap them; a bare quote
  // or space could otherwise end the value early.
  parm_.ldw_temp->modify("title_main.Text=" + pb::quote(main_title) + " title_sub.Text=" + pb::quote(subtitle));
}

std::vector<w_set_print_title::Opening>& w_set_print_title::openings() {
  static std::vector<Opening> list;
  return list;
}

}  // namespace host
