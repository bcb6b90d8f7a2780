#include "controls_support.h"
#include "runtime/dw/print.h"
#include "tests/cups/private_server.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_failed.h"

namespace printer::testing {
namespace {

// The preview window on a machine whose default printer is a queue of a private CUPS server.
class Print : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    START_PRIVATE_CUPS(server);
    server->add_queue("staff");
    server->set_default("staff");
    pb::app().printers() = pb::PrinterRegistry();  // the machine's queues, not the fixed list
  }
  // The jobs the printer received, `count` of them expected.
  std::vector<testcups::Job> printed(std::size_t count) {
    auto jobs = server->wait_for_jobs("staff", count);
    EXPECT_EQ(jobs.size(), count) << server->log();
    return jobs;
  }
  // The text of each page of a job, without blanks.
  static std::vector<std::string> pages_of(const testcups::Job& job) {
    std::vector<std::string> pages;
    for (const std::string& t : testcups::read_printed(job.document).texts) pages.push_back(testcups::squeeze(t));
    return pages;
  }
  // Whether a printed page shows every text of the print page's page `page`.
  static bool shows(const std::string& printed_page, const pb::DataWindowBase& report, long page) {
    for (const auto& block : report.page_content(page).blocks)
      for (const auto& item : block.items)
        if (printed_page.find(testcups::squeeze(item.text)) == std::string::npos) return false;
    return true;
  }

  std::unique_ptr<testcups::Server> server;
};

TEST(PrinterLibrary, PrintsWithThePagePainterFromTheStart) {
  // Nothing of the library has run yet: loading it installed the page printer.
  EXPECT_NE(pb::dw::page_printer(), nullptr);
}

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
  auto jobs = printed(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "员工工资表");  // the report's main title, not the print page's own name
  const auto pages = pages_of(jobs[0]);
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(w->dw_temp->page_count()));
  EXPECT_NE(pages[0].find("打印日期：2024年5月7日"), std::string::npos);
  EXPECT_NE(pages[0].find("员工工资表"), std::string::npos);
  EXPECT_NE(pages[0].find("员工1"), std::string::npos);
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
  EXPECT_EQ(server->job_count("staff"), 0);
  EXPECT_TRUE(host::user_log().empty());
}

TEST_F(Print, TheJobIsNamedAfterTheReport) {
  struct Case {
    const char* what;
    std::function<void(pb::DataWindow& host)> arrange;  // before the preview opens on the host's report
    std::function<void(w_print_preview&)> then;
    const char* job;
  } cases[] = {
      {"the report's title", nullptr, nullptr, "员工工资表"},
      {"a title of its own from the title dialog", nullptr,
       [](w_print_preview& w) { w.dw_temp->modify("title_main.text='员工工资表 五月'"); }, "员工工资表 五月"},
      {"no title: the report's DataObject", [](pb::DataWindow& host) { host.title = std::string(); }, nullptr, "d_staff"},
      {"a blank title", [](pb::DataWindow& host) { host.title = "  "; }, nullptr, "d_staff"},
      {"a document name goes first", nullptr,
       [](w_print_preview& w) { w.dw_temp->modify("datawindow.print.documentname='工资 2024'"); }, "工资 2024"},
  };
  pb::DataWindow& host = host_report("d_staff", 5);
  std::size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.title = "员工工资表";
    if (c.arrange) c.arrange(host);
    auto w = open_preview(pb::Value(host));
    ASSERT_TRUE(w->cbx_preview->enabled);  // the print page prints
    if (c.then) c.then(*w);
    pb::person::click(*w->cb_print);
    auto jobs = printed(++n);
    ASSERT_EQ(jobs.size(), n);
    EXPECT_EQ(jobs.back().title, c.job);
    pb::person::click(*w->cb_close);
  }
}

TEST_F(Print, DisabledPreviewBoxPrintsTheReportAndStillStampsThePrintPage) {
  auto w = open_on(5, "d_report_staff");
  ASSERT_FALSE(w->cbx_preview->enabled);
  ASSERT_EQ(w->dw_temp->describe("current_date.text"), "打印日期");
  pb::person::click(*w->cb_print);
  auto jobs = printed(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "d_report_staff");
  EXPECT_TRUE(shows(pages_of(jobs[0]).at(0), *w->dw_print, 1));
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
  EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{{"工资报表", 6, "d_report_staff"}}));
}

