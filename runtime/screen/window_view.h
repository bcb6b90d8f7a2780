#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "runtime/window.h"

namespace pb::screen {

class Screen;
class View;

// A run-time window as a top-level widget: its title, work-area size, place, state and colour, and a
// view for each of its controls (also those on tab pages), stacked and chained for the Tab key as the
// run time orders them. The close box and a person's resizing go to the run time's person.
// A response window opens centred on the window that opened it, and a window opens with the focus on its
// first tab stop unless a script put it elsewhere. Enter pushes the button that has the focus, else the
// default button; Esc the cancel button, and nothing in a window without one.
class WindowView : public QWidget {
 public:
  WindowView(Window& window, Screen& screen, bool modal);
  ~WindowView() override;

  Window* window() const { return window_.get(); }
  // Brings the window and its controls up to date; shows the window the first time.
  void sync();
  // The widget of a control of this window, or null.
  QWidget* control_widget(std::uint64_t object_id) const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> widget;
    View* view = nullptr;
    Ref<WindowObject> control;
  };
  void sync_controls(const Container& container, QWidget* holder, std::set<std::uint64_t>& seen);
  void arrange(const Container& container);
  void chain(const Container& container, std::vector<QWidget*>& chain) const;
  // Gives each static text with a "&" letter the widget that letter puts the focus on.
  void link_labels(const Container& container);
  void show_first_time(const Window& w);
  // The work area and place the window opened with.
  void open_at_opening(const Window& w);
  // Where the window's frame opens: centred on its opener (a response window) or on the screen, its title
  // bar on the screen; else at the window's place.
  QPoint first_place(const Window& w) const;
  // The frame the window system draws around the work area, in pixels: the platform's once the window
  // shows; before that what the window manager answered when asked, else the platform's, else the run
  // time's.
  QMargins frame() const;
  // Tells the run time the frame the window system draws, when it differs from the one it has.
  void learn_frame();
  // Whether the person may not resize the window: a response window, unless its script maximized it. Its
  // size limits then hold it at its size, and a window manager offers neither resizing nor maximizing.
  bool keeps_size() const;
  // Sets the work area's size in pixels (and, for a window that keeps its size, its limits).
  void set_work_size(QSize size);
  // Gives the focus to the first tab stop when no control of the window has it.
  void focus_first_stop();
  // The button a key pushes: the one with the focus (Enter), else the first shown and enabled one
  // marked default (Enter) or cancel (Esc).
  PushButton* key_button(bool enter) const;
  // The control a widget of this window stands for, or null.
  WindowObject* control_of(const QWidget* widget) const;
  // The person's size of the work area to the run time, when it differs from the window's.
  void report_size();

  Ref<Window> window_;
  Screen& screen_;
  std::map<std::uint64_t, Entry> views_;
  // What the controls' order depends on, as last arranged.
  std::vector<std::uint64_t> order_;
  bool shown_ = false;
  // The window's size as it opened (layout units).
  QSize opened_units_;
  // The frame the window manager answered before the window showed.
  std::optional<QMargins> asked_frame_;
  // Whether the run time has been told a frame of the window system's.
  bool frame_told_ = false;
  // Opened maximized with no frame known before it showed: its first restore puts it where and as large as
  // it opened, with the frame the window system draws, which a platform tells only once the window shows.
  // (Where the frame was known, the window system remembers the place itself.)
  bool restore_to_opening_ = false;
  QSize work_units_;
  QPoint place_units_;
  int state_ = 0;
  // The size a response window that is leaving maximized is held at once the window manager has restored it.
  std::optional<QSize> held_size_;
};

}  // namespace pb::screen
