#include "printsetup/w_printer.h"

#include "runtime/application.h"

namespace printsetup {

w_printer::w_printer() : pb::Window("w_printer") {
  title = "打印设置窗口";
  titlebar = true;
  controlmenu = true;
  windowtype = pb::WindowType::Response;
  backcolor = pb::kColorAppWorkspace;
  icon = "None!";
  center = true;
  x = 827;
  y = 588;
  width = 2103;
  height = 1500;

  on_event("open", [this] {
    idw_data = pb::app().message().powerobjectparm;
    trigger_event("ue_getprinterinfo");
    trigger_event("ue_initialize");
  });
}

void w_printer::create() {
  cb_exit = create_control<host::uo_button>("cb_exit");
  cb_exit->x = 1701;
  cb_exit->y = 1280;
  cb_exit->width = 279;
  cb_exit->height = 96;
  cb_exit->originalsize = true;
  cb_exit->set_picturename("bmp\\cb_cancel.bmp");
  cb_ok = create_control<host::uo_button>("cb_ok");
  cb_ok->x = 1335;
  cb_ok->y = 1280;
  cb_ok->width = 279;
  cb_ok->height = 96;
  cb_ok->originalsize = true;
  cb_ok->set_picturename("bmp\\cb_ok.bmp");
  tab_print = create_control<printsetup::tab_print>();
  control = {cb_exit, cb_ok, tab_print};

  cb_exit->on_event("clicked", [this] { pb::closewithreturn(*this, pb::Value("cancel")); });
}

void w_printer::destroy() {
  destroy_control(cb_exit);
  destroy_control(cb_ok);
  destroy_control(tab_print);
}

}  // namespace printsetup
