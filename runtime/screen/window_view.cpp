#include "runtime/screen/window_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "runtime/application.h"
#include "runtime/person.h"
#include "runtime/screen/frame_extents.h"
#include "runtime/screen/look.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/view.h"

namespace pb::screen {
namespace {

// The states in which the window system, not the window, sizes the work area.
constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;

Qt::WindowFlags window_flags(const Window& w) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (!w.titlebar) return flags | Qt::FramelessWindowHint;
  flags |= Qt::WindowTitleHint;
  if (w.controlmenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (w.windowtype != WindowType::Response) flags |= Qt::WindowMinMaxButtonsHint;
  return flags;
}

// Whether a person types into the control: an edit that takes typing, or a drop-down list one may type in.
bool typed_field(const WindowObject& c) {
  if (auto* edit = dynamic_cast<const SingleLineEdit*>(&c)) return !edit->displayonly;
  if (auto* list = dynamic_cast<const DropDownListBox*>(&c)) return list->allowedit;
  return false;
}

// Which controls take the focus and how: a tab stop, and a field a person types in, by click and Tab; a
// list or a button with no tab order by click alone; texts, pictures and group boxes never.
Qt::FocusPolicy focus_policy(const WindowObject& c) {
  switch (c.type_of()) {
    case ObjectType::StaticText:
    case ObjectType::Picture:
    case ObjectType::GroupBox:
    case ObjectType::VScrollBar:
    case ObjectType::UserObject:
      return Qt::NoFocus;
    default:
      return c.taborder > 0 || typed_field(c) ? Qt::StrongFocus : Qt::ClickFocus;
  }
}

// The run time's stacking: the control created first lies on top, and a control brought to top lies
// above all that are not, the last so brought on top of all.
std::vector<WindowObject*> bottom_to_top(const std::vector<WindowObject*>& children) {
  std::vector<WindowObject*> order;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!(*it)->bringtotop) order.push_back(*it);
  for (WindowObject* c : children)
    if (c->bringtotop) order.push_back(c);
  return order;
}

// Tab stops in the order the Tab key visits them: by tab order, equal orders in creation order; then the
// fields a person types in that have no tab order (the preview's zoom box), in creation order.
std::vector<WindowObject*> tab_stops(const std::vector<WindowObject*>& children) {
  std::vector<WindowObject*> stops;
  for (WindowObject* c : children)
    if (c->taborder > 0 || dynamic_cast<const Container*>(c)) stops.push_back(c);
  std::stable_sort(stops.begin(), stops.end(),
                   [](const WindowObject* a, const WindowObject* b) { return a->taborder < b->taborder; });
  for (WindowObject* c : children)
    if (c->taborder <= 0 && typed_field(*c) && !dynamic_cast<const Container*>(c)) stops.push_back(c);
  return stops;
}

// The control a static text's "&" letter leads to: the first after it among its parent's controls in
// their order (the order the run time's window system walks, not the Tab key's), on from the first past
// the last, that the Tab key stops at and that is enabled and shown now. Null for none.
WindowObject* mnemonic_target(const std::vector<WindowObject*>& children, std::size_t at) {
  for (std::size_t step = 1; step < children.size(); ++step) {
    WindowObject* c = children[(at + step) % children.size()];
    if (c->taborder > 0 && (focus_policy(*c) & Qt::TabFocus) && c->enabled && c->visible) return c;
  }
  return nullptr;
}

}  // namespace

WindowView::WindowView(Window& window, Screen& screen, bool modal)
    : QWidget(nullptr, window_flags(window)), window_(&window), screen_(screen) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (modal) setWindowModality(Qt::ApplicationModal);
}

WindowView::~WindowView() = default;

QWidget* WindowView::control_widget(std::uint64_t id) const {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : it->second.widget.data();
}

