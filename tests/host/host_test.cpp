/*
 * Checks the host's helpers: splitting text, the order of a button's scripts, the frame's active
 * sheet, the user log and the database connection. The fixture's tests start from a fresh
 * application with a scripted person and an empty log. The database test stands outside the
 * fixture and works on a real file through the global transaction. Much of the state is global
 * (application, log, click hook, transaction, application path), so what a test sets has to be put
 * back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "host/gf_substr.h"
#include "host/globals.h"
#include "host/uo_button.h"
#include "host/user_log.h"
#include "host/w_main.h"
#include "runtime/application.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"

namespace host {
namespace {

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::reset_application(std::make_shared<pb::ScriptedUi>());
    user_log().clear();
  }
  void TearDown() override {
    // The hook outlives the test, while the function put in it refers to the test's local
    // variables, so it must be cleared before another click can reach it.
    uo_button::clicked_hook() = nullptr;
    pb::reset_application();
  }
};

TEST_F(Host, SubstrSplitsInOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> parts;
  } cases[] = {
      {"emp_id\temp_name\temp_t", {"emp_id", "emp_name", "emp_t"}},
      {"", {}},
      {"one", {"one"}},
      {"\ta\t", {"", "a", ""}},
  };
  for (auto& c : cases) {
    // Starts with a leftover part and a count of -1 to show that both are overwritten, even for
    // the empty text, which gives no parts. Separators at the ends count: "\ta\t" gives "", "a"
    // and "".
    std::vector<std::string> parts{"stale"};
    long count = -1;
    EXPECT_EQ(gf_substr(c.text, "\t", parts, count), 0);
    EXPECT_EQ(parts, c.parts) << c.text;
    EXPECT_EQ(count, static_cast<long>(c.parts.size()));
  }
  std::vector<std::string> parts;
  long count = 0;
  // An empty separator is refused with -1.
  EXPECT_EQ(gf_substr("a", "", parts, count), -1);
}

// Records in order which script ran, the hook and the button's own both adding their name to it.
class w_buttons : public pb::Window {
 public:
  w_buttons() : pb::Window("w_buttons") {}
  void create() override {
    cb_print = create_control<uo_button>("cb_print");
    control = {cb_print};
    cb_print->on_event("clicked", [this] { order.push_back("cb_print"); });
  }
  uo_button* cb_print = nullptr;
  std::vector<std::string> order;
};

TEST_F(Host, ButtonAncestorScriptRunsFirstAndItsFailureEndsTheButtonsScript) {
  auto w = pb::open<w_buttons>();
  bool fail = false;
  uo_button::clicked_hook() = [&](uo_button&) {
    w->order.push_back("uo_button");
    if (fail) throw pb::RuntimeError("host failure");
  };
  pb::person::click(*w->cb_print);
  fail = true;
  pb::person::click(*w->cb_print);
  // The first click adds both names. On the second the hook adds its name and then throws, so the
  // button's own script never runs and only "uo_button" follows.
  EXPECT_EQ(w->order, (std::vector<std::string>{"uo_button", "cb_print", "uo_button"}));
  EXPECT_EQ(w->cb_print->uf_setenabled(false), 1);
  EXPECT_FALSE(w->cb_print->enabled);
  // A click on a disabled button is reported as false.
  EXPECT_FALSE(pb::person::click(*w->cb_print));
  w->cb_print->uf_setenabled(true);
  EXPECT_TRUE(w->cb_print->enabled);
}

TEST_F(Host, FrameAnswersItsActiveSheetOrNone) {
  // Holds only because SetUp replaced the application, so no frame from an earlier test remains.
  EXPECT_FALSE(main_window().valid());
  auto frame = open_frame();
  // A frame opened without a sheet name has no active sheet; the next call brings one, with the
  // title kept in its tag.
  EXPECT_EQ(frame->getactivesheet(), nullptr);
  open_frame("w_waitdeal", "待处理业务");
  ASSERT_NE(frame->getactivesheet(), nullptr);
  EXPECT_EQ(frame->getactivesheet()->classname(), "w_waitdeal");
  EXPECT_EQ(frame->getactivesheet()->tag, "待处理业务");
}

TEST_F(Host, UserLogRecordsEveryCall) {
  gf_userlog("报表", 6, "d_emp");
  gf_userlog("报表", 7, "横向");
  EXPECT_EQ(user_log(), (std::vector<UserLogEntry>{{"报表", 6, "d_emp"}, {"报表", 7, "横向"}}));
}

}  // namespace
}  // namespace host

namespace host {
namespace {

TEST(HostDatabase, ConnectsToTheNamedFileAndCreatesTheTemplateTables) {
  // The process id keeps test processes running at the same time off each other's file.
  std::string path = ::testing::TempDir() + "host_db_" + std::to_string(::getpid()) + ".db";
  // Any leftover file goes first, so the tables found below were created by this connection.
  std::remove(path.c_str());
  ASSERT_EQ(connect_database(path), 0) << sqlca.SQLErrText;
  std::vector<pb::SqlValue> into;
  EXPECT_EQ(sqlca.select_into("SELECT count(*) FROM report_setting", {}, into), 0) << sqlca.SQLErrText;
  EXPECT_EQ(sqlca.select_into("SELECT count(*) FROM report_setting_column", {}, into), 0) << sqlca.SQLErrText;
  sqlca.disconnect();
  std::remove(path.c_str());
  gs_apppath = "/opt/app";
  EXPECT_EQ(default_database_path(), "/opt/app/printing.db");
  // The path is global and would otherwise carry over into later tests.
  gs_apppath.clear();
}

}  // namespace
}  // namespace host
