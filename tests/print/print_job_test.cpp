// print() without a print file, as the printer gets it: one job on the default queue of the machine's CUPS
// server (a private one here) holding every sheet, named after the report; a queue that would not print
// it now answers -1 and keeps nothing.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/cups/server_faults.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_support.h"

namespace pb::printtest {
namespace {

namespace fs = std::filesystem;

// Whether the folder holds none of the documents print() makes for a job.
bool no_job_document_in(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("print-job-", 0) == 0) return false;
  return true;
}

class PrintJob : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    START_PRIVATE_CUPS(server);
    server->add_queue("counter");
    server->add_queue("ledger", "Acme Ledger 3000");
    server->set_default("ledger");
    // The job's document is made in a folder of the test's own, so that what is left of it shows.
    fs::create_directories(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    PrintTest::TearDown();
  }
  bool no_document_left() const { return no_job_document_in(dir / "tmp"); }

  std::unique_ptr<testcups::Server> server;
};

TEST_F(PrintJob, TheLedgerReachesTheDefaultQueueAsOneJobOfItsPages) {
  auto report = ledger_page(150);
  ASSERT_EQ(report->modify("datawindow.print.documentname='销售台账 五月' datawindow.print.orientation=1"), "");
  ASSERT_EQ(report->print(), 1) << report->last_error();
  auto jobs = server->wait_for_jobs("ledger", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log();
  EXPECT_EQ(jobs[0].title, "销售台账 五月");
  EXPECT_EQ(jobs[0].copies, "1");
  const testcups::PrintedPdf pdf = testcups::read_printed(jobs[0].document);
  const long pages = report->page_count();
  EXPECT_EQ(pdf.pages, pages);
  EXPECT_TRUE(pdf.landscape());
  EXPECT_NEAR(pdf.width, 841.9, 0.5);
  EXPECT_NEAR(pdf.height, 595.3, 0.5);
  ASSERT_EQ(static_cast<long>(pdf.texts.size()), pages);
  expect_shows(pdf.texts.front(), *report, 1);
  expect_shows(pdf.texts.back(), *report, pages);
  EXPECT_EQ(server->job_count("counter"), 0);
  EXPECT_TRUE(no_document_left());
}

TEST_F(PrintJob, CopiesAndARangeComeAsOneJobCollatedOrNot) {
  auto report = ledger_page(150);
  const long pages = report->page_count();
  struct Case {
    const char* settings;
    std::vector<long> sheets;
  };
  const Case cases[] = {
      {"datawindow.print.page.range='1-2' datawindow.print.copies=2 datawindow.print.collate=yes", {1, 2, 1, 2}},
      {"datawindow.print.page.range='1-2' datawindow.print.copies=2 datawindow.print.collate=no", {1, 1, 2, 2}},
      {"datawindow.print.page.range='' datawindow.print.copies=1 datawindow.print.page.rangeinclude=1", {2, 4}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].settings);
    ASSERT_EQ(report->modify(cases[i].settings), "");
    ASSERT_EQ(report->print(), 1) << report->last_error();
    auto jobs = server->wait_for_jobs("ledger", i + 1);
    ASSERT_EQ(jobs.size(), i + 1) << server->log();
    EXPECT_EQ(jobs[i].copies, "1");
    EXPECT_EQ(sheets_of(testcups::read_printed(jobs[i].document), pages), cases[i].sheets);
  }
}

TEST_F(PrintJob, AQueueThatWouldNotPrintItNowAnswersMinusOneAndKeepsNothing) {
  auto report = ledger_page(20);
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  };
  const Case cases[] = {
      {"stopped", [&] { server->stop_queue("ledger", "Out of paper"); },
       "The print queue \"ledger\" is stopped: Out of paper"},
      {"refusing jobs", [&] { server->reject_jobs("ledger", "Toner low"); },
       "The print queue \"ledger\" does not accept jobs: Toner low"},
      {"missing",
       [&] {
         app().printers().add({"gone", "", ""});
         app().printers().set_default("gone");
       }, "The print queue \"gone\" does not exist"},
      {"no printer at all", [&] { app().printers().clear(); }, "No default printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    expect_print_failed(*ui, c.reason);
    EXPECT_EQ(report->print(), -1);
    EXPECT_EQ(report->last_error(), c.reason);
    server->ready_queue("ledger");
  }
  EXPECT_EQ(server->job_count("ledger"), 0);
  EXPECT_EQ(server->job_count("counter"), 0);
  EXPECT_TRUE(no_document_left());
}

