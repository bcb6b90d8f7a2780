/*
 * Exercises windows through a scripted person: a test queues what the person will do in a response
 * window, then opens that window, and the queued handler runs while the opening call is still
 * waiting. Parameters and answers both travel in the application's one shared message, so each
 * script reads it right after the call that filled it. The order of events is checked through a
 * log that the windows' scripts and destroy() overrides write to. Later tests follow the
 * arithmetic between window size, frame and work area, pixel conversion, and dialogs nobody
 * scripted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"
#include "runtime/window.h"

namespace pb {
namespace {

// Points at the running fixture's log, and is null outside a Windows test. The scripts and
// destroy() overrides write through it without a check, so a window that logs may only live
// between SetUp and TearDown.
std::vector<std::string>* journal = nullptr;

struct LoggedButton : CommandButton {
  explicit LoggedButton(std::string n) : CommandButton(std::move(n)) {}
  void destroy() override { journal->push_back("destroy " + name()); }
};

// A response dialog answering "ok" or "cancel" from its buttons.
class w_dialog : public Window {
 public:
  w_dialog() : Window("w_dialog") { windowtype = WindowType::Response; }
  void create() override {
    cb_ok = create_control<LoggedButton>("cb_ok");
    cb_exit = create_control<LoggedButton>("cb_exit");
    control = {cb_ok, cb_exit};
    cb_ok->on_event("clicked", [this] { closewithreturn(*this, Value("ok")); });
    cb_exit->on_event("clicked", [this] { closewithreturn(*this, Value("cancel")); });
    // The parameter is taken during open, because the message that carries it is shared and is
    // written again when a dialog closes with an answer.
    on_event("open", [this] { received = app().message().powerobjectparm; });
  }
  void destroy() override {
    // Logged before the buttons go, so the window's entry comes ahead of theirs; the order of the
    // two calls below fixes the rest of the sequence the tests compare.
    journal->push_back("destroy w_dialog");
    destroy_control(cb_ok);
    destroy_control(cb_exit);
  }
  LoggedButton* cb_ok = nullptr;
  LoggedButton* cb_exit = nullptr;
  Ref<PowerObject> received;
};

// Each click opens one dialog and appends its answer, so `answers` holds one entry per click, in
// click order.
class w_opener : public Window {
 public:
  w_opener() : Window("w_opener") {}
  void create() override {
    cb_setup = create_control<CommandButton>("cb_setup");
    control = {cb_setup};
    cb_setup->on_event("clicked", [this] {
      // Returns only once the dialog has closed, which is why the next line can read the answer
      // from the message.
      open_with_parm<w_dialog>(Value(cb_setup));
      answers.push_back(app().message().stringparm);
    });
  }
  CommandButton* cb_setup = nullptr;
  std::vector<std::string> answers;
};

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    reset_application(ui);
    journal = &log;
  }
  // The application is reset while the journal is still set, so a destroy() run by the reset would
  // still have a log to write to.
  void TearDown() override {
    reset_application();
    journal = nullptr;
  }
  std::shared_ptr<ScriptedUi> ui;
  std::vector<std::string> log;
};

// The four handlers are used up in the order they were queued, one per click. Only the first
// closes through cb_ok; the close box and the handler that does nothing both yield the default
// "cancel", the same text cb_exit returns explicitly.
TEST_F(Windows, ModalDialogAnswersWhatItClosedWithAndCancelWhenClosedOtherwise) {
  auto w = open<w_opener>();
  ui->on_modal("w_dialog", [](Window& d) { person::click(*static_cast<w_dialog&>(d).cb_ok); });
  ui->on_modal("w_dialog", [](Window& d) { person::close_box(d); });
  ui->on_modal("w_dialog", [](Window&) {});  // the person leaves it: closed as by the close box
  ui->on_modal("w_dialog", [](Window& d) { person::click(*static_cast<w_dialog&>(d).cb_exit); });
  for (int i = 0; i < 4; ++i) person::click(*w->cb_setup);
  EXPECT_EQ(w->answers, (std::vector<std::string>{"ok", "cancel", "cancel", "cancel"}));
  EXPECT_TRUE(ui->all_answered());
  EXPECT_EQ(ui->modal_windows.size(), 4u);
}

// The first dialog leaves "ok" in the shared message. Closing the second by its close box has to
// overwrite that, or the last answer would read "ok" again.
TEST_F(Windows, AnAnswerIsNeverStale) {
  auto w = open<w_opener>();
  ui->on_modal("w_dialog", [](Window& d) { person::click(*static_cast<w_dialog&>(d).cb_ok); });
  ui->on_modal("w_dialog", [](Window& d) { person::close_box(d); });
  person::click(*w->cb_setup);
  person::click(*w->cb_setup);
  EXPECT_EQ(w->answers.back(), "cancel");
}

TEST_F(Windows, ParameterReachesTheDialogAndTheDialogIsDestroyedAfterClosing) {
  auto w = open<w_opener>();
  Ref<w_dialog> seen;
  ui->on_modal("w_dialog", [&](Window& d) {
    // A Ref rather than a plain pointer, since it can still be asked after the click whether the
    // dialog exists.
    seen = Ref<w_dialog>(&static_cast<w_dialog&>(d));
    EXPECT_TRUE(seen->received.same(w->cb_setup));
    person::click(*seen->cb_ok);
    EXPECT_TRUE(seen.valid());  // still there while its modal loop runs
  });
  person::click(*w->cb_setup);
  EXPECT_FALSE(seen.valid());
  EXPECT_EQ(log, (std::vector<std::string>{"destroy w_dialog", "destroy cb_ok", "destroy cb_exit"}));
}

// The host opens a response window inside one of its scripts: the window's own loop runs what its steps
// post as soon as each step ends, as a message loop does, and leaves to the opener's loop what is still
// queued when the window has closed.
class w_paging : public Window {
 public:
  w_paging() : Window("w_paging") { windowtype = WindowType::Response; }
  void create() override {
    pb_prior = create_control<CommandButton>("pb_prior");
    cb_setup = create_control<CommandButton>("cb_setup");
    control = {pb_prior, cb_setup};
    // Posted, not run at once: it waits until the opening is done, yet still comes before the
    // person's first step, which makes "ue_setpage" the first log entry.
    on_event("open", [this] { post_event("ue_setpage"); });
    on_event("ue_setpage", [this] { journal->push_back("ue_setpage"); });
    pb_prior->on_event("clicked", [this] {
      journal->push_back("pb_prior");
      post_event("ue_setpage");
    });
    cb_setup->on_event("clicked", [this] {
      open_with_parm<w_dialog>(Value(cb_setup));
      journal->push_back("answer " + app().message().stringparm);
    });
  }
  CommandButton* pb_prior = nullptr;
  CommandButton* cb_setup = nullptr;
};

TEST_F(Windows, AResponseWindowsLoopRunsWhatItsStepsPostWhileTheHostStillWaits) {
  ui->on_modal("w_paging", [&](Window& p) {
    auto& w = static_cast<w_paging&>(p);
    log.push_back("first step");
    person::click(*w.pb_prior);
    log.push_back("after click");
    ui->on_modal("w_dialog", [&](Window& d) {
      auto& dialog = static_cast<w_dialog&>(d);
      dialog.cb_ok->on_event("clicked", [&, &w = w, &dialog = dialog] {
        // Posted to the host's window while the dialog is still up. It stays queued when the
        // dialog closes and runs only after cb_setup's script has ended, hence after "answer ok"
        // in the log.
        w.post_event("ue_setpage");
        closewithreturn(dialog, Value("ok"));
      });
      person::click(*dialog.cb_ok);
      log.push_back("dialog closed");
    });
    person::click(*w.cb_setup);
    log.push_back("after setup");
    person::close_box(w);
  });
  // Opening happens inside a step, as from a host's script; "host goes on" coming last shows that
  // open() held that script until w_paging closed.
  app().step([&] {
    open<w_paging>();
    log.push_back("host goes on");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"ue_setpage", "first step", "pb_prior", "ue_setpage", "after click",
                                           "dialog closed", "destroy w_dialog", "destroy cb_ok", "destroy cb_exit",
                                           "answer ok", "ue_setpage", "after setup", "host goes on"}));
}

// Closes itself in its own open event, then goes on to write a member, so the object has to
// outlive the close() call until the script returns.
class w_closes_in_open : public Window {
 public:
  w_closes_in_open() : Window("w_closes_in_open") { windowtype = WindowType::Response; }
  void create() override {
    on_event("open", [this] {
      close(*this);
      ran_after_close = true;
    });
  }
  bool ran_after_close = false;
};

// No modal handler is queued, since none should be needed. The "ok" put in beforehand proves that
// closing during open still writes the default answer over an older one.
TEST_F(Windows, CloseFromInsideOpenEndsTheWindowWithoutAModalLoop) {
  app().message().stringparm = "ok";  // left from an earlier dialog
  bool ran = false;
  app().step([&] {
    auto w = open<w_closes_in_open>();
    ran = w.valid() && w->ran_after_close;
  });
  EXPECT_EQ(app().message().stringparm, "cancel");
  EXPECT_TRUE(ui->modal_windows.empty());
  EXPECT_TRUE(app().open_windows().empty());
  (void)ran;
}

// With keep_open the response window runs no modal loop, so open() returns while it is still up.
// The global is found whatever the case of the name, and is gone once the click has closed the
// window.
TEST_F(Windows, KeptOpenWindowStaysForThePersonAndIsTheGlobalOfItsClass) {
  ui->keep_open("w_dialog");
  auto d = open<w_dialog>();
  ASSERT_TRUE(d.valid());
  EXPECT_TRUE(d->is_open());
  EXPECT_TRUE(app().global_window("W_DIALOG").same(d.get()));
  person::click(*d->cb_ok);
  EXPECT_FALSE(d.valid());
  EXPECT_FALSE(app().global_window("w_dialog").valid());
}

class w_layout : public Window {
 public:
  w_layout() : Window("w_layout") {
    width = 1000;
    height = 800;
  }
  void create() override {
    // Wrapped in a Script because this handler needs the event's arguments: items 1 and 2 are the
    // new work area's width and height.
    on_event("resize", PowerObject::Script([this](const Args& a) {
               seen.push_back({static_cast<int>(a.at(1).to_long()), static_cast<int>(a.at(2).to_long())});
               return 0L;
             }));
  }
  std::vector<std::pair<int, int>> seen;
};

TEST_F(Windows, ResizeReportsTheWorkArea) {
  auto w = open<w_layout>();
  ASSERT_EQ(w->seen.size(), 1u);  // on opening
  EXPECT_EQ(w->seen[0], std::make_pair(w->workspacewidth(), w->workspaceheight()));
  // A person's resize gives the work area, not the outer size: 3000 x 2000 comes back unchanged as
  // the workspace.
  person::resize(*w, 3000, 2000);
  EXPECT_EQ(w->workspacewidth(), 3000);
  EXPECT_EQ(w->workspaceheight(), 2000);
  EXPECT_EQ(w->seen.back(), std::make_pair(3000, 2000));
}

// Here the outer size is fixed and the work area gives way: 1000 - 18 = 982 and 800 - 16 = 784.
// After a person's resize it is the other way round: 3000 + 18 = 3018 and 2000 + 16 = 2016.
TEST_F(Windows, TheFrameAScreenTellsKeepsTheWindowsSizeAndTheWorkAreaFollows) {
  auto w = open<w_layout>();
  EXPECT_EQ(w->workspacewidth(), 1000 - kFrameWidthUnits);
  EXPECT_EQ(w->workspaceheight(), 800 - kFrameHeightUnits);
  w->set_frame(18, 16);
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(1000, 800));
  EXPECT_EQ(w->seen.back(), std::make_pair(982, 784));
  // The same frame again changes no work area: no resize.
  const auto resizes = w->seen.size();
  w->set_frame(18, 16);
  EXPECT_EQ(w->seen.size(), resizes);
  // A person's resize keeps the frame told.
  person::resize(*w, 3000, 2000);
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(3018, 2016));
  // A negative frame counts as none: the window keeps its 3018 x 2016 and the work area grows to
  // fill it.
  w->set_frame(-5, -5);
  EXPECT_EQ(std::make_pair(w->workspacewidth(), w->workspaceheight()), std::make_pair(3018, 2016));
}

// The last two arguments give the work area, and the window's size is the sum: 3924 + 76 = 4000
// high when maximized, 3657 + 9 = 3666 wide when restored.
TEST_F(Windows, AFrameDrawnAroundAWorkAreaTheWindowSystemSizedMakesTheWindowsSize) {
  auto w = open<w_layout>();
  // Maximized: the work area is the screen's, the frame a title bar without borders.
  w->set_frame(0, 76, 7314, 3924);
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(7314, 4000));
  EXPECT_EQ(w->seen.back(), std::make_pair(7314, 3924));
  // Restored: another frame around the work area it comes back with.
  w->set_frame(9, 100, 3657, 3064);
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(3666, 3164));
  EXPECT_EQ(std::make_pair(w->frame_width(), w->frame_height()), std::make_pair(9, 100));
  EXPECT_EQ(w->seen.back(), std::make_pair(3657, 3064));
  // Only the frame changed: the work area did not, and no resize fires.
  const auto resizes = w->seen.size();
  // The outer size still moves, to 3657 + 18 = 3675 by 3064 + 16 = 3080, though no resize event is
  // due.
  w->set_frame(18, 16, 3657, 3064);
  EXPECT_EQ(w->seen.size(), resizes);
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(3675, 3080));
}

// Across, a pixel is about 4.57 units, so results must be rounded to survive the way back: 169 /
// 4.57 is about 36.98, which cutting would turn into 36 instead of 37. Down, it is exactly 4.
TEST_F(Windows, LayoutUnitsScale) {
  EXPECT_EQ(pixels_to_units_x(37), 169);
  EXPECT_EQ(pixels_to_units_x(61), 279);
  EXPECT_EQ(pixels_to_units_y(24), 96);
  EXPECT_EQ(units_to_pixels_x(169), 37);
  EXPECT_EQ(units_to_pixels_x(279), 61);
  EXPECT_EQ(units_to_pixels_y(96), 24);
}

// A message box fails both when no answer is queued and when the queued answer names another text.
// Once on_unexpected is set, it receives the description instead, and the box returns 1 without
// throwing.
TEST_F(Windows, UnexpectedDialogFailsInsteadOfHanging) {
  EXPECT_THROW(messagebox("提示", "没有预料的问题"), UnexpectedDialog);
  ui->answer_message(1, "别的文字");
  EXPECT_THROW(messagebox("提示", "这段文字"), UnexpectedDialog);
  std::vector<std::string> seen;
  ui->on_unexpected = [&](const std::string& what) { seen.push_back(what); };
  EXPECT_EQ(messagebox("提示", "再问一次"), 1);
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace pb

namespace pb {
namespace {

class w_named : public Window {
 public:
  w_named() : Window("w_named") {
    windowtype = WindowType::Response;
    // An empty close answer replaces the default "cancel" that a response window otherwise gives.
    close_answer.clear();
  }
};

// Runs without the fixture, so it sets up and resets the application itself; w_named logs nothing
// and needs no journal. Starting from "ok" tells an empty answer that was written from a message
// nobody touched.
TEST(CloseAnswer, AResponseWindowMayAnswerItsOwnTextWhenClosedByItsCloseBox) {
  auto ui = std::make_shared<ScriptedUi>();
  reset_application(ui);
  ui->on_modal("w_named", [](Window& w) { person::close_box(w); });
  app().message().stringparm = "ok";
  app().step([] { open<w_named>(); });
  EXPECT_EQ(app().message().stringparm, "");
  reset_application();
}

}  // namespace
}  // namespace pb
