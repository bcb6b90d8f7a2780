/*
 * Keeps one Qt view for each window the application has open. install hands the application an
 * observer that calls sync, and sync creates missing views, updates the present ones, drops those
 * of closed windows and ends the loops that run_modal waits in. Views are found by object id, and
 * those of controls are made by factories registered by type in the constructor. An event filter
 * on the application notes where the mouse last was.
 */
#include "runtime/screen/screen.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>
#include <set>

#include "runtime/application.h"
#include "runtime/screen/datawindow_view.h"
#include "runtime/screen/qt_ui.h"
#include "runtime/screen/window_view.h"

namespace pb::screen {

void add_button_views(Screen& screen);
void add_label_views(Screen& screen);
void add_input_views(Screen& screen);
void add_tab_views(Screen& screen);

bool screen_syncing(const Screen& screen) { return screen.syncing(); }

bool blocked_by_modal(const QWidget& widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  // A widget inside the modal window itself is not blocked, and without a modal window nothing is.
  return modal && modal != widget.window();
}

// Each property is set only when it differs, so that a sync which changes nothing causes no
// needless layout, repaint or events.
void place(QWidget& widget, const QRect& area, bool visible, bool enabled) {
  if (widget.geometry() != area) widget.setGeometry(area);
  if (widget.isEnabled() != enabled) widget.setEnabled(enabled);
  // isHidden tells the widget's own state. isVisible would also be false while a parent is hidden,
  // and the call would then be repeated at every sync.
  if (widget.isHidden() == visible) widget.setVisible(visible);
}

namespace {

// A control of a kind the screen has no view for still takes its place.
class PlainView : public QWidget, public View {
 public:
  PlainView(WindowObject& control, QWidget* parent) : QWidget(parent), control_(&control) {}
  QWidget* widget() override { return this; }
  void sync() override {
    // Once the control is gone the widget is left as it stands.
    if (WindowObject* c = control_.get()) place(*this, control_rect(*c), c->visible, c->enabled);
  }

 private:
  Ref<WindowObject> control_;
};

}  // namespace

Screen::Screen() : ui_(std::make_shared<QtUi>(*this)) {
  add_button_views(*this);
  add_label_views(*this);
  add_input_views(*this);
  add_tab_views(*this);
  set_view_factory(ObjectType::DataWindow, view_factory<DataWindowView, DataWindow>());
  // Menus, tips, message boxes and Qt's dialogs in the window face, whatever the desktop's default face
  // (this also drops the desktop theme's fonts for menus and tips).
  QApplication::setFont(window_font());
  qApp->installEventFilter(this);
}

Screen::~Screen() {
  for (Modal& m : modal_) m.loop->quit();
  // A view Qt has already deleted reads as null here, and deleting null does nothing.
  for (auto& [id, view] : windows_) delete view.data();
}

void Screen::install() {
  Application& a = app();
  a.set_ui(ui_);
  // The application may keep the observer longer than the screen lives; the QPointer then turns it
  // into a call that does nothing.
  a.set_step_observer([screen = QPointer<Screen>(this)] {
    if (screen) screen->sync();
  });
  sync();
}

void Screen::set_view_factory(ObjectType kind, ViewFactory factory) { factories_[kind] = std::move(factory); }

View* Screen::make_view(WindowObject& control, QWidget* parent) {
  auto it = factories_.find(control.type_of());
  View* view = it == factories_.end() ? nullptr : it->second(control, parent, *this);
  // The plain view stands in both for a kind without a factory and for a factory that returned
  // null, so callers always get a view.
  return view ? view : new PlainView(control, parent);
}

void Screen::sync() {
  // Updating a view can lead back here. The nested call is dropped, as it would change the map of
  // windows while the loops below walk it.
  if (syncing_) return;
  syncing_ = true;
  std::set<std::uint64_t> open;
  for (Window* w : app().open_windows()) {
    open.insert(w->object_id());
    // The slot is empty for a new window and also when Qt has deleted the view, so both cases
    // build one.
    QPointer<WindowView>& view = windows_[w->object_id()];
    if (!view) view = new WindowView(*w, *this, w->windowtype == WindowType::Response && !ui_->keeps_open(*w));
    view->sync();
  }
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (open.count(it->first)) {
      ++it;
      continue;
    }
    if (WindowView* gone = it->second) {
      // The view vanishes at once but is deleted only from the event loop, since one of its own
      // handlers may be what led here.
      gone->hide();
      gone->deleteLater();
    }
    it = windows_.erase(it);
  }
  // A loop is told to end even when it is not the innermost; it then returns as soon as those
  // nested inside it have.
  for (Modal& m : modal_)
    if (!m.window.valid() || !m.window->is_open()) m.loop->quit();
  syncing_ = false;
}

QWidget* Screen::widget(const PowerObject& object) const {
  // A window is found directly by its id; for a control each window's view is asked in turn.
  if (auto it = windows_.find(object.object_id()); it != windows_.end()) return it->second.data();
  for (auto& [id, view] : windows_)
    if (view)
      if (QWidget* w = view->control_widget(object.object_id())) return w;
  return nullptr;
}

void Screen::run_modal(Window& window) {
  Ref<Window> ref(&window);
  // The view has to exist before the wait begins, or there would be nothing to work in.
  sync();
  // The sync may have closed or destroyed the window, and waiting for it then would be pointless.
  if (!ref.valid() || !ref->is_open()) return;
  QEventLoop loop;
  modal_.push_back({ref, &loop});
  loop.exec(QEventLoop::DialogExec);
  // The entry points to a loop on this stack frame, so it must go before the return. It is looked
  // up by address rather than taken from the end.
  for (auto it = modal_.begin(); it != modal_.end(); ++it)
    if (it->loop == &loop) {
      modal_.erase(it);
      break;
    }
}

QWidget* Screen::opener_of(const Window& window) const {
  // Gives the view of a window only if it is visible and is not the very window whose opener is
  // sought.
  auto shown = [&](const PowerObject* w) -> QWidget* {
    if (!w || w->object_id() == window.object_id()) return nullptr;
    auto it = windows_.find(w->object_id());
    QWidget* view = it == windows_.end() ? nullptr : it->second.data();
    return view && view->isVisible() ? view : nullptr;
  };
  // Walking backwards tries the innermost modal window first. After those come the active window
  // and then the newest visible one.
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
    if (QWidget* view = shown(it->window.get())) return view;
  if (auto* active = dynamic_cast<WindowView*>(QApplication::activeWindow()))
    if (QWidget* view = shown(active->window())) return view;
  // Object ids grow with each object made: the last window opened has the largest.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (WindowView* view = it->second; view && view->window())
      if (QWidget* open = shown(view->window())) return open;
  return nullptr;
}

// Qt's cursor position serves only until the first mouse event has been seen.
QPoint Screen::pointer() const { return has_pointer_ ? pointer_ : QCursor::pos(); }

bool Screen::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      pointer_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      has_pointer_ = true;
      break;
    default:
      break;
  }
  // The filter only watches: the event goes on to its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace pb::screen
