#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/object.h"
#include "runtime/screen/view.h"

class QEventLoop;
class QWidget;

namespace pb {
class Window;
}

namespace pb::screen {

class QtUi;
class WindowView;

// The run time's windows on a real screen. Every open window is a top-level widget and every control a
// widget in it, made by a factory per control kind; after each step of a person or the host the screen
// brings them all up to date from the objects (opening widgets for new windows, dropping those of
// closed ones). What a person does with a widget goes to the run time's person, so a click on screen runs
// what a scripted click runs. A host program shows its windows with:
//
//   QApplication qt(argc, argv);
//   pb::screen::Screen screen;
//   screen.install();                                    // the run time's Ui and step observer
//   pb::open_with_parm<printer::w_print_preview>(pb::Value(dw));  // returns once the person closed it
//
// Needs a QApplication; lives on its thread.
class Screen : public QObject {
 public:
  Screen();
  ~Screen() override;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Makes this screen the run time's (app(), also after reset_application()): its Ui is the Qt one and
  // it is told after every step. Brings the screen up to date at once.
  void install();
  // The one sync point: every window and control as the run time holds them now.
  void sync();
  bool syncing() const { return syncing_; }

  // The widget of a window or control, or null when it has none (not open, or gone).
  QWidget* widget(const PowerObject& object) const;
  // The view factory for a kind of control; the standard views are set when the screen is made.
  void set_view_factory(ObjectType kind, ViewFactory factory);
  View* make_view(WindowObject& control, QWidget* parent);

  QtUi& ui() const { return *ui_; }
  // Shows a response window and waits, handling the person's events, until it is no longer open.
  void run_modal(Window& window);
  // The window on the screen that opened `window`: the innermost response window waiting for a person
  // (its script is the one running), else the active window, else the newest window shown; never the
  // window itself. Null when no other window shows.
  QWidget* opener_of(const Window& window) const;
  // Where the pointer was at the person's last mouse action on the screen (global pixels).
  QPoint pointer() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Modal {
    Ref<Window> window;
    QEventLoop* loop;
  };
  std::map<std::uint64_t, QPointer<WindowView>> windows_;
  std::map<ObjectType, ViewFactory> factories_;
  std::vector<Modal> modal_;
  std::shared_ptr<QtUi> ui_;
  bool syncing_ = false;
  QPoint pointer_;
  bool has_pointer_ = false;
};

}  // namespace pb::screen
