#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/object.h"
#include "runtime/printers.h"
#include "runtime/ui.h"

namespace pb {

class Window;

// A calendar date of the run time.
struct Date {
  int year = 1900;
  int month = 1;
  int day = 1;
  bool operator==(const Date&) const = default;
};

// The run time's global message object: parameters into an opened window, answers out of a closed one.
struct Message {
  std::string stringparm;
  double doubleparm = 0;
  Ref<PowerObject> powerobjectparm;
  long longparm = 0;
  // Keeps an object answer alive after the window that returned it has gone.
  std::shared_ptr<PowerObject> held;
};

// The process-wide state of the run time: the person (Ui), the event queue, the open windows, the clock,
// the current directory and the printers. Tests and examples reset it between runs.
class Application {
 public:
  Application();
  ~Application();

  Ui& ui();
  void set_ui(std::shared_ptr<Ui> ui);

  Message& message() { return message_; }

  // Runs one event's scripts at the event boundary: a RuntimeError ends them and is reported. When the
  // outermost script of the running message loop ends, posted events run and closed windows are destroyed.
  long dispatch(PowerObject& target, std::string_view event, const std::function<long()>& body);
  void post(Ref<PowerObject> target, std::string event, Args args);
  // Runs one step from outside any script (a person's action, the host's call): when it ends, posted
  // events run and closed windows are destroyed.
  void step(const std::function<void()>& body);
  // Runs queued events now (used where the run time would return to its message loop).
  void run_pending();
  // A response window's message loop, run by `body` inside the script that opened the window. Like the
  // outermost loop it runs posted events whenever a step of its own ends, but only while its window is
  // open: once the window has closed, what is still queued waits for the loop of its opener.
  bool message_loop(Window& window, const std::function<bool()>& body);
  // Told when what a person sees may have changed: after every step (also one nested in a dialog's
  // person) and after every outermost script, once its posted events have run. The screen brings its
  // widgets up to date here. One observer; an empty function removes it.
  void set_step_observer(std::function<void()> observer) { observer_ = std::move(observer); }
  int depth() const { return depth_; }
  // Run-time errors that ended a script, oldest first.
  const std::vector<std::string>& errors() const { return errors_; }
  void clear_errors() { errors_.clear(); }

  // Windows: owned here from open to destruction.
  Window& adopt(std::unique_ptr<Window> w);
  void schedule_destroy(Window& w);
  void destroy_closed_windows();
  std::vector<Window*> open_windows() const;
  // The global variable of a window class: the last opened instance of that class.
  Ref<Window> global_window(std::string_view class_name) const;
  void set_global_window(std::string_view class_name, Ref<Window> w);

  // Clock: today() answers the fixed date when one is set, else the local date.
  Date today() const;
  void set_today(Date d) { fixed_today_ = d; has_fixed_today_ = true; }
  void clear_today() { has_fixed_today_ = false; }

  // The run time's current directory (kept here, not the process's).
  const std::string& current_directory() const { return current_directory_; }
  int change_directory(const std::string& dir);

  PrinterRegistry& printers() { return printers_; }

  // Directory where image names like "bmp\x.bmp" are looked up (the application directory); by default the
  // library's data folder, which holds the image set.
  const std::string& image_root() const { return image_root_; }
  void set_image_root(std::string root) { image_root_ = std::move(root); }

 private:
  std::shared_ptr<Ui> ui_;
  Message message_;
  struct Posted {
    Ref<PowerObject> target;
    std::string event;
    Args args;
  };
  std::deque<Posted> posted_;
  int depth_ = 0;
  struct Loop {
    int depth = 0;           // the script depth its own steps return to
    Ref<Window> window;       // none for the outermost loop
    bool draining = false;
  };
  std::vector<Loop> loops_{Loop{}};
  bool at_loop_depth() const { return depth_ == loops_.back().depth; }
  std::vector<std::string> errors_;
  std::function<void()> observer_;
  bool notifying_ = false;
  void notify_observer();
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<Window*> closing_;
  std::map<std::string, Ref<Window>, std::less<>> globals_;
  Date fixed_today_;
  bool has_fixed_today_ = false;
  std::string current_directory_;
  PrinterRegistry printers_;
  std::string image_root_;
};

// The one application of the process.
Application& app();
// Starts afresh: closes every window, empties the queue, keeps nothing of the last run.
void reset_application(std::shared_ptr<Ui> ui = nullptr);

}  // namespace pb
