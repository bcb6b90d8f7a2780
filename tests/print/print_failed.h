#pragma once
// What the person sees of a print that fails: print() tells them, as a desktop's print system does, in a
// warning box saying that the report was not printed, with the reason (the report's last_error()) below.
// The scripted person expects that box as it expects any other.
#include <string>

#include "runtime/dw/datawindow.h"
#include "runtime/scripted_ui.h"

namespace printing::testing {

inline std::string print_failed_text(const std::string& reason) { return "报表未能打印！\n" + reason; }

inline bool is_print_failed(const pb::MessageBoxRequest& box, const std::string& reason) {
  return box.title == "警告信息" && box.text == print_failed_text(reason) && box.icon == pb::Icon::Exclamation &&
         box.buttons == pb::Buttons::Ok;
}

// The person is told that the print failed with this reason, and presses 确定.
inline void expect_print_failed(pb::ScriptedUi& ui, const std::string& reason) {
  ui.answer_message_if(1, "the print-failed message \"" + reason + "\"",
                       [reason](const pb::MessageBoxRequest& box) { return is_print_failed(box, reason); });
}

// The same with the reason the report gives for it, whatever it is (tests that check the reason apart).
inline void expect_print_failed(pb::ScriptedUi& ui, const pb::DataWindowBase& report) {
  ui.answer_message_if(1, "the print-failed message", [&report](const pb::MessageBoxRequest& box) {
    return is_print_failed(box, report.last_error());
  });
}

}  // namespace printing::testing
