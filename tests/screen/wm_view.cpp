/*
 * Reads window properties and geometry from the X server over one xcb connection, and sends the
 * manager client messages through the root window. The property readers go through cardinals(),
 * with atom_names() on top for lists of atoms, while titles and geometry are asked for directly. A
 * failed reply or a missing property gives an empty or default result; exceptions come only from
 * connecting and from wait_for_manager(). Requests that change something are flushed but not
 * waited on, so a test calls wait_for_manager() before it reads the effect. Events pass through
 * take_events(), which keeps the frame requests for frame_requests().
 */
#include "tests/screen/wm_view.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pb::screen::testing {
namespace {

// xcb hands out replies from malloc, so they are released with free, not delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace

WmView::WmView(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
  // xcb_connect returns an object even when it fails, and that object must be disconnected too.
  // The destructor does not run when the constructor throws, so it is done here.
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    throw std::runtime_error("cannot reach the X server on " + display);
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

// The server destroys the windows made on this connection as it closes, the probe among them.
WmView::~WmView() { xcb_disconnect(c_); }

// A round trip on each call. The 0 asks the server to create the atom if nobody has used the name
// yet.
xcb_atom_t WmView::atom(const char* name) {
  auto reply = owned(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                           nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// `longs` limits the read in units of 32 bits, while the value's length comes back in bytes: 4
// longs are 16 bytes, and 16 / 4 gives 4 values. A property that is not set has format 0 and so
// gives an empty list.
std::vector<uint32_t> WmView::cardinals(xcb_window_t window, const char* property, xcb_atom_t type, uint32_t longs) {
  auto reply = owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(property), type, 0, longs), nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(v, v + xcb_get_property_value_length(reply.get()) / 4);
}

std::set<std::string> WmView::atom_names(xcb_window_t window, const char* property, const char* prefix) {
  std::set<std::string> names;
  for (uint32_t a : cardinals(window, property, XCB_ATOM_ATOM, 1024)) {
    auto reply = owned(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
    if (!reply) continue;
    // The name in the reply has no terminating zero, so its length must be passed along.
    std::string name(xcb_get_atom_name_name(reply.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    // Only a leading prefix is cut: "_NET_WM_STATE_MODAL" becomes "MODAL", and a name without the
    // prefix stays whole.
    if (name.rfind(prefix, 0) == 0) name.erase(0, std::strlen(prefix));
    names.insert(name);
  }
  return names;
}

QRect WmView::work_area() {
  // The property holds four numbers for each desktop; reading 4 takes the first desktop's.
  const std::vector<uint32_t> v = cardinals(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL, 4);
  if (v.size() < 4) return {};
  return QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
}

QMargins WmView::frame_extents(xcb_window_t client) {
  const std::vector<uint32_t> v = cardinals(client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
  if (v.size() != 4) return {};
  // The property's order is left, right, top, bottom, but QMargins takes left, top, right, bottom:
  // 1, 2, 20, 5 becomes QMargins(1, 20, 2, 5).
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

QRect WmView::client_rect(xcb_window_t client) {
  auto geometry = owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, client), nullptr));
  // Inside a frame the window's own x and y are relative to its parent, so its corner is
  // translated to root coordinates.
  auto at = owned(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, client, root_, 0, 0), nullptr));
  if (!geometry || !at) return {};
  return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
}

QRect WmView::frame_rect(xcb_window_t client) {
  // The manager's frame is the client's ancestor that is a child of the root.
  xcb_window_t w = client;
  for (;;) {
    auto tree = owned(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    if (!tree) return {};
    // A client that was not reparented is already a child of the root, and its own rectangle is
    // then returned.
    if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) break;
    w = tree->parent;
  }
  auto geometry = owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
  if (!geometry) return {};
  const int border = geometry->border_width;
  // X gives the size without the border, but x and y at the border's outer corner: width 100 with
  // border 1 covers 102.
  return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

std::set<std::string> WmView::allowed_actions(xcb_window_t client) {
  return atom_names(client, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_");
}

std::set<std::string> WmView::states(xcb_window_t client) { return atom_names(client, "_NET_WM_STATE", "_NET_WM_STATE_"); }

bool WmView::maximized(xcb_window_t client) {
  const std::set<std::string> s = states(client);
  return s.count("MAXIMIZED_HORZ") && s.count("MAXIMIZED_VERT");
}

WmView::SizeHints WmView::size_hints(xcb_window_t client) {
  // flags, x, y, width, height, min width, min height, max width, max height, ...
  const std::vector<uint32_t> v = cardinals(client, "WM_NORMAL_HINTS", XCB_ATOM_ANY, 18);
  SizeHints hints;
  // The maximum size ends at index 8, so fewer than nine values cannot be read. Without its flag,
  // a size stays an invalid QSize whatever the property holds.
  if (v.size() < 9) return hints;
  constexpr uint32_t kUSPosition = 1, kPPosition = 4, kMinSize = 16, kMaxSize = 32;
  hints.position = v[0] & (kUSPosition | kPPosition);
  if (v[0] & kMinSize) hints.min = QSize(static_cast<int>(v[5]), static_cast<int>(v[6]));
  if (v[0] & kMaxSize) hints.max = QSize(static_cast<int>(v[7]), static_cast<int>(v[8]));
  return hints;
}

std::vector<WmView::Client> WmView::clients() {
  std::vector<Client> shown;
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  const xcb_atom_t name = atom("_NET_WM_NAME");
  for (uint32_t w : cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 1024)) {
    auto title = owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, utf8, 0, 1024), nullptr));
    QString text;
    // A window without a UTF-8 title is still listed, with an empty one.
    if (title && title->format == 8)
      text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title.get())),
                               xcb_get_property_value_length(title.get()));
    shown.push_back({w, text});
  }
  return shown;
}

