#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/ui.h"

namespace pb {

// Thrown (by default) when something asks the person a question that the script did not expect.
class UnexpectedDialog : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A person played from a script: answers come from queues, and everything shown is recorded.
// A question with no queued answer is unexpected: by default it throws UnexpectedDialog, which is not
// a run-time error, so it ends the test instead of hanging it.
class ScriptedUi : public Ui {
 public:
  // Answers the next message box; when `expect_text` is not empty, the box's text must equal it.
  ScriptedUi& answer_message(int answer, std::string expect_text = {});
  // Answers the next message box, which `check` must accept; `what` names the box expected.
  ScriptedUi& answer_message_if(int answer, std::string what, std::function<bool(const MessageBoxRequest&)> check);
  ScriptedUi& answer_save_file(int rc, std::string pathname = {}, std::string filename = {});
  ScriptedUi& answer_color(int rc, long color = 0);
  // What the person does in the next response window of that class (class name, any case).
  ScriptedUi& on_modal(std::string window_class, std::function<void(Window&)> person);
  // Response windows of that class stay open after their opener returns (the host's top window).
  ScriptedUi& keep_open(std::string window_class);
  // What the person does with the next popup menu: usually item->choose() on one entry.
  ScriptedUi& on_popup(std::function<void(Menu&, MenuItem&)> person);
  ScriptedUi& set_pointer_position(int x, int y);
  // The person presses the cancel button of the progress window of long work once it has come to step
  // `done` (the first step told at or past it).
  ScriptedUi& cancel_progress_at(long done);
  // How often long work tells this person how far it has come: at every step unless set (kProgressInterval
  // as a screen, for a program that runs long work without a test looking at every step).
  ScriptedUi& set_progress_interval(std::chrono::milliseconds every);
  std::function<void(const std::string&)> on_unexpected;

  struct Popup {
    std::string menu;
    std::string item;
    int x;
    int y;
  };
  std::vector<MessageBoxRequest> messages;
  std::vector<SaveFileRequest> save_dialogs;
  std::vector<ColorRequest> color_dialogs;
  std::vector<std::string> modal_windows;
  std::vector<Popup> popups;
  std::vector<std::string> errors;
  std::vector<int> pointer_history;
  // The progress of each piece of long work, oldest first: what its window would have shown at each step
  // told, whether the person cancelled it and whether it has ended.
  struct ProgressShown {
    std::string title;
    std::vector<ProgressStep> steps;
    bool cancelled = false;
    bool ended = false;
  };
  std::vector<ProgressShown> progress_shown;
  // Answers still queued.
  bool all_answered() const;
  std::string pending() const;

  int message_box(const MessageBoxRequest& request) override;
  int save_file_dialog(SaveFileRequest& request) override;
  int color_dialog(ColorRequest& request) override;
  bool run_modal(Window& window) override;
  void popup_menu(Menu& menu, MenuItem& item, int x, int y) override;
  void set_pointer(int p) override;
  int pointer() const override { return pointer_; }
  int pointer_x(const Window&) const override { return px_; }
  int pointer_y(const Window&) const override { return py_; }
  void system_error(const std::string& text) override { errors.push_back(text); }
  bool progress(const ProgressStep& step) override;
  void progress_end() override;
  std::chrono::milliseconds progress_interval() const override { return progress_interval_; }

 private:
  void unexpected(const std::string& what);
  struct MessageAnswer {
    int answer;
    std::string expect;
    std::function<bool(const MessageBoxRequest&)> check;
  };
  struct SaveAnswer {
    int rc;
    std::string pathname;
    std::string filename;
  };
  struct ColorAnswer {
    int rc;
    long color;
  };
  struct ModalPerson {
    std::string window_class;
    std::function<void(Window&)> act;
  };
  std::deque<MessageAnswer> message_answers_;
  std::deque<SaveAnswer> save_answers_;
  std::deque<ColorAnswer> color_answers_;
  std::deque<ModalPerson> modal_people_;
  std::set<std::string> keep_open_;
  std::deque<std::function<void(Menu&, MenuItem&)>> popup_people_;
  std::deque<long> progress_cancels_;
  std::chrono::milliseconds progress_interval_{0};
  int pointer_ = 0;
  int px_ = 0;
  int py_ = 0;
};

}  // namespace pb
