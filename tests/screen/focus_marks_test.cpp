// The keyboard shows where it is: every control that takes the focus looks different while it has it, from
// the moment its window opens, and the Tab key reaches every field a person types in, also one stored
// without a tab order (the preview's zoom box).
#include <QTabBar>

#include "printsetup/w_printer.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;
using FocusMarks = ScreenTest;

// The controls of a window and of its tab pages, as far as they show now and take the focus.
void focusable(pb::Container& container, std::vector<pb::WindowObject*>& out,
               const std::function<QWidget*(pb::WindowObject&)>& widget_of) {
  for (pb::WindowObject* c : container.children()) {
    QWidget* w = widget_of(*c);
    if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) out.push_back(c);
    if (auto* inner = dynamic_cast<pb::Container*>(c)) focusable(*inner, out, widget_of);
  }
}

TEST_F(FocusMarks, EveryControlThatTakesTheFocusShowsItHasIt) {
  auto widget_of = [this](pb::WindowObject& c) { return widget(c); };
  // Each control of the window in turn: its picture while another control has the focus, then while it has
  // it (put there as a script puts it, not by the keyboard).
  auto check = [&](pb::Window& window) {
    std::vector<pb::WindowObject*> controls;
    focusable(window, controls, widget_of);
    ASSERT_GE(controls.size(), 2u);
    for (pb::WindowObject* c : controls) {
      pb::WindowObject* other = controls.front() == c ? controls.back() : controls.front();
      pb::person::focus(*other);
      settle();
      QWidget& shown = *widget(*c);
      const QImage without = picture(shown);
      pb::person::focus(*c);
      settle();
      ASSERT_EQ(window.focused(), c) << c->name();
      EXPECT_FALSE(same_picture(picture(shown), without, 0)) << c->name() << " shows no focus";
    }
  };
  host_opens_preview(5, [&](w_print_preview& w) {
    SCOPED_TRACE("preview");
    check(w);
    work_dialog<printsetup::w_printer>("w_printer", [&] { click(*w.cb_option); },
                                       [&](printsetup::w_printer& d, QWidget& shown) {
                                         auto* bar = shown.findChild<QTabBar*>();
                                         ASSERT_NE(bar, nullptr);
                                         for (int page = 0; page < bar->count(); ++page) {
                                           SCOPED_TRACE("print setup, page " + std::to_string(page + 1));
                                           QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
                                           settle();
                                           check(d);
                                         }
                                         pb::person::close_box(d);
                                       });
  });
}

TEST_F(FocusMarks, TabReachesTheZoomBoxAfterTheStoredStopsAndShiftTabComesBackToIt) {
  host_opens_preview(60, [&](w_print_preview& w) {
    QWidget& shown = *widget(w);
    ASSERT_EQ(w.focused(), w.cb_rule);
    // Round the window once: the stops in their stored order, the zoom box last, then the first again.
    std::vector<std::string> visited;
    for (int i = 0; i < 30 && (visited.empty() || w.focused() != w.cb_rule); ++i) {
      press(shown, Qt::Key_Tab);
      settle();
      visited.push_back(w.focused() ? w.focused()->name() : "(none)");
    }
    const std::vector<std::string> round = {"cb_print", "cb_option", "cb_modelmanage", "cb_savemodel",
                                            "cb_close", "pb_first",  "pb_prior",       "pb_next",
                                            "pb_last",  "cbx_preview", "sle_scale",    "cb_rule"};
    EXPECT_EQ(visited, round);
    press(shown, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(w.focused(), w.sle_scale);
    // Reached by the keyboard, the zoom box takes what is typed in place of its text.
    type(shown, "50");
    press(shown, Qt::Key_Return);
    settle();
    EXPECT_EQ(w.sle_scale->text, "50");
  });
}

}  // namespace
}  // namespace pb::screen::testing