void WindowView::sync() {
  Window* w = window_.get();
  if (!w) return;
  const QString title = shown_text(w->title);
  if (windowTitle() != title) setWindowTitle(title);
  apply_background(*this, w->backcolor, QPalette::Window);
  const QSize work(w->workspacewidth(), w->workspaceheight());
  if (work != work_units_) {
    work_units_ = work;
    if (!(windowState() & (kLarge | Qt::WindowMinimized))) set_work_size(work_area(work.width(), work.height()));
  }
  const QPoint place(w->x, w->y);
  if (shown_ && place != place_units_ && !w->center) move(to_pixels_x(w->x), to_pixels_y(w->y));
  place_units_ = place;

  // A window whose redraw is off keeps showing what it showed.
  if (w->redraw()) {
    std::set<std::uint64_t> seen;
    sync_controls(*w, this, seen);
    for (auto it = views_.begin(); it != views_.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      if (QWidget* gone = it->second.widget) {
        gone->hide();
        gone->deleteLater();
      }
      it = views_.erase(it);
    }
    arrange(*w);
    link_labels(*w);
  }

  // A window that is not visible is never shown: no frame of it shows on the screen, not even for a moment.
  if (!shown_) {
    if (w->visible) show_first_time(*w);
  } else {
    if (w->windowstate != state_) {
      state_ = w->windowstate;
      const Qt::WindowState state =
          state_ == 2 ? Qt::WindowMaximized : state_ == 1 ? Qt::WindowMinimized : Qt::WindowNoState;
      if (!keeps_size()) {
        held_size_.reset();
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      } else if ((windowState() & kLarge) && size() != normalGeometry().size()) {
        // Leaving maximized, the widget is as large as the screen until the window manager has restored it.
        // Held at that size it would stay so; held at its own size now, Qt would resize it in place, at the
        // maximized window's corner. So the window manager alone is told the limits before the restore (it
        // then restores a window of fixed size, where and as large as it was), and the widget takes them
        // once it is back to that size.
        held_size_ = normalGeometry().size();
        if (QWindow* handle = windowHandle()) {
          handle->setMinimumSize(*held_size_);
          handle->setMaximumSize(*held_size_);
        }
      } else {
        setFixedSize(held_size_.value_or(size()));
      }
      setWindowState(state);
    }
    setVisible(w->visible);
  }

  if (WindowObject* f = w->focused())
    if (QWidget* target = control_widget(f->object_id()); target && target->isVisible() && !target->hasFocus())
      target->setFocus(Qt::OtherFocusReason);
}

void WindowView::show_first_time(const Window& w) {
  shown_ = true;
  state_ = w.windowstate;
  opened_units_ = QSize(w.width, w.height);
  // The size limits go with the platform's window as it is made, so that the window manager, asked now,
  // answers with the frame of a window that cannot be resized.
  set_work_size(size());
  winId();
  asked_frame_ = frame_before_showing(*this);
  const bool frame_known = asked_frame_ || !windowHandle()->frameMargins().isNull();
  restore_to_opening_ = state_ == 2 && !frame_known;
  // The work area and place go to the window system before the window shows, also when it shows maximized:
  // they are what it comes back to when the person restores it.
  open_at_opening(w);
  if (state_ == 2) showMaximized();
  else if (state_ == 1) showMinimized();
  else show();
  // Once the screen's update has ended: the focus moves as a person's step would move it.
  QMetaObject::invokeMethod(this, [this] {
    learn_frame();
    focus_first_stop();
  }, Qt::QueuedConnection);
}

void WindowView::open_at_opening(const Window& w) {
  const QMargins m = frame();
  set_work_size(QSize(std::clamp(to_pixels_x(opened_units_.width()) - m.left() - m.right(), 1, kMaxWindowPixels),
                      std::clamp(to_pixels_y(opened_units_.height()) - m.top() - m.bottom(), 1, kMaxWindowPixels)));
  // The work area's place follows from the frame's by the frame known now (a widget's move would place the
  // frame by the frame the platform knows, which before the window shows may be none).
  setGeometry(QRect(first_place(w) + QPoint(m.left(), m.top()), size()));
  // A hidden widget hands its geometry to its platform window only as it shows, after a maximized state
  // has been set; the platform keeps the geometry it has then as the one a restore comes back to.
  if (QWindow* handle = windowHandle()) handle->setGeometry(geometry());
}

bool WindowView::keeps_size() const {
  const Window* w = window_.get();
  return w && w->windowtype == WindowType::Response && w->windowstate != 2;
}

void WindowView::set_work_size(QSize s) {
  held_size_.reset();
  if (keeps_size()) setFixedSize(s);
  else resize(s);
}

QMargins WindowView::frame() const {
  QWindow* handle = windowHandle();
  if (handle && handle->isExposed()) return handle->frameMargins();
  if (asked_frame_) return *asked_frame_;
  // Before the window shows a platform whose window manager draws the frame has none to tell.
  const QMargins platform = handle ? handle->frameMargins() : QMargins();
  if (!platform.isNull()) return platform;
  const Window* w = window_.get();
  if (!w) return {};
  const int across = to_pixels_x(w->frame_width()), down = to_pixels_y(w->frame_height());
  return QMargins(across / 2, down - across / 2, across - across / 2, across / 2);
}