// The person cancels the print at its first sheet, midway or at its last: no job reaches the queue and no
// document is left; printed on, the queue takes one job of every page.
TEST_F(PrintJob, ACancelledPrintSendsNoJob) {
  auto report = ledger_page(150);
  const long pages = report->page_count();
  ASSERT_GE(pages, 3);
  for (const long at : {0L, pages / 2, pages - 1}) {
    SCOPED_TRACE("cancelled at sheet " + std::to_string(at + 1) + " of " + std::to_string(pages));
    ui->cancel_progress_at(at);
    EXPECT_EQ(report->print(), -1);
    EXPECT_EQ(report->last_error(), "The print was cancelled");
    EXPECT_TRUE(no_document_left());
  }
  EXPECT_TRUE(ui->messages.empty());
  ASSERT_EQ(report->print(), 1) << report->last_error();
  auto jobs = server->wait_for_jobs("ledger", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log();
  EXPECT_EQ(testcups::read_printed(jobs[0].document).pages, pages);
  EXPECT_EQ(server->job_count("ledger"), 1);
}

// A ledger report for a print() that finds no print server to take it.
class PrintJobWithoutServer : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ASSERT_EQ(report.set_dataobject("d_sales_ledger"), 1);
    report.importstring(example::ledger(3));
  }
  DataStore report;
};

TEST_F(PrintJobWithoutServer, NoPrintServerAnswersMinusOne) {
  testcups::ScopedServer nowhere(testcups::kNoServer);
  app().printers().set({{"ledger", "", ""}}, "ledger");
  expect_print_failed(*ui, report);
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error().rfind("Cannot reach the print server", 0), 0u) << report.last_error();

  // Asked for its default printer, the machine answers why it has none.
  ui = std::make_shared<ScriptedUi>();
  reset_application(ui);
  expect_print_failed(*ui, report);
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error().rfind("Cannot reach the print server", 0), 0u) << report.last_error();
}

// A server that takes the connection and never answers holds print() for seconds, not minutes, whether
// print() asks it for the default printer or goes straight to a queue the application named.
TEST_F(PrintJobWithoutServer, AServerThatNeverAnswersGivesMinusOneWithinSeconds) {
  testcups::SilentServer stalled;
  const std::string reason = "The print server \"" + stalled.address() + "\" does not answer";
  const std::function<void()> ways[] = {
      [] {},  // the machine's default
      [] { app().printers().set({{"ledger", "", ""}}, "ledger"); },
  };
  for (const auto& choose_printer : ways) {
    choose_printer();
    int rc = 0;
    expect_print_failed(*ui, reason);
    EXPECT_LT(file_faults::seconds_taken([&] { rc = report.print(); }), file_faults::kComesBackWithin);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(report.last_error(), reason);
  }
}

