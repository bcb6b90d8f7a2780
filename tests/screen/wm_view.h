#pragma once
// What the window manager decided about a window, read from the X server on a connection of the test's
// own (as xwininfo and xprop read it), not what the library asked for: the frame it drew and where, the
// actions it allows, the size limits it was given, its state. And a pager's hands: maximize and restore
// requests sent to the root window, as a taskbar sends them.
#include <xcb/xcb.h>

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pb::screen::testing {

class WmView {
 public:
  // Connects to `display` (":N").
  explicit WmView(const std::string& display);
  ~WmView();
  WmView(const WmView&) = delete;
  WmView& operator=(const WmView&) = delete;

  // The screen less what panels keep (_NET_WORKAREA).
  QRect work_area();
  // The frame the manager draws around a client window (_NET_FRAME_EXTENTS), none when it set none.
  QMargins frame_extents(xcb_window_t client);
  // The client window's area on the screen, and the manager's frame window around it.
  QRect client_rect(xcb_window_t client);
  QRect frame_rect(xcb_window_t client);
  // The manager's _NET_WM_ALLOWED_ACTIONS and _NET_WM_STATE, by name without their prefixes
  // ("MAXIMIZE_HORZ", "RESIZE"; "MAXIMIZED_VERT", "MODAL").
  std::set<std::string> allowed_actions(xcb_window_t client);
  std::set<std::string> states(xcb_window_t client);
  bool maximized(xcb_window_t client);
  // WM_NORMAL_HINTS: the smallest and largest sizes the client allows (empty when it names none), and the
  // place it asked for (flags USPosition or PPosition).
  struct SizeHints {
    QSize min, max;
    bool position = false;
  };
  SizeHints size_hints(xcb_window_t client);
  // The client windows the manager shows (_NET_CLIENT_LIST) with their titles.
  struct Client {
    xcb_window_t window;
    QString title;
  };
  std::vector<Client> clients();

  // A pager's request to maximize (or restore) a window, as a person's click on a taskbar's entry sends it.
  void request_maximized(xcb_window_t client, bool maximized);
  // Returns once the manager has handled every request sent on this connection before (it answers a frame
  // request of a window of the test's own only after them).
  void wait_for_manager();

  // From now on, the frame requests (_NET_REQUEST_FRAME_EXTENTS) that reach the root window, as a window
  // manager receives them; and the windows they were about since the last call.
  void watch_frame_requests();
  std::vector<xcb_window_t> frame_requests();

  // What a window manager sets on the root window and on its own window, set and taken off as one that
  // died may leave it: a property of 32-bit values, and an unmapped window of the test's own.
  xcb_window_t root() const { return root_; }
  // What the manager said it supports (_NET_SUPPORTED), by name without the prefix ("REQUEST_FRAME_EXTENTS").
  std::set<std::string> supported();
  void set_property(xcb_window_t window, const char* property, xcb_atom_t type, const std::vector<uint32_t>& values);
  void delete_property(xcb_window_t window, const char* property);
  xcb_window_t create_window();
  void destroy_window(xcb_window_t window);

 private:
  xcb_atom_t atom(const char* name);
  // A client message about `window` to the window manager, sent as EWMH asks: to the root window.
  void send_to_root(xcb_window_t window, const char* type, std::initializer_list<uint32_t> data);
  std::vector<uint32_t> cardinals(xcb_window_t window, const char* property, xcb_atom_t type, uint32_t longs);
  std::set<std::string> atom_names(xcb_window_t window, const char* property, const char* prefix);

  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_window_t probe_ = XCB_WINDOW_NONE;
  // Takes the events that came (noting frame requests) and answers whether there were any.
  bool take_events();
  std::vector<xcb_window_t> requests_;
};

}  // namespace pb::screen::testing
