#include "controls_support.h"

namespace printer::testing {
namespace {

using Print = ControlsTest;

// The font dialog's person: a bigger, bold face for the column.
void bigger_font(pb::Window& dialog) {
  auto& d = dynamic_cast<host::w_set_print_font&>(dialog);
  d.font().height = 14;
  d.font().weight = 700;
  d.apply();
}

TEST_F(Print, PrintsThePrintPageWithTheDateAndLogsThePrint) {
  auto w = open_on(60);
  ASSERT_TRUE(w.valid());
  w->dw_temp->modify("current_date.text='打印日期'");
  ASSERT_TRUE(pb::person::click(*w->cb_print));

  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
  const auto& spool = pb::dw::spool();
  ASSERT_EQ(spool.size(), 1u);
  EXPECT_EQ(spool[0].document, "dw_general_print");
  EXPECT_EQ(spool[0].pages.size(), static_cast<std::size_t>(w->dw_temp->page_count()));
  EXPECT_NE(spool[0].page_texts[0].find("打印日期：2024年5月7日"), std::string::npos);
  EXPECT_NE(spool[0].page_texts[0].find("员工工资表"), std::string::npos);
  EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{{"工资报表", 6, "d_staff"}}));
}

TEST_F(Print, EmptyReportIsRefusedWithNothingStampedPrintedOrLogged) {
  pb::DataWindow& host = host_report("d_staff", 5);
  auto w = open_preview(pb::Value(host));
  host.reset();  // the report shares the host's rows
  w->dw_temp->modify("current_date.text='打印日期'");
  ui->answer_message(1, "当前窗口没有可以打印的记录！");
  pb::person::click(*w->cb_print);
  ASSERT_EQ(ui->messages.size(), 1u);
  EXPECT_EQ(ui->messages[0].title, "提示信息");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期");
  EXPECT_TRUE(pb::dw::spool().empty());
  EXPECT_TRUE(host::user_log().empty());
}

TEST_F(Print, DisabledPreviewBoxPrintsTheReportAndStillStampsThePrintPage) {
  auto w = open_on(5, "d_report_staff");
  ASSERT_FALSE(w->cbx_preview->enabled);
  ASSERT_EQ(w->dw_temp->describe("current_date.text"), "打印日期");
  pb::person::click(*w->cb_print);
  ASSERT_EQ(pb::dw::spool().size(), 1u);
  EXPECT_EQ(pb::dw::spool()[0].document, "d_report_staff");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
  EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{{"工资报表", 6, "d_report_staff"}}));
}

TEST_F(Print, EarlierStampAndOtherDateTextsStay) {
  auto w = open_on(5);
  for (const char* text : {"打印日期：2024年5月1日", "打印日期 ", "日期"}) {
    w->dw_temp->modify(std::string("current_date.text=") + pb::quote(text));
    pb::person::click(*w->cb_print);
    EXPECT_EQ(w->dw_temp->describe("current_date.text"), text);
  }
  EXPECT_EQ(pb::dw::spool().size(), 3u);
}

TEST_F(Print, PrintPageTakesTheReportsSettingsRightAfterOpening) {
  auto w = open_on(60);
  // The report is set to portrait on opening; the print page has not been brought in step yet.
  ASSERT_EQ(w->dw_print->describe("datawindow.print.orientation"), "2");
  ASSERT_NE(w->dw_temp->describe("datawindow.print.orientation"), "2");
  w->dw_print->modify("datawindow.print.paper.size=8 datawindow.print.margin.left=300 datawindow.print.margin.top=150");
  const std::string file = path("staff.prn");
  w->dw_print->modify("datawindow.print.filename=" + pb::quote(file));
  ui->on_modal("w_set_print_font", bigger_font);
  ASSERT_TRUE(choose(*w, "emp_name", &m_print_popmenu::m_printset_item::m_font_set));

  pb::person::click(*w->cb_print);
  for (const char* p : {"orientation", "paper.size", "margin.left", "margin.top", "filename"}) {
    std::string key = std::string("datawindow.print.") + p;
    EXPECT_EQ(w->dw_temp->describe(key), w->dw_print->describe(key)) << key;
  }
  EXPECT_EQ(nested(*w)->describe("emp_name.font.height"), "-14");
  EXPECT_EQ(nested(*w)->describe("emp_name.font.weight"), "700");
  // Printed to the report's print file.
  EXPECT_TRUE(pb::dw::spool().empty());
  const std::string printed = read_file(file);
  EXPECT_NE(printed.find("员工60"), std::string::npos);
  EXPECT_EQ(host::user_log().size(), 1u);
}

TEST_F(Print, PrintPageTakesTheReportsColumnsAgainAfterTheTitleDialog) {
  auto w = open_on(20);
  pb::person::click(*w->cbx_preview);
  pb::person::click(*w->cbx_preview);
  ui->on_modal("w_set_print_font", bigger_font);
  choose(*w, "dept", &m_print_popmenu::m_printset_item::m_font_set);
  // The title dialog rebuilds the print page's report from its definition.
  ui->on_modal("w_set_print_title", nullptr);
  choose(*w, "dept", &m_print_popmenu::m_printset_item::m_title);
  ASSERT_NE(nested(*w)->describe("dept.font.height"), "-14");

  pb::person::click(*w->cb_print);
  EXPECT_EQ(nested(*w)->describe("dept.font.height"), "-14");
  EXPECT_EQ(nested(*w)->describe("dept.font.weight"), "700");
  ASSERT_EQ(pb::dw::spool().size(), 1u);
  EXPECT_EQ(pb::dw::spool()[0].page_texts[0], w->dw_temp->render_page(1));
}

