// The run time's printers are the queues of the CUPS server: the printer list and the default printer as the
// built-ins answer them, with each queue's make and model as its driver and its device as its port.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/application.h"
#include "runtime/builtins.h"
#include "tests/cups/private_server.h"

namespace {

std::string line(const std::string& name, const std::string& driver, const std::string& port) {
  return name + "\t" + driver + "\t" + port;
}

class MachinePrinters : public ::testing::Test {
 protected:
  void SetUp() override {
    START_PRIVATE_CUPS(server);
    pb::reset_application();
  }
  void TearDown() override { pb::reset_application(); }

  // A queue's line in the printer list.
  std::string queue(const std::string& name, const std::string& model) {
    return line(name, model, server->device_uri(name));
  }

  std::unique_ptr<testcups::Server> server;
};

TEST_F(MachinePrinters, AreTheServersQueuesByNameEachWithItsMakeAndModelAndDevice) {
  server->add_queue("office", "Acme OfficeJet 200");
  server->add_queue("ledger", "Acme Ledger 3000");
  server->add_queue("archive", "Printing Tests PDF Printer");
  server->set_default("office");

  EXPECT_EQ(pb::printgetprinters(), queue("archive", "Printing Tests PDF Printer") + "\n" +
                                        queue("ledger", "Acme Ledger 3000") + "\n" +
                                        queue("office", "Acme OfficeJet 200"));
  EXPECT_EQ(pb::printgetprinter(), queue("office", "Acme OfficeJet 200"));
  // The host's printer object answers from the same queues.
  const pb::PrinterInfo* ledger = pb::app().printers().find("ledger");
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(ledger->driver, "Acme Ledger 3000");
  EXPECT_EQ(ledger->port, server->device_uri("ledger"));
}

TEST_F(MachinePrinters, AServerWithoutQueuesGivesNoPrinterAndNoDefault) {
  EXPECT_EQ(pb::printgetprinters(), "");
  EXPECT_EQ(pb::printgetprinter(), "");
  EXPECT_TRUE(pb::app().printers().list().empty());
}

TEST_F(MachinePrinters, QueuesAddedRemovedOrMadeDefaultWhileTheProgramRunsShowAtTheNextAsking) {
  server->add_queue("ledger", "Acme Ledger 3000");
  EXPECT_EQ(pb::printgetprinters(), queue("ledger", "Acme Ledger 3000"));
  EXPECT_EQ(pb::printgetprinter(), "");  // queues, but no default

  server->add_queue("office", "Acme OfficeJet 200");
  server->set_default("office");
  EXPECT_EQ(pb::printgetprinters(), queue("ledger", "Acme Ledger 3000") + "\n" + queue("office", "Acme OfficeJet 200"));
  EXPECT_EQ(pb::printgetprinter(), queue("office", "Acme OfficeJet 200"));

  server->admin({"lpadmin", "-x", "office"});
  EXPECT_EQ(pb::printgetprinters(), queue("ledger", "Acme Ledger 3000"));
  EXPECT_EQ(pb::printgetprinter(), "");
  EXPECT_EQ(pb::app().printers().find("office"), nullptr);
}

TEST_F(MachinePrinters, PrintersTheHostAddsFollowTheQueuesAndASetListReplacesThemForGood) {
  server->add_queue("ledger", "Acme Ledger 3000");
  server->set_default("ledger");
  pb::PrinterRegistry& printers = pb::app().printers();
  printers.add({"Counter", "ESC/POS", "COM1"});
  const std::string counter = line("Counter", "ESC/POS", "COM1");
  EXPECT_EQ(pb::printgetprinters(), queue("ledger", "Acme Ledger 3000") + "\n" + counter);
  EXPECT_EQ(pb::printgetprinter(), queue("ledger", "Acme Ledger 3000"));

  // Still there after the server is asked again, behind a queue that came meanwhile.
  server->add_queue("office", "Acme OfficeJet 200");
  EXPECT_EQ(pb::printgetprinters(), queue("ledger", "Acme Ledger 3000") + "\n" +
                                        queue("office", "Acme OfficeJet 200") + "\n" + counter);
  // The application's own choice of default wins over the server's.
  printers.set_default("Counter");
  EXPECT_EQ(pb::printgetprinter(), counter);

  printers.set({{"P1", "d1", "p1"}}, "P1");
  server->add_queue("archive");
  EXPECT_EQ(pb::printgetprinters(), line("P1", "d1", "p1"));
  EXPECT_EQ(pb::printgetprinter(), line("P1", "d1", "p1"));
  printers.clear();
  EXPECT_EQ(pb::printgetprinters(), "");
  EXPECT_EQ(pb::printgetprinter(), "");
}

// Needs no server of its own: none answers at all.
TEST(MachinePrintersWithoutServer, NoPrinterAndNoDefaultYetTheHostsOwnPrintersStillCount) {
  testcups::ScopedServer nowhere(testcups::kNoServer);
  pb::reset_application();
  EXPECT_EQ(pb::printgetprinters(), "");
  EXPECT_EQ(pb::printgetprinter(), "");

  pb::app().printers().add({"Counter", "ESC/POS", "COM1"});
  EXPECT_EQ(pb::printgetprinters(), "Counter\tESC/POS\tCOM1");
  EXPECT_EQ(pb::printgetprinter(), "");
  pb::app().printers().set_default("Counter");
  EXPECT_EQ(pb::printgetprinter(), "Counter\tESC/POS\tCOM1");
  pb::reset_application();
}

}  // namespace
