#pragma once
#include <QPointer>
#include <chrono>
#include <functional>
#include <set>
#include <string>

#include "runtime/ui.h"

class QProgressDialog;
class QWidget;

namespace pb::screen {

class Screen;

// The person at a real screen: message boxes, the save-file and colour dialogs and popup menus are Qt
// dialogs that wait for the person's answer; a response window waits in a loop of its own while the
// person works it; the busy pointer is the wait cursor; long work that has lasted more than a moment
// shows a modal progress window whose "取消" cancels it. Made and installed by Screen.
class QtUi : public Ui {
 public:
  explicit QtUi(Screen& screen);

  // Response windows of that class stay open, not modal, after their opener returns: for a host whose top
  // window is a response window and that runs its own event loop (and for tests that work such a window).
  QtUi& keep_open(std::string window_class);
  bool keeps_open(const Window& window) const;

  int message_box(const MessageBoxRequest& request) override;
  int save_file_dialog(SaveFileRequest& request) override;
  int color_dialog(ColorRequest& request) override;
  bool run_modal(Window& window) override;
  void popup_menu(Menu& menu, MenuItem& item, int x, int y) override;
  void set_pointer(int pointer) override;
  int pointer() const override { return pointer_; }
  int pointer_x(const Window& window) const override;
  int pointer_y(const Window& window) const override;
  void system_error(const std::string& text) override;
  // Long work's window shows once the work has lasted the progress delay, and from then on keeps the event
  // loop turning at each step told, so that its cancel button answers while the windows behind it stay out
  // of the person's reach. Until then the work runs as any script does.
  bool progress(const ProgressStep& step) override;
  void progress_end() override;
  std::chrono::milliseconds progress_interval() const override { return progress_interval_; }

  // How long work goes before its progress window shows (a second: a short print shows none), how often
  // it is told of the work's steps, and the clock that times it (tests give their own).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  QtUi& set_progress_delay(std::chrono::milliseconds delay);
  QtUi& set_progress_interval(std::chrono::milliseconds every);
  QtUi& set_clock(Clock clock);
  // The progress window while one shows, else null.
  QProgressDialog* progress_window() const;

 private:
  // The widget dialogs are shown over: the active window, else none.
  QWidget* dialog_parent() const;
  QPoint pointer_in(const Window& window) const;

  QPointer<Screen> screen_;
  std::set<std::string> keep_open_;
  std::chrono::steady_clock::time_point now() const;

  int pointer_ = kPointerArrow;
  bool busy_ = false;
  std::chrono::milliseconds progress_delay_{1000};
  std::chrono::milliseconds progress_interval_ = kProgressInterval;
  Clock clock_;
  // The long work under way, if any.
  struct Work {
    bool running = false;
    std::chrono::steady_clock::time_point began;
    QPointer<QProgressDialog> window;
    bool arrow = false;  // the arrow pushed over the pointer while the window shows
    bool cancelled = false;
  } work_;
};

}  // namespace pb::screen
