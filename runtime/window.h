#pragma once
#include <memory>
#include <string>

#include "runtime/controls.h"
#include "runtime/object.h"

namespace pb {

enum class WindowType { Main = 0, Child = 1, Popup = 2, Response = 3 };

// Layout units per pixel: 32/7 across and 4 down (a 37 x 24-pixel picture fills 169 x 96 units).
int units_to_pixels_x(int units);
int units_to_pixels_y(int units);
int pixels_to_units_x(int pixels);
int pixels_to_units_y(int pixels);

// A window class. Subclasses build their controls in create() and free them in destroy(); the run time
// calls both. Events by name: "open" (long), "resize" (sizetype, newwidth, newheight), "close".
class Window : public PowerObject, public Container {
 public:
  explicit Window(std::string class_name) : PowerObject(std::move(class_name), ObjectType::Window) {}
  ~Window() override;

  std::string title;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool titlebar = true;
  bool controlmenu = false;
  WindowType windowtype = WindowType::Main;
  int windowstate = 0;  // 0 normal, 1 minimized, 2 maximized
  long backcolor = kColorButtonFace;
  std::string icon;
  bool center = false;
  bool visible = true;
  std::string tag;
  // What a response window answers when it closes without an answer of its own (the close box).
  std::string close_answer = "cancel";

  // The work area inside the frame and title bar, in layout units.
  int workspacewidth() const;
  int workspaceheight() const;
  // The frame and title bar around the work area, in layout units: the run time's own (kFrameWidthUnits,
  // kFrameHeightUnits) until a screen tells the frame its window system draws. The window keeps its size;
  // its work area follows, and resize fires when it changed.
  int frame_width() const;
  int frame_height() const;
  void set_frame(int width_units, int height_units);
  // The frame the window system draws now around a work area it sized itself (a window maximized or
  // restored by the window manager): the window's size becomes the two together; resize fires when the work
  // area changed.
  void set_frame(int width_units, int height_units, int ws_width, int ws_height);
  // Changes the window's size as a person dragging its frame does, and fires resize.
  void resize_to(int new_width, int new_height);
  // Sets the work area's size (the frame follows) and fires resize.
  void resize_workspace(int ws_width, int ws_height);

  int setredraw(bool on) { redraw_ = on; return 1; }
  bool redraw() const { return redraw_; }

  // The control with the input focus, or null.
  WindowObject* focused() const { return focused_; }
  void set_focused(WindowObject* c) { focused_ = c; }

  bool is_open() const { return state_ == State::Open; }
  bool is_closed() const { return state_ != State::Open && state_ != State::Created; }

  // The active sheet of a frame window (none unless set).
  virtual Window* getactivesheet() const { return nullptr; }

  virtual void create() {}
  // Default: destroys every control in creation order.
  virtual void destroy() { destroy_remaining(); }

 protected:
  PowerObject& container_object() override { return *this; }

 private:
  friend int open_window(std::unique_ptr<Window>, const Value&, bool);
  friend int close_window(Window&, const Value*);
  friend class Application;
  enum class State { Created, Open, Closing, Closed } state_ = State::Created;
  bool redraw_ = true;
  WindowObject* focused_ = nullptr;
  // The frame a screen told, or -1 for the run time's own.
  int frame_width_ = -1;
  int frame_height_ = -1;
};

// Frame sizes: the work area is the window's size less these.
constexpr int kFrameWidthUnits = 37;
constexpr int kFrameHeightUnits = 128;  // title bar and frame

// Open(w) / OpenWithParm(w, parm). The window is created (create()), its open event runs with the
// message object holding the parameter; a response window's call returns only when it has closed
// (its answer is then in message().stringparm / powerobjectparm). Answers 1, or -1 when the window
// could not be opened.
int open_window(std::unique_ptr<Window> w, const Value& parm = {}, bool with_parm = false);
template <class W, class... A>
Ref<W> open(A&&... args) {
  auto w = std::make_unique<W>(std::forward<A>(args)...);
  Ref<W> r(w.get());
  open_window(std::move(w));
  return r;
}
template <class W, class... A>
Ref<W> open_with_parm(const Value& parm, A&&... args) {
  auto w = std::make_unique<W>(std::forward<A>(args)...);
  Ref<W> r(w.get());
  open_window(std::move(w), parm, true);
  return r;
}

// Close(w) and CloseWithReturn(w, answer). A response window closed without an answer answers
// "cancel". The window is destroyed once no script of it is running.
int close_window(Window& w, const Value* answer = nullptr);
inline int close(Window& w) { return close_window(w); }
inline int closewithreturn(Window& w, const Value& answer) { return close_window(w, &answer); }
// Returns an object answer (a structure) that outlives the window.
int closewithreturn(Window& w, std::shared_ptr<PowerObject> answer);

}  // namespace pb
