// The windows under a real window manager (openbox on an X display of the test program's own), checked
// against what the manager decided and reports through the X server: the frame it drew and where, the
// actions it offers, the size limits it was given, its state. A person's maximize and restore come as a
// pager sends them.
#include <gmock/gmock.h>

#include <QDialog>
#include <QTimer>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "host/w_main.h"
#include "printsetup/w_printer.h"
#include "runtime/dw/quote.h"
#include "tests/screen/screen_support.h"
#include "tests/screen/wm_support.h"
#include "tests/screen/wm_view.h"
#include "tests/screen/x_session.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;

// A response window with nothing in it.
class w_note : public pb::Window {
 public:
  w_note() : pb::Window("w_note") {
    title = "提示";
    windowtype = pb::WindowType::Response;
    controlmenu = true;
    width = 1200;
    height = 600;
  }
};

// GoogleTest shows rectangles and sizes as their numbers.
std::string text(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
         std::to_string(r.y());
}

class WindowManager : public ScreenTest {
 protected:
  static xcb_window_t id(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

  // Waits until the manager has framed `w` and Qt has heard all it said.
  void framed(const QWidget& w) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wm.allowed_actions(id(w)).empty(); }, 5000)) << "never managed";
    settled();
  }
  // Waits until the manager has handled every request sent before, and Qt what came of them.
  void settled() {
    wm.wait_for_manager();
    settle();
  }

  // Where the manager drew a frame of `w`, as a person sees it.
  ::testing::AssertionResult frame_on_screen(const QWidget& w) {
    const QRect frame = wm.frame_rect(id(w));
    if (wm.work_area().contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << text(frame) << " not within " << text(wm.work_area());
  }
  // Whether every control of `window` that shows lies whole inside its work area.
  ::testing::AssertionResult controls_whole(pb::Window& window, const QWidget& shown) {
    for (pb::WindowObject* c : window.control) {
      const QWidget* control = widget(*c);
      if (!control || !control->isVisible() || shown.rect().contains(control->geometry())) continue;
      return ::testing::AssertionFailure() << c->name() << " at " << text(control->geometry()) << " in "
                                           << text(shown.rect());
    }
    return ::testing::AssertionSuccess();
  }

  // Opens w_note as the host opens a response window, its script waiting until the window has closed. Once
  // the window shows, `person` looks at it; then its close box closes it.
  void host_opens_note(const std::function<void(QWidget&)>& person) {
    bool seen = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
      auto d = pb::app().global_window("w_note");
      QWidget* shown = d.valid() ? widget(*d) : nullptr;
      if (!shown || !shown->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      seen = true;
      person(*shown);
      if (d.valid() && d->is_open()) pb::person::close_box(*d);
    });
    timer->start();
    pb::app().step([] { pb::open<w_note>(); });
    EXPECT_TRUE(seen) << "w_note never showed";
    EXPECT_FALSE(pb::app().global_window("w_note").valid());
  }

  WmView wm{test_display()};
};

