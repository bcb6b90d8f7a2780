// The printer list of the print-setup dialog: built from the run time's printers, default first, with the
// driver and port the host's printer object answers. The choice is shown, never applied.
#include <chrono>

#include "tests/cups/private_server.h"
#include "tests/cups/server_faults.h"
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup {
namespace {

namespace person = pb::person;
using Request = host::n_printer::Request;

std::vector<std::string> items_of(const pb::DropDownListBox& list) {
  std::vector<std::string> out;
  for (int i = 1; i <= list.totalitems(); ++i) out.push_back(list.item(i));
  return out;
}

class Printers : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    open_report();
  }
  void install(std::vector<pb::PrinterInfo> printers, std::string default_name) {
    pb::app().printers().set(std::move(printers), std::move(default_name));
  }
  // What the printer page shows right after opening.
  struct Shown {
    std::vector<std::string> items;
    int selected = -1;
    std::string driver, port;
  };
  Shown open_and_look() {
    Shown s;
    run([&](w_printer& w) {
      auto& pp = *w.tab_print->tabpage_printer;
      s = {items_of(*pp.ddlb_printerlist), pp.ddlb_printerlist->selected_index(), pp.st_driver->text,
           pp.st_port->text};
      person::click(*w.cb_exit);
    });
    return s;
  }
};

TEST_F(Printers, DefaultPrinterComesFirstAndIsShownWithItsDriverAndPort) {
  install({{"P1", "HP LaserJet", "LPT1:"}, {"P2", "Epson LQ", "USB001"}, {"P3", "PDF", "FILE:"}}, "P2");
  Shown s = open_and_look();
  EXPECT_EQ(s.items, (std::vector<std::string>{"P2", "P1", "P3"}));
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(s.driver, "Epson LQ");
  EXPECT_EQ(s.port, "USB001");
  EXPECT_EQ(host::n_printer::requests(),
            (std::vector<Request>{{"of_getdrivername", "P2"}, {"of_getportname", "P2"}}));
}

TEST_F(Printers, DefaultNameIsSkippedWhereverItRecursOtherNamesAreListedAsOften) {
  install({{"P1", "d1", "p1"}, {"P2", "d2", "p2"}, {"P1", "d1", "p1"}, {"P2", "d2", "p2"}}, "P2");
  EXPECT_EQ(open_and_look().items, (std::vector<std::string>{"P2", "P1", "P1"}));
}

TEST_F(Printers, WithoutADefaultPrinterAnEmptyItemLeadsTheList) {
  install({{"P1", "d1", "p1"}, {"P2", "d2", "p2"}}, "");
  Shown s = open_and_look();
  EXPECT_EQ(s.items, (std::vector<std::string>{"", "P1", "P2"}));
  EXPECT_EQ(s.selected, 1);
  // The host is asked about the empty name and knows no such printer.
  EXPECT_EQ(s.driver, "");
  EXPECT_EQ(s.port, "");
  EXPECT_EQ(host::n_printer::requests(), (std::vector<Request>{{"of_getdrivername", ""}, {"of_getportname", ""}}));
}

TEST_F(Printers, WithNoPrinterAtAllTheLabelsKeepTheirDesignTexts) {
  install({}, "");
  Shown s = open_and_look();
  EXPECT_TRUE(s.items.empty());
  EXPECT_EQ(s.selected, 0);
  EXPECT_EQ(s.driver, "未知");
  EXPECT_EQ(s.port, "LPT1:");
  EXPECT_TRUE(host::n_printer::requests().empty());
}

TEST_F(Printers, ChoosingAPrinterShowsItsDriverAndPortButChangesNoReport) {
  install({{"Office", "HP LaserJet", "LPT1:"}, {"  Office  ", "ignored", "ignored"}, {"   ", "x", "y"},
           {"Blank", "", ""}},
          "Office");
  open_report(1, "datawindow.print.orientation=2 datawindow.print.paper.size=9");
  auto before = print_props();
  run([&](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    ASSERT_EQ(items_of(*pp.ddlb_printerlist), (std::vector<std::string>{"Office", "  Office  ", "   ", "Blank"}));
    host::n_printer::requests().clear();

    person::choose(*pp.ddlb_printerlist, 4);  // the host answers empty texts
    EXPECT_EQ(pp.st_driver->text, "");
    EXPECT_EQ(pp.st_port->text, "");

    person::choose(*pp.ddlb_printerlist, 2);  // asked without the outer blanks
    EXPECT_EQ(pp.st_driver->text, "HP LaserJet");
    EXPECT_EQ(pp.st_port->text, "LPT1:");

    person::choose(*pp.ddlb_printerlist, 3);  // blanks only: nobody is asked, nothing changes
    EXPECT_EQ(pp.st_driver->text, "HP LaserJet");
    EXPECT_EQ(host::n_printer::requests(),
              (std::vector<Request>{{"of_getdrivername", "Blank"},
                                    {"of_getportname", "Blank"},
                                    {"of_getdrivername", "Office"},
                                    {"of_getportname", "Office"}}));
    person::click(*w.cb_ok);
  });
  auto after = print_props();
  EXPECT_EQ(after, before);
  EXPECT_EQ(prop("datawindow.print.printername"), "");
}