TEST_F(Print, EarlierStampAndOtherDateTextsStay) {
  auto w = open_on(5);
  const std::vector<std::string> texts = {"打印日期：2024年5月1日", "打印日期 ", "日期"};
  for (const std::string& text : texts) {
    w->dw_temp->modify("current_date.text=" + pb::quote(text));
    pb::person::click(*w->cb_print);
    EXPECT_EQ(w->dw_temp->describe("current_date.text"), text);
  }
  // Each print shows the date text as it stood.
  auto jobs = printed(3);
  ASSERT_EQ(jobs.size(), 3u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string page = pages_of(jobs[i]).at(0);
    EXPECT_NE(page.find(testcups::squeeze(texts[i])), std::string::npos) << texts[i];
    if (i > 0) {
      EXPECT_EQ(page.find("2024年5月1日"), std::string::npos) << texts[i];
    }
  }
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
  // Printed to the report's print file, on its paper (A3), and to no printer.
  EXPECT_EQ(server->job_count("staff"), 0);
  const testcups::PrintedPdf pdf = testcups::read_printed(file);
  EXPECT_EQ(pdf.pages, w->dw_temp->page_count());
  EXPECT_NEAR(pdf.width, 841.9, 0.5);
  EXPECT_NEAR(pdf.height, 1190.6, 0.5);
  ASSERT_FALSE(pdf.texts.empty());
  EXPECT_NE(testcups::squeeze(pdf.texts.back()).find("员工60"), std::string::npos);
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
  auto jobs = printed(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(shows(pages_of(jobs[0]).at(0), *w->dw_temp, 1));
  // The department column prints in the bigger font: its words stand taller than the names beside them.
  double dept = 0, name = 0;
  for (const testcups::Word& word : testcups::words(jobs[0].document, 1)) {
    if (word.text == "D1") dept = word.height;
    if (word.text == "员工1") name = word.height;
  }
  EXPECT_GT(dept, name * 1.3) << dept << " " << name;
}

// A print that fails tells the person so and why, as a desktop's print system does (print() itself, not
// the preview's script), sends nothing and is not logged; the window goes on.
TEST_F(Print, AFailedPrintIsToldToThePersonAndNotLogged) {
  struct Case {
    const char* what;
    std::function<void(w_print_preview&)> arrange;
    std::string seen;  // the text of the message box the person sees
    bool no_server = false;
  } cases[] = {
      {"a queue that refuses jobs", [this](w_print_preview&) { server->reject_jobs("staff", "Toner low"); },
       "报表未能打印！\nThe print queue \"staff\" does not accept jobs: Toner low"},
      {"no print server", nullptr,
       "报表未能打印！\nCannot reach the print server \"" + std::string(testcups::kNoServer) +
           "\": No such file or directory",
       true},
      {"the page range abc",
       [](w_print_preview& w) { w.dw_print->modify("datawindow.print.page.range='abc'"); },
       "报表未能打印！\nInvalid page range \"abc\""},
      {"no printer", [](w_print_preview&) { pb::app().printers().clear(); }, "报表未能打印！\nNo default printer"},
      {"a stopped queue", [this](w_print_preview&) { server->stop_queue("staff", "Out of paper"); },
       "报表未能打印！\nThe print queue \"staff\" is stopped: Out of paper"},
      {"a missing queue",
       [](w_print_preview&) {
         pb::app().printers().add({"gone", "", ""});
         pb::app().printers().set_default("gone");
       },
       "报表未能打印！\nThe print queue \"gone\" does not exist"},
      {"a print file that cannot be written",
       [this](w_print_preview& w) {
         w.dw_print->modify("datawindow.print.filename=" + pb::quote(path("missing/folder/staff.prn")));
       },
       "报表未能打印！\nCannot write the print file \"" + path("missing/folder/staff.prn") +
           "\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pb::app().printers() = pb::PrinterRegistry();
    server->ready_queue("staff");
    auto w = open_on(5);
    if (c.arrange) c.arrange(*w);
    std::optional<testcups::ScopedServer> gone;
    if (c.no_server) gone.emplace(testcups::kNoServer);
    ui->messages.clear();
    ui->answer_message(1, c.seen);
    EXPECT_TRUE(pb::person::click(*w->cb_print));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].title, "警告信息");
    EXPECT_EQ(ui->messages[0].icon, pb::Icon::Exclamation);
    EXPECT_EQ(ui->messages[0].buttons, pb::Buttons::Ok);
    EXPECT_TRUE(host::user_log().empty());
    gone.reset();
    EXPECT_EQ(server->job_count("staff"), 0);
    EXPECT_TRUE(pb::app().errors().empty());
    EXPECT_TRUE(pb::person::click(*w->pb_next));
    pb::app().step([&] { pb::close(*w); });
  }
}

// The person cancels the print in its progress window ("打印", a step a sheet): nothing reaches the printer,
// nothing is logged and nothing more is said; the next click prints and is logged.
TEST_F(Print, ACancelledPrintIsNeitherSentNorLogged) {
  auto w = open_on(60);
  const long sheets = w->dw_temp->page_count();
  ASSERT_GE(sheets, 2);
  ui->cancel_progress_at(1);
  EXPECT_TRUE(pb::person::click(*w->cb_print));
  ASSERT_EQ(ui->progress_shown.size(), 1u);
  EXPECT_EQ(ui->progress_shown[0].title, "打印");
  ASSERT_EQ(ui->progress_shown[0].steps.size(), 2u);
  EXPECT_EQ(ui->progress_shown[0].steps[1].text, "正在打印第2页（共" + std::to_string(sheets) + "页）");
  EXPECT_TRUE(ui->progress_shown[0].cancelled);
  EXPECT_EQ(w->dw_temp->last_error(), "The print was cancelled");
  EXPECT_TRUE(ui->messages.empty());
  EXPECT_TRUE(host::user_log().empty());
  EXPECT_EQ(server->job_count("staff"), 0);

  EXPECT_TRUE(pb::person::click(*w->cb_print));
  EXPECT_EQ(printed(1).size(), 1u);
  EXPECT_EQ(host::user_log().size(), 1u);
  EXPECT_FALSE(ui->progress_shown.back().cancelled);
}