void WindowView::learn_frame() {
  Window* w = window_.get();
  if (!w || !w->is_open() || !shown_) return;
  const QMargins m = frame();
  const int across = pixels_to_units_x(m.left() + m.right()), down = pixels_to_units_y(m.top() + m.bottom());
  if (frame_told_ && across == w->frame_width() && down == w->frame_height()) return;
  if (screen_.syncing()) {
    QMetaObject::invokeMethod(this, [this] { learn_frame(); }, Qt::QueuedConnection);
    return;
  }
  // The first frame told replaces the run time's own: the window keeps the size it opened with and its work
  // area is what lies inside the real frame. A window the window system sized itself (maximized), or whose
  // frame changes later (maximized or restored by the window manager), keeps the work area that shows.
  const bool keep_work_area = frame_told_ || (windowState() & kLarge);
  frame_told_ = true;
  if (!keep_work_area) {
    app().step([&] { w->set_frame(across, down); });
    return;
  }
  const QSize units(pixels_to_units_x(width()), pixels_to_units_y(height()));
  work_units_ = units;
  app().step([&] { w->set_frame(across, down, units.width(), units.height()); });
}

QPoint WindowView::first_place(const Window& w) const {
  QWidget* opener = w.windowtype == WindowType::Response ? screen_.opener_of(w) : nullptr;
  QScreen* s = opener ? opener->screen() : QGuiApplication::primaryScreen();
  if (!opener && (!w.center || !s)) return QPoint(to_pixels_x(w.x), to_pixels_y(w.y));
  QRect r(QPoint(0, 0), size().grownBy(frame()));
  r.moveCenter(opener ? opener->frameGeometry().center() : s->availableGeometry().center());
  // A dialog larger than its opener, or an opener near the edge, still opens on the screen, its title bar
  // first.
  if (s) {
    const QRect room = s->availableGeometry();
    r.moveLeft(std::max(room.left(), std::min(r.left(), room.right() + 1 - r.width())));
    r.moveTop(std::max(room.top(), std::min(r.top(), room.bottom() + 1 - r.height())));
  }
  return r.topLeft();
}

void WindowView::focus_first_stop() {
  Window* w = window_.get();
  if (!w || !w->is_open() || w->focused() || blocked_by_modal(*this)) return;
  std::vector<QWidget*> stops;
  chain(*w, stops);
  for (QWidget* stop : stops)
    if (stop->isVisible() && stop->isEnabled())
      if (WindowObject* c = control_of(stop)) {
        person::focus(*c);
        return;
      }
}

WindowObject* WindowView::control_of(const QWidget* widget) const {
  if (!widget) return nullptr;
  for (const auto& [id, entry] : views_) {
    const QWidget* shown = entry.widget.data();
    if (shown && (shown == widget || shown->focusProxy() == widget || shown->isAncestorOf(widget)))
      return entry.control.get();
  }
  return nullptr;
}

PushButton* WindowView::key_button(bool enter) const {
  auto reachable = [this](PushButton* b) {
    QWidget* shown = b ? control_widget(b->object_id()) : nullptr;
    return shown && shown->isVisible() && shown->isEnabled();
  };
  if (enter)
    if (auto* focused = dynamic_cast<PushButton*>(control_of(focusWidget())); reachable(focused))
      return focused;
  for (const auto& [id, entry] : views_)
    if (auto* b = dynamic_cast<PushButton*>(entry.control.get()); b && (enter ? b->default_ : b->cancel) && reachable(b))
      return b;
  return nullptr;
}

void WindowView::keyPressEvent(QKeyEvent* event) {
  Window* w = window_.get();
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool escape = event->key() == Qt::Key_Escape;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (!w || !w->is_open() || (!enter && !escape) || mods != Qt::NoModifier || screen_.syncing() ||
      blocked_by_modal(*this))
    return QWidget::keyPressEvent(event);
  event->accept();
  // Esc without a cancel button does nothing: a window such as the preview is not closed by a stray key.
  if (PushButton* b = key_button(enter)) person::click(*b);
}

void WindowView::sync_controls(const Container& container, QWidget* holder, std::set<std::uint64_t>& seen) {
  for (WindowObject* c : container.children()) {
    const std::uint64_t id = c->object_id();
    seen.insert(id);
    Entry& e = views_[id];
    if (!e.widget) {
      e.control = Ref<WindowObject>(c);
      e.view = screen_.make_view(*c, holder);
      e.widget = e.view->widget();
    }
    // A script may give a control a tab order, or make an edit display-only.
    if (const Qt::FocusPolicy policy = focus_policy(*c); e.widget->focusPolicy() != policy) e.widget->setFocusPolicy(policy);
    e.view->sync();
    if (auto* inner = dynamic_cast<const Container*>(c))
      if (QWidget* h = e.view->holder()) sync_controls(*inner, h, seen);
  }
}

