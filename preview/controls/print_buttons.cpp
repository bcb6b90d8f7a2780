// Print, print setup and close.
#include "host/user_log.h"
#include "host/w_main.h"
#include "preview/controls/scripts.h"
#include "printsetup/w_printer.h"
#include "runtime/application.h"
#include "runtime/builtins.h"

namespace printer::controls {
namespace {

void print_clicked(w_print_preview& w) {
  if (w.dw_print->rowcount() < 1) {
    pb::messagebox("提示信息", "当前窗口没有可以打印的记录！");
    return;
  }
  const std::string ls_date = w.dw_temp->describe("current_date.Text");
  if (ls_date == "打印日期")
    w.dw_temp->modify("current_date.Text=" + pb::quote(ls_date + "：" + pb::date_string(pb::today(), "YYYY年M月D日")));

  int rc;
  if (w.cbx_preview->enabled) {
    // The print page takes the report's layout and print settings as they stand now, also when the
    // person never ticked the preview box or has since been in the title dialog.
    w.trigger_event("ue_preview");
    rc = w.dw_temp->print();
  } else {
    rc = w.dw_print->print();
  }
  if (rc != 1) return;

  // Without a frame or an active sheet the entry names the report.
  pb::Window* activesheet = nullptr;
  if (auto frame = host::main_window(); frame.valid()) activesheet = frame->getactivesheet();
  const bool desk_sheet = activesheet && (activesheet->classname() == "w_syscheck" ||
                                          activesheet->classname() == "w_waitdeal");
  if (desk_sheet) host::gf_userlog(activesheet->tag, 6, w.dw_print->tag);
  else host::gf_userlog(w.dw_print->tag, 6, w.dw_print->dataobject());
}

void option_clicked(w_print_preview& w) {
  pb::open_with_parm<printsetup::w_printer>(pb::Value(*w.dw_print));
  if (pb::app().message().stringparm == "ok") w.trigger_event("ue_preview");
}

}  // namespace

void install_print_scripts(w_print_preview& w) {
  w.cb_print->on_event("clicked", [&w] { print_clicked(w); });
  w.cb_option->on_event("clicked", [&w] { option_clicked(w); });
  w.cb_close->on_event("clicked", [&w] { pb::close(w); });
}

}  // namespace printer::controls