// `data` may hold at most five values, the room in data32; those not given stay zero.
void WmView::send_to_root(xcb_window_t window, const char* type, std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom(type);
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c_);
}

void WmView::request_maximized(xcb_window_t client, bool maximized) {
  // Add or remove both states, as a pager does for a person (source 2).
  send_to_root(client, "_NET_WM_STATE",
               {maximized ? 1u : 0u, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2u});
}

// If watch_frame_requests() was called, the probe's own request is noted as well and shows up in
// frame_requests().
void WmView::wait_for_manager() {
  const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
  if (probe_ == XCB_WINDOW_NONE) {
    // A window never mapped, whose frame is asked for: the manager answers in the order of the requests.
    probe_ = xcb_generate_id(c_);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  }
  // The answer to an earlier call would otherwise end the wait at once.
  xcb_delete_property(c_, probe_, extents);
  send_to_root(probe_, "_NET_REQUEST_FRAME_EXTENTS", {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (cardinals(probe_, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4).size() != 4) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the window manager does not answer");
    // Events read along with the replies wait in the connection's queue, where the descriptor does not
    // show them: the queue is emptied before the descriptor is waited on.
    if (take_events()) continue;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
}

bool WmView::take_events() {
  const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
  bool any = false;
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    // The server sets the top bit on events made by xcb_send_event; the mask removes it, so 161 is
    // seen as 33, a client message.
    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (message->type == request) requests_.push_back(message->window);
    }
    std::free(e);
    any = true;
  }
  return any;
}

void WmView::watch_frame_requests() {
  // A client message sent to the root reaches every client that selects one of the masks it was sent with.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
  // The answer itself is not needed: once it arrives, the server has handled the new mask, and
  // later messages are delivered here.
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  requests_.clear();
}

std::vector<xcb_window_t> WmView::frame_requests() {
  // A round trip: whatever was sent before has reached this connection.
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  take_events();
  // Hands the list over and leaves it empty, so a window is reported again only if it is asked
  // about again.
  return std::exchange(requests_, {});
}

std::set<std::string> WmView::supported() { return atom_names(root_, "_NET_SUPPORTED", "_NET_"); }

// Replaces the whole value; an empty `values` leaves the property set but with no content.
void WmView::set_property(xcb_window_t window, const char* property, xcb_atom_t type,
                          const std::vector<uint32_t>& values) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32, static_cast<uint32_t>(values.size()),
                      values.data());
  xcb_flush(c_);
}

void WmView::delete_property(xcb_window_t window, const char* property) {
  xcb_delete_property(c_, window, atom(property));
  xcb_flush(c_);
}

xcb_window_t WmView::create_window() {
  const xcb_window_t w = xcb_generate_id(c_);
  // An input-only window must have depth 0 and no border. It is never mapped, so it only serves to
  // carry properties and an id.
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_flush(c_);
  return w;
}

void WmView::destroy_window(xcb_window_t window) {
  xcb_destroy_window(c_, window);
  xcb_flush(c_);
}

}  // namespace pb::screen::testing
