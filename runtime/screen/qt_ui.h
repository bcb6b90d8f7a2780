#pragma once
#include <QPointer>
#include <set>
#include <string>

#include "runtime/ui.h"

class QWidget;

namespace pb::screen {

class Screen;

// The person at a real screen: message boxes, the save-file and colour dialogs and popup menus are Qt
// dialogs that wait for the person's answer; a response window waits in a loop of its own while the
// person works it; the busy pointer is the wait cursor. Made and installed by Screen.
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

 private:
  // The widget dialogs are shown over: the active window, else none.
  QWidget* dialog_parent() const;
  QPoint pointer_in(const Window& window) const;

  QPointer<Screen> screen_;
  std::set<std::string> keep_open_;
  int pointer_ = kPointerArrow;
  bool busy_ = false;
};

}  // namespace pb::screen
