#pragma once
// A view is the widget that stands for one run-time object on the screen. The screen creates one per
// window and control through a factory per control kind, and calls sync() after each step; the view
// reads the object's properties and sends the person's actions to the run time's person (runtime/person.h,
// runtime/dw/person.h), never to a script directly.
#include <QFocusEvent>
#include <QWidget>
#include <functional>
#include <utility>

#include "runtime/controls.h"
#include "runtime/person.h"
#include "runtime/ref.h"
#include "runtime/screen/look.h"

namespace pb::screen {

class Screen;

class View {
 public:
  virtual ~View() = default;
  virtual QWidget* widget() = 0;
  // Brings the widget up to date from the object's properties.
  virtual void sync() = 0;
  // The widget that holds the views of this object's own controls (a tab control's pages, a page's
  // controls); null for a control that holds none.
  virtual QWidget* holder() { return nullptr; }
};

// Makes the view of a control, its widget a child of `parent`.
using ViewFactory = std::function<View*(WindowObject& control, QWidget* parent, Screen& screen)>;

// The factory of a view class V for controls of class C.
template <class V, class C>
ViewFactory view_factory() {
  return [](WindowObject& control, QWidget* parent, Screen& screen) -> View* {
    auto* c = dynamic_cast<C*>(&control);
    return c ? new V(*c, parent, screen) : nullptr;
  };
}

// Whether the screen is bringing itself up to date: widgets ignore what their own updates signal then.
bool screen_syncing(const Screen& screen);
// Whether a modal dialog (a message box, a response window) other than the widget's own window is up: a
// script is waiting for it, and nothing may reach the windows behind it, not even a timer of the screen's.
bool blocked_by_modal(const QWidget& widget);

// Places a control's widget at `area`, shown or hidden, enabled or disabled.
void place(QWidget& widget, const QRect& area, bool visible, bool enabled);

// The common part of a control's view: the widget of kind W for the control of class C, held by a
// reference that knows when the control has gone.
template <class W, class C>
class ControlView : public W, public View {
 public:
  ControlView(C& control, QWidget* parent, Screen& screen) : W(parent), control_(&control), screen_(screen) {}
  QWidget* widget() override { return this; }
  void sync() override {
    if (C* c = control_.get()) {
      place(*this, area(*c), shown(*c), enabled(*c));
      sync_control(*c);
    }
  }

 protected:
  virtual void sync_control(C& control) = 0;
  // Where the widget lies in its parent, and whether it shows.
  virtual QRect area(const C& control) const { return control_rect(control); }
  virtual bool shown(const C& control) const { return control.visible; }
  // Whether the widget is enabled.
  virtual bool enabled(const C& control) const { return control.enabled; }
  // The person moved the focus here (a click, the Tab key, a mnemonic): the run time's focus follows,
  // so the control that had it ends its edit first.
  void focusInEvent(QFocusEvent* event) override {
    W::focusInEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    act([](C& c) { person::focus(c); });
  }
  // A person's action on the control; dropped when the control has gone (its window closed), when the
  // signal came from the screen's own update, or while a modal dialog holds the window.
  template <class F>
  void act(F&& action) {
    if (screen_syncing(screen_) || blocked_by_modal(*this)) return;
    if (C* c = control_.get()) std::forward<F>(action)(*c);
  }
  C* control() const { return control_.get(); }
  Screen& screen() const { return screen_; }

 private:
  Ref<C> control_;
  Screen& screen_;
};

}  // namespace pb::screen
