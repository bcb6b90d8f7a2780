#include "runtime/application.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "runtime/data_directory.h"
#include "runtime/scripted_ui.h"
#include "runtime/window.h"

namespace pb {

namespace {
std::unique_ptr<Application>& instance() {
  static std::unique_ptr<Application> a;
  return a;
}
}  // namespace

Application& app() {
  auto& a = instance();
  if (!a) a = std::make_unique<Application>();
  return *a;
}

void reset_application(std::shared_ptr<Ui> ui) {
  auto& a = instance();
  a.reset();  // closes and frees every window of the last run
  a = std::make_unique<Application>();
  if (ui) a->set_ui(std::move(ui));
}

Application::Application() {
  std::error_code ec;
  current_directory_ = std::filesystem::current_path(ec).string();
  image_root_ = data_directory();
}

Application::~Application() {
  // Windows go in reverse order of opening so that a dialog goes before its opener.
  while (!windows_.empty()) {
    auto w = std::move(windows_.back());
    windows_.pop_back();
    w->destroy();
  }
}

Ui& Application::ui() {
  if (!ui_) ui_ = std::make_shared<ScriptedUi>();
  return *ui_;
}

void Application::set_ui(std::shared_ptr<Ui> ui) { ui_ = std::move(ui); }

long Application::dispatch(PowerObject& target, std::string_view event, const std::function<long()>& body) {
  ++depth_;
  long result = 0;
  try {
    result = body();
  } catch (const UnexpectedDialog&) {
    // A test's person was asked what its script did not foresee: that ends the test, not the event.
    --depth_;
    throw;
  } catch (const std::exception& e) {
    // A run-time error, and anything else a script's work throws (a file system's error, no memory
    // left): the running script ends and the program goes on, as the run time's errors do.
    std::string text = std::string(e.what()) + " (event " + std::string(event) + " of " + target.classname() + ")";
    errors_.push_back(text);
    ui().system_error(text);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  if (at_loop_depth()) run_pending();
  return result;
}

void Application::step(const std::function<void()>& body) {
  ++depth_;
  try {
    body();
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  // A step nested in a dialog's person is a person's action all the same.
  if (at_loop_depth()) run_pending();
  else notify_observer();
}

void Application::notify_observer() {
  if (!observer_ || notifying_) return;
  notifying_ = true;
  try {
    auto observer = observer_;  // it may replace itself
    observer();
  } catch (...) {
    notifying_ = false;
    throw;
  }
  notifying_ = false;
}

void Application::post(Ref<PowerObject> target, std::string event, Args args) {
  posted_.push_back(Posted{target, std::move(event), std::move(args)});
}

void Application::run_pending() {
  const std::size_t level = loops_.size() - 1;
  if (loops_[level].draining) return;
  loops_[level].draining = true;
  // A loop whose window has closed is ending: it does no further work, its opener's loop takes the rest.
  auto ending = [&] {
    if (level == 0) return false;
    const Window* w = loops_[level].window.get();
    return !w || !w->is_open();
  };
  try {
    for (;;) {
      if (ending()) break;
      destroy_closed_windows();
      if (posted_.empty()) break;
      Posted p = std::move(posted_.front());
      posted_.pop_front();
      if (auto* t = p.target.get()) t->trigger_event(p.event, p.args);
    }
  } catch (...) {
    loops_[level].draining = false;
    throw;
  }
  loops_[level].draining = false;
  if (at_loop_depth()) notify_observer();
}

bool Application::message_loop(Window& window, const std::function<bool()>& body) {
  loops_.push_back(Loop{depth_, Ref<Window>(&window)});
  bool done = false;
  try {
    run_pending();  // what was posted before the window opened is the loop's first work
    done = body();
  } catch (...) {
    loops_.pop_back();
    throw;
  }
  loops_.pop_back();
  return done;
}

Window& Application::adopt(std::unique_ptr<Window> w) {
  windows_.push_back(std::move(w));
  return *windows_.back();
}

void Application::schedule_destroy(Window& w) {
  if (std::find(closing_.begin(), closing_.end(), &w) == closing_.end()) closing_.push_back(&w);
}

void Application::destroy_closed_windows() {
  while (!closing_.empty()) {
    Window* w = closing_.front();
    closing_.erase(closing_.begin());
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& p) { return p.get() == w; });
    if (it == windows_.end()) continue;
    std::unique_ptr<Window> owned = std::move(*it);
    windows_.erase(it);
    owned->destroy();
    owned->state_ = Window::State::Closed;
  }
}

std::vector<Window*> Application::open_windows() const {
  std::vector<Window*> out;
  for (auto& w : windows_)
    if (w->is_open()) out.push_back(w.get());
  return out;
}

Ref<Window> Application::global_window(std::string_view class_name) const {
  auto it = globals_.find(lower_ascii(class_name));
  return it == globals_.end() ? Ref<Window>() : it->second;
}

void Application::set_global_window(std::string_view class_name, Ref<Window> w) {
  globals_[lower_ascii(class_name)] = w;
}

Date Application::today() const {
  if (has_fixed_today_) return fixed_today_;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int Application::change_directory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p(dir);
  if (p.is_relative()) p = std::filesystem::path(current_directory_) / p;
  if (!std::filesystem::is_directory(p, ec)) return -1;
  current_directory_ = std::filesystem::weakly_canonical(p, ec).string();
  return 1;
}

}  // namespace pb