using Actions = std::set<std::string>;
const Actions kMaximizeAndResize = {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"};

bool offers_any(const Actions& allowed, const Actions& some) {
  return std::any_of(some.begin(), some.end(), [&](const std::string& a) { return allowed.count(a) != 0; });
}
bool offers_all(const Actions& allowed, const Actions& some) {
  return std::all_of(some.begin(), some.end(), [&](const std::string& a) { return allowed.count(a) != 0; });
}

// Every dialog the preview brings up, its own response windows and Qt's, as a person or a script opens it
// over the preview: a dialog keeps the size it opened with (a response window its stored size, frame
// included), offers neither maximizing nor resizing, and a person's maximize all the same changes nothing.
// The save-file dialog stays resizable, as a desktop's file dialogs are. A response window its script
// maximizes and then sets back to normal comes back where and as large as it was, of fixed size again.
TEST_F(WindowManager, DialogsKeepTheirSizeAndOfferNoMaximizeWhereTheyAreOfFixedSize) {
  struct Case {
    const char* name;
    // The run-time window it is, or null for one of Qt's.
    const char* window_class;
    std::function<void(w_print_preview&)> open;
    bool fixed;
    // What the window's script does to it once it shows (a response window's windowstate), or none.
    std::vector<int> states = {};
  };
  const Case cases[] = {
      {"print setup", "w_printer", [this](w_print_preview& w) { click(*w.cb_option); }, true},
      {"print setup its script maximizes, then sets back to normal", "w_printer",
       [this](w_print_preview& w) { click(*w.cb_option); }, true, {2, 0}},
      {"print setup its script maximizes, then minimizes and restores", "w_printer",
       [this](w_print_preview& w) { click(*w.cb_option); }, true, {2, 1, 0}},
      {"column font", "w_set_print_font",
       [this](w_print_preview& w) { column_menu(w, "salary", QString("字体设置(&Z)")); }, true},
      {"message box", nullptr,
       [](w_print_preview&) {
         pb::app().step([] { pb::messagebox("提示信息", "数据导出成功！", pb::Icon::Information, pb::Buttons::Ok, 1); });
       },
       true},
      {"question with three buttons", nullptr,
       [](w_print_preview&) {
         pb::app().step([] {
           pb::messagebox("保存模板", "模板“月报 A4”已经存在，是否覆盖？选择“否”另存为新模板。", pb::Icon::Question,
                          pb::Buttons::YesNoCancel, 2);
         });
       },
       true},
      {"colour", nullptr,
       [](w_print_preview&) {
         long color = pb::rgb(255, 0, 0);
         std::vector<long> custom(16, pb::rgb(255, 255, 255));
         pb::app().step([&] { pb::choosecolor(color, custom); });
       },
       true},
      {"save file", nullptr,
       [](w_print_preview&) {
         std::string path, file;
         pb::app().step([&] { pb::getfilesavename("另存为", path, file, "xls", "EXCEL表格文件(*.XLS),*.xls"); });
       },
       false},
      // Three hundred sheets on a clock that moves a tenth of a second at each: the window shows at the
      // eleventh; closing it cancels the print.
      {"print progress", nullptr,
       [this](w_print_preview& w) {
         auto now = std::make_shared<std::chrono::steady_clock::time_point>();
         screen->ui()
             .set_clock([now] { return *now += std::chrono::milliseconds(100); })
             .set_progress_interval(std::chrono::milliseconds(0));
         const auto file = std::filesystem::temp_directory_path() / ("wm_progress_" + std::to_string(::getpid()) + ".pdf");
         w.dw_print->modify("datawindow.print.filename=" + pb::quote(file.string()) + " datawindow.print.copies=300");
         click(*w.cb_print);
         EXPECT_EQ(w.dw_temp->last_error(), "The print was cancelled");
         EXPECT_FALSE(std::filesystem::exists(file));
       },
       true},
  };
  host_opens_preview(60, [&](w_print_preview& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      bool seen = false;
      when_modal([&](QWidget& shown) {
        seen = true;
        framed(shown);
        const xcb_window_t x = id(shown);
        pb::Window* d = c.window_class ? pb::app().global_window(c.window_class).get() : nullptr;
        // The window's script changes its state, as the manager shows it: maximized, minimized (hidden) or
        // neither. A failure ends the row with the window still closed below, so the preview's loop goes on.
        const QRect before = wm.frame_rect(x);
        bool scripted = true;
        for (int state : c.states) {
          pb::app().step([&] { d->windowstate = state; });
          scripted = QTest::qWaitFor([&] {
            return wm.maximized(x) == (state == 2) && (wm.states(x).count("HIDDEN") != 0) == (state == 1);
          }, 5000);
          EXPECT_TRUE(scripted) << "windowstate " << state << " never showed";
          if (!scripted) break;
          settled();
        }
        // Back where and as large as it was (not as large as the screen, nor at its corner).
        if (!c.states.empty() && scripted) {
          EXPECT_EQ(text(wm.frame_rect(x)), text(before));
        }
        const Actions allowed = wm.allowed_actions(x);
        EXPECT_TRUE(allowed.count("MOVE") && allowed.count("CLOSE"));
        EXPECT_TRUE(frame_on_screen(shown));
        if (c.window_class) {
          ASSERT_NE(d, nullptr);
          ASSERT_EQ(widget(*d), &shown);
          // The stored size is the frame's; the work area is what lies inside the frame openbox draws.
          EXPECT_EQ(wm.frame_rect(x).size(), QSize(to_pixels_x(d->width), to_pixels_y(d->height)));
          EXPECT_EQ(wm.client_rect(x).size(), QSize(to_pixels_x(d->width), to_pixels_y(d->height)).shrunkBy(wm.frame_extents(x)));
          EXPECT_EQ(work_area(d->workspacewidth(), d->workspaceheight()), wm.client_rect(x).size());
          EXPECT_TRUE(controls_whole(*d, shown));
        }
        if (!c.fixed) {
          EXPECT_TRUE(offers_all(allowed, kMaximizeAndResize));
        } else {
          EXPECT_FALSE(offers_any(allowed, kMaximizeAndResize));
          const WmView::SizeHints hints = wm.size_hints(x);
          EXPECT_EQ(hints.min, shown.size());
          EXPECT_EQ(hints.max, shown.size());
          // A person's maximize (twice, as a second click would ask again) leaves it as it was.
          const QRect client = wm.client_rect(x);
          for (int click = 0; click < 2; ++click) {
            wm.request_maximized(x, true);
            settled();
            EXPECT_FALSE(wm.maximized(x));
            EXPECT_EQ(text(wm.client_rect(x)), text(client));
            EXPECT_EQ(shown.size(), client.size());
          }
        }
        if (d) pb::person::close_box(*d);
        else dynamic_cast<QDialog&>(shown).reject();
      });
      c.open(w);
      EXPECT_TRUE(seen);
    }
  });
}

