#include "runtime/screen/frame_extents.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace pb::screen {
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// None also where the window is gone: the error is taken here, not left to Qt's event reader to report.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                         uint32_t longs) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), &error), &std::free);
  std::free(error);
  return reply;
}

// The window a property names, or none.
xcb_window_t named_window(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
  auto reply = property(c, window, name, XCB_ATOM_WINDOW, 1);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return XCB_WINDOW_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Whether a window manager runs on the screen of `root` now. A manager that crashed or was killed leaves
// what it set on the root behind, so only the window it keeps to show it lives tells: named on the root,
// it names itself, and goes with the manager.
bool manager_alive(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (!check) return false;
  const xcb_window_t own = named_window(c, root, check);
  return own != XCB_WINDOW_NONE && named_window(c, own, check) == own;
}

// Whether the manager that took the screen of `root` answers the request.
bool answers_frame_requests(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  if (!manager_alive(c, root)) return false;
  auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < count; ++i)
    if (atoms[i] == request) return true;
  return false;
}

}  // namespace

std::optional<QMargins> frame_before_showing(QWidget& top) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !top.isWindow()) return std::nullopt;
  const auto window = static_cast<xcb_window_t>(top.winId());
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  if (!geometry) return std::nullopt;
  const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
  if (!request || !extents || !answers_frame_requests(c, geometry->root, request)) return std::nullopt;

  // The answer is the property the manager sets on the window; an older one must not pass for it.
  xcb_delete_property(c, window, extents);
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  // The manager is another program: its answer comes within a few milliseconds, later on a busy machine.
  // Qt's own thread reads the connection's events, so the property is asked for again until it is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (auto pause = std::chrono::microseconds(200);; pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
    auto answer = property(c, window, extents, XCB_ATOM_CARDINAL, 4);
    if (answer && answer->format == 32 && xcb_get_property_value_length(answer.get()) == 16) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
      // left, right, top, bottom
      return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace pb::screen
