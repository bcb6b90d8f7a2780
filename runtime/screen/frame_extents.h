#pragma once
#include <QMargins>
#include <optional>

class QWidget;

namespace pb::screen {

// The frame the window manager will draw around a top-level widget that has not shown yet, as the manager
// answers when asked (on X11, _NET_REQUEST_FRAME_EXTENTS). The frame follows the window's decorations and
// whether it can be resized (a window of fixed size has no resize handle), so ask once the widget's flags
// and size limits are set. None where the platform or its window manager cannot tell before the window
// shows, and at once where no window manager runs (one that died leaves on the root window that it answers).
std::optional<QMargins> frame_before_showing(QWidget& top);

}  // namespace pb::screen
