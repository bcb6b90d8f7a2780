#pragma once
#include <string>

#include "runtime/window.h"

namespace host {

// The host's frame and its sheets stand in for the host application's own windows: the library reads them
// (the frame's active sheet) but a screen never shows them, since nothing of the library opens them.

// A sheet window of the host's frame ("w_syscheck", "w_waitdeal" or any other class).
class w_sheet : public pb::Window {
 public:
  explicit w_sheet(std::string class_name, std::string sheet_tag = {}) : pb::Window(std::move(class_name)) {
    tag = std::move(sheet_tag);
    visible = false;
  }
};

// The host's frame window. Its active sheet may be none.
class w_main : public pb::Window {
 public:
  w_main() : pb::Window("w_main") {
    title = "业务系统";
    width = 4000;
    height = 3000;
    visible = false;
  }
  pb::Window* getactivesheet() const override { return active_.get(); }
  void set_active_sheet(pb::Window* sheet) { active_ = pb::Ref<pb::Window>(sheet); }

 private:
  pb::Ref<pb::Window> active_;
};

// The global window variable w_main: the open frame, or an invalid reference.
pb::Ref<w_main> main_window();
// Opens the frame (if it is not open) and, when a class name is given, a sheet of that class with
// that tag as its active sheet.
pb::Ref<w_main> open_frame(const std::string& sheet_class = {}, const std::string& sheet_tag = {});

}  // namespace host