// The preview opens maximized, stays maximizable and resizable, and every time the person restores it, it
// comes back where and as large as it would have opened: its stored size as its frame's, centred on the
// screen, with every control whole in its work area and the run time's work area what shows.
TEST_F(WindowManager, ThePreviewComesBackWhereAndAsLargeAsItWouldHaveOpenedEveryTimeItIsRestored) {
  host_opens_preview(60, [&](w_print_preview& w) {
    QWidget& shown = *widget(w);
    framed(shown);
    const xcb_window_t x = id(shown);
    EXPECT_TRUE(wm.maximized(x));
    EXPECT_TRUE(offers_all(wm.allowed_actions(x), kMaximizeAndResize));
    const QRect room = wm.work_area();
    QRect opened(QPoint(), QSize(to_pixels_x(3666), to_pixels_y(3164)));
    opened.moveCenter(room.center());
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      wm.request_maximized(x, false);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isMaximized(); }, 5000));
      settled();
      EXPECT_FALSE(wm.maximized(x));
      EXPECT_EQ(text(wm.frame_rect(x)), text(opened));
      EXPECT_EQ(text(shown.frameGeometry()), text(opened));
      EXPECT_EQ(text(shown.geometry()), text(wm.client_rect(x)));
      EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(3666, 3164));
      EXPECT_EQ(work_area(w.workspacewidth(), w.workspaceheight()), shown.size());
      EXPECT_TRUE(controls_whole(w, shown));

      wm.request_maximized(x, true);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isMaximized(); }, 5000));
      settled();
      EXPECT_EQ(text(wm.frame_rect(x)), text(room));
      EXPECT_EQ(work_area(w.workspacewidth(), w.workspaceheight()), shown.size());
      EXPECT_TRUE(controls_whole(w, shown));
    }
  });
}

// The sample host opens its frame with a sheet holding the report, then the preview on it: only the
// windows the library opens show (the host's frame and sheet are stand-ins of the host's own).
TEST_F(WindowManager, NothingShowsButTheWindowsTheLibraryOpens) {
  pb::Window* sheet = host::open_frame("w_staff", "员工")->getactivesheet();
  ASSERT_NE(sheet, nullptr);
  auto titles = [&] {
    settled();
    std::vector<std::string> shown;
    for (const WmView::Client& c : wm.clients()) shown.push_back(c.title.toStdString());
    return shown;
  };
  using ::testing::UnorderedElementsAre;
  EXPECT_THAT(titles(), ::testing::IsEmpty());
  host_opens_preview(5, [&](w_print_preview& w) {
    framed(*widget(w));
    EXPECT_THAT(titles(), UnorderedElementsAre("打印窗口"));
    work_dialog<printsetup::w_printer>("w_printer", [&] { click(*w.cb_option); },
                                       [&](printsetup::w_printer& d, QWidget& shown) {
                                         framed(shown);
                                         EXPECT_THAT(titles(), UnorderedElementsAre("打印窗口", "打印设置窗口"));
                                         pb::person::close_box(d);
                                       });
  });
  EXPECT_THAT(titles(), ::testing::IsEmpty());
}

// A window manager that died (crashed, killed) leaves on the root window what it supports, the frame request
// among it, and names its own window there, which went with it (or is since some other client's). Nobody
// answers a frame request then: a window shown asks none, so it never waits for an answer that cannot come.
// A live manager again is asked and frames the window.
TEST_F(WindowManager, AWindowAsksForItsFrameOnlyWhileAWindowManagerRuns) {
  XSession& x = test_session();
  // The tests after this one run under the manager, also when this one fails.
  struct Restart {
    XSession& x;
    ~Restart() {
      try {
        x.start_manager();
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  } restart{x};
  const xcb_window_t root = wm.root();
  x.kill_manager();
  ASSERT_TRUE(wm.supported().count("REQUEST_FRAME_EXTENTS")) << "the killed manager left no _NET_SUPPORTED";

  xcb_window_t other = XCB_WINDOW_NONE;
  struct Case {
    const char* name;
    // What is on the root window besides what the manager left.
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"the manager's own window, gone with it", [] {}},
      {"a window that names none",
       [&] {
         other = wm.create_window();
         wm.set_property(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {other});
       }},
      {"a window that names another",
       [&] {
         const xcb_window_t named = wm.create_window();
         wm.set_property(named, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {other});
         wm.set_property(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {named});
       }},
      {"none", [&] { wm.delete_property(root, "_NET_SUPPORTING_WM_CHECK"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("the root names ") + c.name);
    c.leave();
    wm.watch_frame_requests();
    host_opens_note([&](QWidget& shown) {
      EXPECT_THAT(wm.frame_requests(), ::testing::Not(::testing::Contains(id(shown))));
      EXPECT_TRUE(wm.frame_rect(id(shown)).intersects(QRect(QPoint(), QSize(1600, 1000))));
    });
  }

  x.start_manager();
  wm.watch_frame_requests();
  host_opens_note([&](QWidget& shown) {
    framed(shown);
    EXPECT_THAT(wm.frame_requests(), ::testing::Contains(id(shown)));
    EXPECT_FALSE(wm.frame_extents(id(shown)).isNull());
  });
}

}  // namespace
}  // namespace pb::screen::testing