using PrintWithoutQueue = ControlsTest;

// The print button while TMPDIR names no folder the job's document can be made in: the print fails with a
// reason that names the folder, told to the person (nothing logged, no run-time error), and the window stays
// open and goes on working; an empty TMPDIR is no TMPDIR.
TEST_F(PrintWithoutQueue, ATemporaryFolderThatCannotTakeTheJobFailsThePrintAndTheWindowGoesOn) {
  std::ofstream(dir / "plain") << "a file";
  struct Case {
    const char* what;
    std::string tmpdir;
    std::string reason;  // how the reason begins
  };
  const Case cases[] = {
      {"missing", path("missing"),
       "Cannot make the job's document in the temporary folder \"" + path("missing") + "\": No such file or directory"},
      {"a regular file", path("plain"),
       "Cannot make the job's document in the temporary folder \"" + path("plain") + "\": Not a directory"},
      {"empty, so /tmp", "", "Cannot reach the print server"},
  };
  auto w = open_on(5);
  ASSERT_TRUE(w.valid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      file_faults::TmpdirSet tmpdir(c.tmpdir);
      printing::testing::expect_print_failed(*ui, *w->dw_temp);
      EXPECT_TRUE(pb::person::click(*w->cb_print));
    }
    EXPECT_EQ(w->dw_temp->last_error().rfind(c.reason, 0), 0u) << w->dw_temp->last_error();
    EXPECT_TRUE(host::user_log().empty());
    EXPECT_TRUE(ui->all_answered()) << ui->pending();
    EXPECT_TRUE(pb::app().errors().empty()) << pb::app().errors().front();
  }
  // The window works on: the next page, and closing.
  ASSERT_TRUE(w.valid());
  EXPECT_TRUE(pb::person::click(*w->pb_next));
  EXPECT_TRUE(pb::person::click(*w->cb_close));
  EXPECT_FALSE(w.valid());
}

// The print button under an address-space limit (ulimit -v) that the print outgrows: the print fails (told
// to the person, not logged, no run-time error), the earlier print file keeps its bytes and
// the window goes on working: the next page, and once the limit is lifted the print. In a fresh child, whose
// Qt application is made by a first print before the limit.
TEST_F(PrintWithoutQueue, AMemoryLimitFailsThePrintAndTheWindowGoesOn) {
  SKIP_ADDRESS_SPACE_LIMIT_UNDER_SANITIZERS();
  child_process::run_fresh([&](child_process::Checks& check) {
    auto w = open_on(3000);
    w->dw_print->modify("datawindow.print.filename=" + pb::quote(path("staff.pdf")));
    check.expect(pb::person::click(*w->cb_print), "the first click");
    check.expect_eq(host::user_log().size(), std::size_t{1}, "the first print logged");
    std::ofstream(path("staff.pdf")) << "yesterday";
    child_process::take_free_heap();
    child_process::take_free_heap();
    child_process::limit_address_space(24u << 20);
    printing::testing::expect_print_failed(*ui, "Not enough memory to print: Cannot allocate memory");
    check.expect(pb::person::click(*w->cb_print), "the click under the limit");
    check.expect_eq(w->dw_temp->last_error(), std::string("Not enough memory to print: Cannot allocate memory"),
                    "the reason");
    check.expect_eq(file_faults::slurp(path("staff.pdf")), std::string("yesterday"), "the earlier file");
    check.expect_eq(host::user_log().size(), std::size_t{1}, "nothing more logged");
    check.expect(ui->all_answered() && ui->messages.size() == 1, "the one message: the print failed");
    check.expect(pb::app().errors().empty(), "no run-time error");
    check.expect(pb::person::click(*w->pb_next), "the next page");
    child_process::lift_address_space_limit();
    check.expect(pb::person::click(*w->cb_print), "the click without the limit");
    check.expect_eq(testcups::read_printed(path("staff.pdf")).pages, static_cast<int>(w->dw_temp->page_count()),
                    "the pages printed");
    check.expect_eq(host::user_log().size(), std::size_t{2}, "the print logged");
    std::filesystem::remove_all(dir);  // the child's own; its TearDown does not run
  }, child_process::kOneHeap);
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
  EXPECT_EQ(printed(5).size(), 5u);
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
  std::unique_ptr<testcups::Server> server;
  START_PRIVATE_CUPS(server);
  server->add_queue("staff");
  server->set_default("staff");
  pb::app().printers() = pb::PrinterRegistry();
  ASSERT_TRUE(pb::person::click(*w->cb_close));
  EXPECT_FALSE(w.valid());
  EXPECT_EQ(server->job_count("staff"), 0);
  EXPECT_TRUE(host::user_log().empty());
  EXPECT_TRUE(ui->messages.empty());
}

}  // namespace
}  // namespace printer::testing
