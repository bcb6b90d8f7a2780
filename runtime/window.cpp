/*
 * Sizes windows and takes them through opening and closing. The outer size is what is stored; the
 * workspace is derived from it by subtracting the frame, and a change is reported to scripts as a
 * resize event. Opening hands the window to the application, passes the parameter through the
 * shared Message and runs the create, open and resize events in that order. Closing puts a
 * response window's answer into the same Message and schedules the destruction. Scripts run in
 * between, so both paths recheck the window after events.
 */
#include "runtime/window.h"

#include <algorithm>
#include <climits>

#include "runtime/application.h"

namespace pb {
namespace {

// A script may set any size: what does not fit an int stops at its end.
int saturated(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

// 7 pixels make 32 units across; 1 pixel makes 4 units down.
int units_to_pixels_x(int units) { return saturated((static_cast<long long>(units) * 7 + 16) / 32); }
// Adding 2 rounds to the nearest pixel: 6 units make 2 pixels, 5 make 1.
int units_to_pixels_y(int units) { return saturated((static_cast<long long>(units) + 2) / 4); }
// Adding 3 rounds to the nearest unit: 1 pixel makes 5 units, which units_to_pixels_x turns back
// into 1.
int pixels_to_units_x(int pixels) { return saturated((static_cast<long long>(pixels) * 32 + 3) / 7); }
int pixels_to_units_y(int pixels) { return saturated(static_cast<long long>(pixels) * 4); }

Window::~Window() { destroy_remaining(); }

// A negative stored value means no frame was set and the default applies; 0 is a real frame size.
int Window::frame_width() const { return frame_width_ >= 0 ? frame_width_ : kFrameWidthUnits; }
int Window::frame_height() const {
  return frame_height_ >= 0 ? frame_height_ : titlebar ? kFrameHeightUnits : kFrameHeightUnits - 92;
}

// Keeps the outer size, so a thicker frame shrinks the workspace.
void Window::set_frame(int width_units, int height_units) {
  const int ws_width = workspacewidth(), ws_height = workspaceheight();
  frame_width_ = std::max(0, width_units);
  frame_height_ = std::max(0, height_units);
  if (is_open() && (ws_width != workspacewidth() || ws_height != workspaceheight()))
    trigger_event("resize", {0, workspacewidth(), workspaceheight()});
}

// Keeps the given workspace and fits the outer size around it: workspace 1000 with frame 20 makes
// width 1020.
void Window::set_frame(int width_units, int height_units, int ws_width, int ws_height) {
  const int old_width = workspacewidth(), old_height = workspaceheight();
  frame_width_ = std::max(0, width_units);
  frame_height_ = std::max(0, height_units);
  width = saturated(static_cast<long long>(ws_width) + frame_width_);
  height = saturated(static_cast<long long>(ws_height) + frame_height_);
  if (is_open() && (old_width != workspacewidth() || old_height != workspaceheight()))
    trigger_event("resize", {0, workspacewidth(), workspaceheight()});
}

int Window::workspacewidth() const { return saturated(static_cast<long long>(width) - frame_width()); }
int Window::workspaceheight() const { return saturated(static_cast<long long>(height) - frame_height()); }

// Fires resize even when the size is unchanged or the window is not open, unlike set_frame.
void Window::resize_to(int new_width, int new_height) {
  width = new_width;
  height = new_height;
  trigger_event("resize", {0, workspacewidth(), workspaceheight()});
}

void Window::resize_workspace(int ws_width, int ws_height) {
  // Outer minus workspace size is the frame now in use, added back because resize_to takes outer
  // sizes.
  resize_to(ws_width + (width - workspacewidth()), ws_height + (height - workspaceheight()));
}

int open_window(std::unique_ptr<Window> owned, const Value& parm, bool with_parm) {
  if (!owned) return -1;
  Application& a = app();
  Window& w = a.adopt(std::move(owned));
  a.set_global_window(w.classname(), Ref<Window>(&w));
  Message& m = a.message();
  if (with_parm) {
    // All three slots are cleared first, so that no earlier parameter is left beside the new one.
    // A null or bool parameter leaves them all empty.
    m.stringparm.clear();
    m.doubleparm = 0;
    m.powerobjectparm = Ref<PowerObject>();
    if (parm.is_object()) m.powerobjectparm = parm.to_object();
    else if (parm.is_number()) m.doubleparm = parm.to_double();
    else if (parm.is_string()) m.stringparm = parm.to_string();
  }
  // The scripts run below may destroy the window, so self is asked before w is touched again.
  Ref<Window> self(&w);
  a.dispatch(w, "create", [&] {
    w.create();
    return 0L;
  });
  if (!self.valid()) return -1;
  // Set before the open event, so that a script closing the window from that event passes
  // close_window's state test.
  w.state_ = Window::State::Open;
  w.trigger_event("open");
  if (self.valid() && w.is_open()) w.trigger_event("resize", {0, w.workspacewidth(), w.workspaceheight()});
  if (self.valid() && w.windowtype == WindowType::Response) {
    if (w.is_open()) {
      bool done = a.message_loop(w, [&] { return a.ui().run_modal(w); });
      // The person may have left the dialog without closing it, or a script may already have
      // closed or destroyed it.
      if (done && self.valid() && w.is_open()) close_window(w);
    }
    // The modal loop has ended: no script of the dialog is running any more.
    if (self.valid() && w.is_closed()) a.destroy_closed_windows();
  }
  return 1;
}

int close_window(Window& w, const Value* answer) {
  if (w.state_ != Window::State::Open) return -1;
  Application& a = app();
  // Leaving Open before the event makes a second close from the close script answer -1 instead of
  // recursing.
  w.state_ = Window::State::Closing;
  Ref<Window> self(&w);
  w.trigger_event("close");
  if (!self.valid()) return 1;
  w.visible = false;
  if (w.windowtype == WindowType::Response) {
    Message& m = a.message();
    m.powerobjectparm = Ref<PowerObject>();
    m.held.reset();
    // close_answer stands when no answer is passed. An answer that is no object replaces it as
    // text, so the number 5 arrives as "5" in stringparm, not in doubleparm.
    m.stringparm = w.close_answer;
    if (answer) {
      if (answer->is_object()) {
        m.stringparm.clear();
        m.powerobjectparm = answer->to_object();
      } else {
        m.stringparm = answer->to_string();
      }
    }
  }
  a.schedule_destroy(w);
  if (a.depth() == 0) a.run_pending();
  return 1;
}

int closewithreturn(Window& w, std::shared_ptr<PowerObject> answer) {
  Value v(answer.get());
  int rc = close_window(w, &v);
  // Stored after the close because close_window resets held for a response window. Sharing
  // ownership keeps the answer alive once the caller's own pointer is gone.
  if (rc == 1) app().message().held = std::move(answer);
  return rc;
}

}  // namespace pb
