/*
 * Finds the frame or opens it, then makes a newly opened sheet its active one. Without a sheet
 * class, the frame's active sheet stays as it was.
 */
#include "host/w_main.h"

#include "runtime/application.h"

namespace host {

pb::Ref<w_main> main_window() { return pb::app().global_window("w_main").cast<w_main>(); }

pb::Ref<w_main> open_frame(const std::string& sheet_class, const std::string& sheet_tag) {
  auto frame = main_window();
  if (!frame.valid()) frame = pb::open<w_main>();
  if (!sheet_class.empty()) {
    auto sheet = pb::open<w_sheet>(sheet_class, sheet_tag);
    frame->set_active_sheet(sheet.get());
  }
  return frame;
}

}  // namespace host