// A host with few descriptors left: print() answers -1 naming the want with the system's "Too many open
// files", whichever descriptor it could not have (the question's socket, the job's document, the job's
// socket or its watch), asking for the default printer or going straight to a named one. In a fresh child
// (Qt's threads do not survive a plain fork) whose own children try each count of free descriptors until
// the job goes through.
TEST_F(PrintJobWithoutServer, TooFewDescriptorsAreNamedAsTheCause) {
  SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testcups::MisbehavingServer server([](const testcups::MisbehavingServer::Request&) {
          return testcups::MisbehavingServer::Reply{};
        });
        fs::create_directories(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        auto documents = [&] {
          int n = 0;
          for (const auto& request : server.requests()) n += request.operation == IPP_OP_SEND_DOCUMENT;
          return n;
        };
        std::string failures;
        for (const bool named : {false, true}) {
          int printed = 0;
          for (int free = 0; free <= 8 && printed < 2; ++free) {
            const int before = documents();
            failures += child_process::run([&](child_process::Checks& c) {
              if (named) app().printers().set({{"ledger", "", ""}}, "ledger");
              // The host has printed before: its Qt application runs.
              c.expect(report.print() == 1, "the first print: " + report.last_error());
              // Whether this count is enough is what the child finds: the person answers whatever box comes.
              ui->on_unexpected = [](const std::string&) {};
              const child_process::FreeDescriptors few(free);
              const int rc = report.print();
              c.expect(rc == 1 || report.last_error().ends_with(": Too many open files"),
                       std::to_string(free) + " free: " + report.last_error());
              c.expect(rc == 1 ? ui->messages.empty()
                               : ui->messages.size() == 1 &&
                                     printing::testing::is_print_failed(ui->messages[0], report.last_error()),
                       std::to_string(free) + " free: the person told of a failure, and only of one");
            });
            printed = documents() - before;
          }
          if (printed < 2) failures += std::string(named ? "the named" : "the default") + " printer never printed\n";
        }
        const bool left = !no_job_document_in(dir / "tmp");
        std::fprintf(stderr, "%s%s\n", failures.c_str(), left ? "a job's document left behind" : "");
        fs::remove_all(dir);  // the child's own; TearDown does not run after the exit
        std::_Exit(failures.empty() && !left ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A print server that is slow, breaks off, garbles its answers, is no print server at all or swallows the
// document: print() answers -1 within the bound of the request it was on, says what happened, removes its
// document and leaves no job behind. Asking for the default printer is the question's fault; a printer the
// application names goes straight to the job.
// A server fault, met by print() of the machine's default printer (the question's faults) or of a printer
// the application names (the job's).
struct PrintFault {
  testcups::ServerFault fault;
  bool named_printer = false;
  std::string name = fault.name;
};
void PrintTo(const PrintFault& f, std::ostream* out) { *out << f.name; }

class PrintWithFaultyServer : public PrintJobWithoutServer, public ::testing::WithParamInterface<PrintFault> {
 protected:
  void SetUp() override {
    PrintJobWithoutServer::SetUp();
    fs::create_directories(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    PrintJobWithoutServer::TearDown();
  }
};

TEST_P(PrintWithFaultyServer, AnswersMinusOneInTimeSayingWhatHappened) {
  const testcups::ServerFault& fault = GetParam().fault;
  testcups::MisbehavingServer server(fault.script);
  if (GetParam().named_printer) app().printers().set({{"ledger", "", ""}}, "ledger");
  int rc = 0;
  expect_print_failed(*ui, fault.reason_at(server.address()));
  const double taken = file_faults::seconds_taken([&] { rc = report.print(); });
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(report.last_error(), fault.reason_at(server.address()));
  EXPECT_LT(taken, fault.bound + testcups::kLateness);
  EXPECT_TRUE(no_job_document_in(dir / "tmp"));
  int created = 0, cancelled = 0;
  for (const auto& request : server.requests()) {
    created += request.operation == IPP_OP_CREATE_JOB;
    cancelled += request.operation == IPP_OP_CANCEL_JOB && request.job_id == testcups::MisbehavingServer::kJob;
  }
  // A job the server made is cancelled; no other is made.
  EXPECT_EQ(cancelled, fault.cancels ? 1 : 0);
  EXPECT_EQ(created, fault.cancels ? 1 : 0);
}

std::vector<PrintFault> print_faults() {
  std::vector<PrintFault> out;
  for (auto& f : testcups::question_faults()) out.push_back({f, false});
  for (auto& f : testcups::job_faults()) out.push_back({f, true});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Server, PrintWithFaultyServer, ::testing::ValuesIn(print_faults()), testcups::FaultName{});

}  // namespace
}  // namespace pb::printtest