TEST_F(Print, FailedPrintIsNotLogged) {
  struct Case {
    const char* what;
    std::function<void(w_print_preview&)> arrange;
  } cases[] = {
      {"no printer", [](w_print_preview&) { pb::app().printers().clear(); }},
      {"a malformed page range",
       [](w_print_preview& w) { w.dw_print->modify("datawindow.print.page.range='3-1'"); }},
      {"a print file that cannot be written",
       [this](w_print_preview& w) {
         w.dw_print->modify("datawindow.print.filename=" + pb::quote(path("missing/folder/staff.prn")));
       }},
  };
  for (const Case& c : cases) {
    pb::app().printers().set({{"HP LaserJet", "HPPCL", "LPT1:"}}, "HP LaserJet");
    auto w = open_on(5);
    c.arrange(*w);
    pb::person::click(*w->cb_print);
    EXPECT_TRUE(host::user_log().empty()) << c.what;
    EXPECT_TRUE(pb::dw::spool().empty()) << c.what;
    pb::app().step([&] { pb::close(*w); });
  }
}

TEST_F(Print, LogEntryFollowsTheFramesActiveSheet) {
  struct Case {
    const char* sheet_class;  // "" for no active sheet
    host::UserLogEntry entry;
  } cases[] = {
      {"w_waitdeal", {"待处理单据", 6, "工资报表"}},
      {"w_syscheck", {"待处理单据", 6, "工资报表"}},
      {"w_other", {"工资报表", 6, "d_staff"}},
      {"W_WAITDEAL", {"工资报表", 6, "d_staff"}},
      {"", {"工资报表", 6, "d_staff"}},
  };
  auto w = open_on(5);
  for (const Case& c : cases) {
    host::user_log().clear();
    pb::app().step([&] {
      if (*c.sheet_class) host::open_frame(c.sheet_class, "待处理单据");
      else host::main_window()->set_active_sheet(nullptr);
    });
    pb::person::click(*w->cb_print);
    EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{c.entry})) << c.sheet_class;
  }
  EXPECT_EQ(pb::dw::spool().size(), 5u);
}

TEST_F(Print, NoFrameAtAllStillLogsTheReport) {
  auto w = open_on(5);
  pb::app().step([&] { pb::close(*host::main_window()); });
  ASSERT_FALSE(host::main_window().valid() && host::main_window()->is_open());
  pb::person::click(*w->cb_print);
  EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{{"工资报表", 6, "d_staff"}}));
}

class PrintSetup : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(20);
    ASSERT_TRUE(w.valid());
    w->on_event("ue_preview", [this] { ++rebuilds; });
  }
  pb::Ref<w_print_preview> w;
  int rebuilds = 0;
};

TEST_F(PrintSetup, ConfirmedSetupRebuildsThePrintPageOnceAfterTheDialog) {
  int rebuilds_in_dialog = -1;
  pb::PowerObject* parameter = nullptr;
  ui->on_modal("w_printer", [&](pb::Window& dialog) {
    rebuilds_in_dialog = rebuilds;
    parameter = pb::app().message().powerobjectparm.get();
    // What the dialog writes into the report on confirmation.
    w->dw_print->modify("datawindow.print.orientation=1 datawindow.print.copies=2");
    pb::closewithreturn(dialog, pb::Value("ok"));
  });
  ASSERT_TRUE(pb::person::click(*w->cb_option));
  EXPECT_EQ(parameter, static_cast<pb::PowerObject*>(w->dw_print));
  EXPECT_EQ(rebuilds_in_dialog, 0);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.orientation"), "1");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.copies"), "2");

  ui->on_modal("w_printer", [](pb::Window& dialog) { pb::closewithreturn(dialog, pb::Value("ok")); });
  pb::person::click(*w->cb_option);
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(PrintSetup, CancelledOrClosedSetupLeavesThePrintPage) {
  const std::string orientation = w->dw_temp->describe("datawindow.print.orientation");
  ui->on_modal("w_printer", [](pb::Window& dialog) { pb::closewithreturn(dialog, pb::Value("cancel")); });
  pb::person::click(*w->cb_option);
  ui->on_modal("w_printer", [](pb::Window& dialog) { pb::person::close_box(dialog); });
  pb::person::click(*w->cb_option);
  // A dialog left open by its person is closed as by its close box.
  ui->on_modal("w_printer", nullptr);
  pb::person::click(*w->cb_option);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.orientation"), orientation);
  EXPECT_EQ(ui->modal_windows, (std::vector<std::string>{"w_print_preview", "w_printer", "w_printer", "w_printer"}));
}

TEST_F(PrintSetup, CloseButtonClosesTheWindowWithoutPrintingOrLogging) {
  ASSERT_TRUE(pb::person::click(*w->cb_close));
  EXPECT_FALSE(w.valid());
  EXPECT_TRUE(pb::dw::spool().empty());
  EXPECT_TRUE(host::user_log().empty());
  EXPECT_TRUE(ui->messages.empty());
}

}  // namespace
}  // namespace printer::testing
