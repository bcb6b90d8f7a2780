/*
 * Plays a person's side of the dialogs from answers queued beforehand, so code that asks questions
 * can run without anyone at a screen. The dialog callbacks first record the request, then take the
 * front of the queue for their kind of question, so order matters within a kind but not between
 * kinds. An empty queue or a front that does not fit goes to unexpected(); if that returns instead
 * of throwing, the callback goes on with a fallback.
 */
#include "runtime/scripted_ui.h"

#include "runtime/menu.h"
#include "runtime/object.h"
#include "runtime/window.h"

namespace pb {

ScriptedUi& ScriptedUi::answer_message(int answer, std::string expect_text) {
  // The null check makes message_box() compare texts; an empty expect_text then accepts any box.
  message_answers_.push_back({answer, std::move(expect_text), nullptr});
  return *this;
}

ScriptedUi& ScriptedUi::answer_message_if(int answer, std::string what,
                                          std::function<bool(const MessageBoxRequest&)> check) {
  // While `check` is set, `what` is never compared and serves only messages and pending().
  message_answers_.push_back({answer, std::move(what), std::move(check)});
  return *this;
}

ScriptedUi& ScriptedUi::answer_save_file(int rc, std::string pathname, std::string filename) {
  save_answers_.push_back({rc, std::move(pathname), std::move(filename)});
  return *this;
}

ScriptedUi& ScriptedUi::answer_color(int rc, long color) {
  color_answers_.push_back({rc, color});
  return *this;
}

ScriptedUi& ScriptedUi::on_modal(std::string window_class, std::function<void(Window&)> person) {
  // run_modal() lowers the opened window's class too, so the two compare in any case.
  modal_people_.push_back({lower_ascii(window_class), std::move(person)});
  return *this;
}

ScriptedUi& ScriptedUi::keep_open(std::string window_class) {
  keep_open_.insert(lower_ascii(window_class));
  return *this;
}

ScriptedUi& ScriptedUi::on_popup(std::function<void(Menu&, MenuItem&)> person) {
  popup_people_.push_back(std::move(person));
  return *this;
}

ScriptedUi& ScriptedUi::set_pointer_position(int x, int y) {
  px_ = x;
  py_ = y;
  return *this;
}

ScriptedUi& ScriptedUi::cancel_progress_at(long done) {
  progress_cancels_.push_back(done);
  return *this;
}

ScriptedUi& ScriptedUi::set_progress_interval(std::chrono::milliseconds every) {
  progress_interval_ = every;
  return *this;
}

bool ScriptedUi::all_answered() const {
  // keep_open_ is not counted, since its entries are never used up.
  return message_answers_.empty() && save_answers_.empty() && color_answers_.empty() && modal_people_.empty() &&
         popup_people_.empty() && progress_cancels_.empty();
}

std::string ScriptedUi::pending() const {
  std::string out;
  for (auto& m : message_answers_) out += "message box answer " + std::to_string(m.answer) + " [" + m.expect + "]\n";
  for (auto& s : save_answers_) out += "save-file answer " + s.pathname + "\n";
  if (!color_answers_.empty()) out += "colour answers: " + std::to_string(color_answers_.size()) + "\n";
  for (auto& m : modal_people_) out += "person for window " + m.window_class + "\n";
  if (!popup_people_.empty()) out += "popup menu choices: " + std::to_string(popup_people_.size()) + "\n";
  for (long at : progress_cancels_) out += "cancel of long work at step " + std::to_string(at) + "\n";
  return out;
}

void ScriptedUi::unexpected(const std::string& what) {
  if (on_unexpected) on_unexpected(what);
  else throw UnexpectedDialog("unexpected: " + what);
}

int ScriptedUi::message_box(const MessageBoxRequest& request) {
  messages.push_back(request);
  if (message_answers_.empty()) {
    unexpected("message box \"" + request.title + "\": \"" + request.text + "\"");
    return 1;
  }
  // Copied and popped before the test, so an answer that does not fit is used up even when
  // unexpected() throws.
  MessageAnswer a = message_answers_.front();
  message_answers_.pop_front();
  if (a.check ? !a.check(request) : !a.expect.empty() && a.expect != request.text)
    unexpected("message box \"" + request.title + "\": \"" + request.text + "\" where " +
               (a.check ? a.expect : "\"" + a.expect + "\"") + " was expected");
  return a.answer;
}

int ScriptedUi::save_file_dialog(SaveFileRequest& request) {
  save_dialogs.push_back(request);
  if (save_answers_.empty()) {
    unexpected("save-file dialog \"" + request.title + "\"");
    return 0;
  }
  SaveAnswer a = save_answers_.front();
  save_answers_.pop_front();
  // Only rc 1 fills in the request; with any other rc its names stay as the caller set them.
  if (a.rc == 1) {
    request.pathname = a.pathname;
    request.filename = a.filename;
  }
  return a.rc;
}

int ScriptedUi::color_dialog(ColorRequest& request) {
  color_dialogs.push_back(request);
  if (color_answers_.empty()) {
    unexpected("colour dialog");
    return 0;
  }
  ColorAnswer a = color_answers_.front();
  color_answers_.pop_front();
  if (a.rc == 1) request.color = a.color;
  return a.rc;
}

bool ScriptedUi::run_modal(Window& window) {
  std::string cls = lower_ascii(window.classname());
  modal_windows.push_back(window.classname());
  // A kept-open class returns false before the queue is looked at, so it uses up no person.
  if (keep_open_.count(cls)) return false;
  // Only the front counts: with people queued for w_b then w_a, opening w_a first is unexpected
  // and both stay queued.
  if (modal_people_.empty() || modal_people_.front().window_class != cls) {
    unexpected("response window " + window.classname());
    return true;
  }
  // Taken off the queue before it runs, because the person may open another response window, which
  // must find the next entry at the front.
  auto person = std::move(modal_people_.front().act);
  modal_people_.pop_front();
  if (person) person(window);
  return true;
}

void ScriptedUi::popup_menu(Menu& menu, MenuItem& item, int x, int y) {
  popups.push_back({menu.classname(), item.classname(), x, y});
  if (popup_people_.empty()) {
    unexpected("popup menu " + menu.classname());
    return;
  }
  auto person = std::move(popup_people_.front());
  popup_people_.pop_front();
  if (person) person(menu, item);
}

bool ScriptedUi::progress(const ProgressStep& step) {
  // Steps join the last record until progress_end() marks it ended; the next step then starts a
  // new one.
  if (progress_shown.empty() || progress_shown.back().ended) progress_shown.push_back({step.title, {}, false, false});
  ProgressShown& shown = progress_shown.back();
  shown.steps.push_back(step);
  // With a cancel at 15 and steps 10, 20, 30, step 20 cancels. The cancelled flag keeps the same
  // work from using up a cancel meant for later work.
  if (!shown.cancelled && !progress_cancels_.empty() && step.done >= progress_cancels_.front()) {
    progress_cancels_.pop_front();
    shown.cancelled = true;
  }
  // Stays false for every later step of the cancelled work.
  return !shown.cancelled;
}

void ScriptedUi::progress_end() {
  if (!progress_shown.empty()) progress_shown.back().ended = true;
}

void ScriptedUi::set_pointer(int p) {
  pointer_ = p;
  pointer_history.push_back(p);
}

}  // namespace pb
