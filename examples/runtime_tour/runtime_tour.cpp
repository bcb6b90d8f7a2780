// A short tour of the run-time stand-in: a frame, a response dialog with radio buttons, a person
// played from a script, and the answer the opener reads.
#include <iostream>
#include <memory>

#include "host/uo_button.h"
#include "host/w_main.h"
#include "runtime/builtins.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"
#include "runtime/window.h"

namespace {

// The dialog builds its own controls and closes with "landscape" or "portrait" when OK is clicked.
// main installs a scripted user interface, opens the frame and runs the dialog twice. Handlers
// registered under the window's class name act for the person, and main reads the answer from the
// application's message as stringparm.
class w_choose_orientation : public pb::Window {
 public:
  w_choose_orientation() : pb::Window("w_choose_orientation") {
    title = "选择方向";
    windowtype = pb::WindowType::Response;
  }
  void create() override {
    gb_orient = create_control<pb::GroupBox>("gb_orient");
    rb_portrait = create_control<pb::RadioButton>("rb_portrait");
    rb_landscape = create_control<pb::RadioButton>("rb_landscape");
    cb_ok = create_control<host::uo_button>("cb_ok");
    control = {gb_orient, rb_portrait, rb_landscape, cb_ok};
    gb_orient->width = 800, gb_orient->height = 400;
    rb_portrait->x = 20, rb_portrait->y = 80, rb_portrait->width = 300, rb_portrait->height = 70;
    rb_landscape->x = 20, rb_landscape->y = 200, rb_landscape->width = 300, rb_landscape->height = 70;
    rb_portrait->text = "纵向";
    rb_landscape->text = "横向";
    // Portrait starts ticked, so pressing OK without a choice answers "portrait".
    rb_portrait->set_checked(true);
    cb_ok->on_event("clicked", [this] {
      pb::closewithreturn(*this, pb::Value(rb_landscape->checked() ? "landscape" : "portrait"));
    });
  }
  pb::GroupBox* gb_orient = nullptr;
  pb::RadioButton* rb_portrait = nullptr;
  pb::RadioButton* rb_landscape = nullptr;
  host::uo_button* cb_ok = nullptr;
};

}  // namespace

int main() {
  auto ui = std::make_shared<pb::ScriptedUi>();
  // The scripted interface is put in place before the frame, the first window, is opened.
  pb::reset_application(ui);
  auto frame = host::open_frame("w_syscheck", "系统检查");
  std::cout << "frame open, active sheet: " << frame->getactivesheet()->classname() << "\n";

  ui->on_modal("w_choose_orientation", [](pb::Window& w) {
    // The cast relies on the handler being registered under this class's own window name.
    auto& d = static_cast<w_choose_orientation&>(w);
    std::cout << "  person ticks \"" << d.rb_landscape->text << "\" and presses OK\n";
    pb::person::click(*d.rb_landscape);
    pb::person::click(*d.cb_ok);
  });
  // This handler clicks nothing, so the closewithreturn behind cb_ok is not reached through it.
  ui->on_modal("w_choose_orientation", [](pb::Window&) { std::cout << "  person closes the dialog\n"; });
  for (int i = 0; i < 2; ++i) {
    pb::app().step([] { pb::open<w_choose_orientation>(); });
    std::cout << "dialog answered: " << pb::app().message().stringparm << "\n";
  }

  std::cout << "string functions count characters: len(\"打印日期\") = " << pb::len("打印日期") << "\n";
  std::cout << "today: " << pb::date_string(pb::today(), "YYYY年M月D日") << "\n";
  // The exit code also checks the script itself: it is 1 unless the interface reports its dialogs
  // answered.
  return ui->all_answered() ? 0 : 1;
}