TEST_F(Printers, AFailingHostQuestionLeavesBothLabelsAsTheyWere) {
  install({{"P1", "d1", "p1"}, {"P2", "d2", "p2"}}, "P1");
  run([&](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    host::n_printer::request_hook() = [](const Request& r) {
      if (r.function == "of_getportname") throw pb::RuntimeError("printer port unavailable");
    };
    person::choose(*pp.ddlb_printerlist, 2);
    EXPECT_EQ(pp.st_driver->text, "d1");
    EXPECT_EQ(pp.st_port->text, "p1");
    EXPECT_EQ(pb::app().errors().size(), 1u);
    host::n_printer::request_hook() = nullptr;
    person::choose(*pp.ddlb_printerlist, 2);
    EXPECT_EQ(pp.st_driver->text, "d2");
    EXPECT_EQ(pp.st_port->text, "p2");
    person::click(*w.cb_exit);
  });
}

TEST_F(Printers, EveryOpeningBuildsTheListAfresh) {
  install({{"P1", "d1", "p1"}, {"P2", "d2", "p2"}}, "P1");
  EXPECT_EQ(open_and_look().items, (std::vector<std::string>{"P1", "P2"}));
  pb::app().printers().add({"P3", "d3", "p3"});
  EXPECT_EQ(open_and_look().items, (std::vector<std::string>{"P1", "P2", "P3"}));
}

TEST_F(Printers, TheMachinesQueuesAreListedDefaultFirstWithEachQueuesMakeAndDevice) {
  std::unique_ptr<testcups::Server> server;
  START_PRIVATE_CUPS(server);
  server->add_queue("archive", "Printing Tests PDF Printer");
  server->add_queue("ledger", "Acme Ledger 3000");
  server->add_queue("office", "Acme OfficeJet 200");
  server->set_default("ledger");

  Shown s = open_and_look();
  EXPECT_EQ(s.items, (std::vector<std::string>{"ledger", "archive", "office"}));
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(s.driver, "Acme Ledger 3000");
  EXPECT_EQ(s.port, server->device_uri("ledger"));
  run([&](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    person::choose(*pp.ddlb_printerlist, 3);
    EXPECT_EQ(pp.st_driver->text, "Acme OfficeJet 200");
    EXPECT_EQ(pp.st_port->text, server->device_uri("office"));
    person::click(*w.cb_exit);
  });
}

// A broken server's names, makes and devices with tabs and line ends: a queue whose name holds one is not
// listed (no line of the list can carry it, and a job must go to the real name); a make or device is shown
// with blanks for them. Each queue stays one item, with its own driver and port.
TEST_F(Printers, ControlCharactersNeitherSplitAQueueNorNameOne) {
  testcups::MisbehavingServer server([](const testcups::MisbehavingServer::Request&) {
    testcups::MisbehavingServer::Reply reply;
    reply.lineup = std::make_shared<const testcups::MisbehavingServer::Lineup>(testcups::MisbehavingServer::Lineup{
        {{"ledger", "Acme\tLedger\n3000", "socket://ledger.example:9100\r\n"},
         {"led\tger", "Acme Ledger 3000", "socket://led.example:9100"},
         {"office\nannex", "Acme OfficeJet 200", "socket://office.example:9100"},
         {"counter\r", "Acme Counter", "socket://counter.example:9100"},
         {"archive", "Acme \x1b[31mArchive", "socket://archive.example:9100"}},
        "ledger"});
    return reply;
  });
  Shown s = open_and_look();
  EXPECT_EQ(s.items, (std::vector<std::string>{"ledger", "archive"}));
  EXPECT_EQ(s.driver, "Acme Ledger 3000");
  EXPECT_EQ(s.port, "socket://ledger.example:9100  ");
  run([&](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    person::choose(*pp.ddlb_printerlist, 2);
    EXPECT_EQ(pp.st_driver->text, "Acme  [31mArchive");
    EXPECT_EQ(pp.st_port->text, "socket://archive.example:9100");
    person::click(*w.cb_exit);
  });
}

// A print server that takes the connection and never answers: the dialog asks it once, for a few seconds,
// and opens with no printer; the host is asked about none.
TEST_F(Printers, AServerThatNeverAnswersIsAskedOnceAndTheDialogOpensWithNoPrinter) {
  testcups::SilentServer stalled;
  const auto start = std::chrono::steady_clock::now();
  Shown s = open_and_look();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_TRUE(s.items.empty());
  EXPECT_EQ(s.driver, "未知");
  EXPECT_TRUE(host::n_printer::requests().empty());
  EXPECT_EQ(pb::app().printers().no_default_reason(),
            "The print server \"" + stalled.address() + "\" does not answer");
}

// A print server that is slow, breaks off, garbles its answers or is no print server at all: the dialog
// opens within the question's bound with what the server told in time, and the run time says why there
// is no default printer.
class PrintersOfAFaultyServer : public Printers, public ::testing::WithParamInterface<testcups::ServerFault> {};

TEST_P(PrintersOfAFaultyServer, OpenInTimeWithWhatTheServerToldAndWhyThereIsNoDefault) {
  const testcups::ServerFault& fault = GetParam();
  testcups::MisbehavingServer server(fault.script);
  const auto start = std::chrono::steady_clock::now();
  Shown s = open_and_look();
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited.count(), fault.bound + testcups::kLateness);
  std::vector<std::string> items;
  if (!fault.listed.empty()) items.push_back("");  // no default leads the list with an empty item
  items.insert(items.end(), fault.listed.begin(), fault.listed.end());
  EXPECT_EQ(s.items, items);
  EXPECT_EQ(pb::app().printers().no_default_reason(), fault.reason_at(server.address()));
  EXPECT_EQ(host::n_printer::requests().empty(), fault.listed.empty());
}

INSTANTIATE_TEST_SUITE_P(Server, PrintersOfAFaultyServer, ::testing::ValuesIn(testcups::question_faults()),
                         testcups::FaultName{});

}  // namespace
}  // namespace printsetup