void WindowView::arrange(const Container& top) {
  // Stacking and the Tab key's order change only with the controls, their tab orders, whether they take
  // typing and bringtotop.
  std::vector<std::uint64_t> order;
  std::function<void(const Container&)> note = [&](const Container& c) {
    for (WindowObject* child : c.children()) {
      order.push_back(child->object_id());
      order.push_back(static_cast<std::uint64_t>(child->taborder) * 4 + (typed_field(*child) ? 2 : 0) +
                      (child->bringtotop ? 1 : 0));
      if (auto* inner = dynamic_cast<const Container*>(child)) note(*inner);
    }
  };
  note(top);
  if (order == order_) return;
  order_ = std::move(order);

  std::function<void(const Container&)> stack = [&](const Container& c) {
    for (WindowObject* child : bottom_to_top(c.children())) {
      if (QWidget* widget = control_widget(child->object_id())) widget->raise();
      if (auto* inner = dynamic_cast<const Container*>(child)) stack(*inner);
    }
  };
  stack(top);

  std::vector<QWidget*> stops;
  chain(top, stops);
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void WindowView::chain(const Container& container, std::vector<QWidget*>& stops) const {
  for (WindowObject* c : tab_stops(container.children())) {
    QWidget* widget = control_widget(c->object_id());
    if (!widget) continue;
    if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget->focusProxy() ? widget->focusProxy() : widget);
    if (auto* inner = dynamic_cast<const Container*>(c)) chain(*inner, stops);
  }
}

void WindowView::link_labels(const Container& container) {
  const std::vector<WindowObject*> children = container.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    WindowObject* c = children[i];
    if (auto* inner = dynamic_cast<const Container*>(c)) link_labels(*inner);
    auto* text = dynamic_cast<const StaticText*>(c);
    if (!text || text->text.find('&') == std::string::npos) continue;
    auto* label = qobject_cast<QLabel*>(control_widget(c->object_id()));
    if (!label) continue;
    // With no control to lead to, the label is its own buddy: it underlines its letter, which leads nowhere.
    QWidget* buddy = label;
    if (WindowObject* target = mnemonic_target(children, i))
      if (QWidget* widget = control_widget(target->object_id())) buddy = widget;
    if (label->buddy() != buddy) label->setBuddy(buddy);
  }
}

bool WindowView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The control with the focus shows it from the start, not only once the keyboard has moved the focus:
  // the style draws focus marks only in a window marked so, a mark Qt takes off as the window shows.
  if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
    setAttribute(Qt::WA_KeyboardFocusChange);
  return handled;
}

void WindowView::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (screen_.syncing()) return;
  if (Window* w = window_.get(); w && w->is_open()) person::close_box(*w);
}

void WindowView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A window manager tells the frame it draws once it has framed the window.
  if (shown_) learn_frame();
}

void WindowView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  Window* w = window_.get();
  if (event->type() != QEvent::WindowStateChange || !w) return;
  const bool large = windowState() & kLarge;
  if (restore_to_opening_ && !large && !(windowState() & Qt::WindowMinimized) &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kLarge)) {
    restore_to_opening_ = false;
    QMetaObject::invokeMethod(this, [this] {
      if (Window* opened = window_.get(); opened && !(windowState() & kLarge)) open_at_opening(*opened);
    }, Qt::QueuedConnection);
  }
  // A window manager that maximizes a window of fixed size all the same (a double click on its title bar)
  // sees it go back.
  if (!keeps_size() || !large) return;
  QMetaObject::invokeMethod(this, [this] { setWindowState(windowState() & ~kLarge); }, Qt::QueuedConnection);
}

void WindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (held_size_ && size() == *held_size_) setFixedSize(*std::exchange(held_size_, std::nullopt));
  // A size the screen's own update brought (showing maximized) is told once the update has ended.
  if (screen_.syncing()) QMetaObject::invokeMethod(this, [this] { report_size(); }, Qt::QueuedConnection);
  else report_size();
  // A window manager that maximizes or restores a window may draw another frame around it.
  if (shown_ && !screen_.syncing()) learn_frame();
}

void WindowView::report_size() {
  Window* w = window_.get();
  if (!w || !shown_ || !w->is_open()) return;
  const QSize units(pixels_to_units_x(width()), pixels_to_units_y(height()));
  if (units == work_units_) return;
  work_units_ = units;
  person::resize(*w, units.width(), units.height());
}

}  // namespace pb::screen
