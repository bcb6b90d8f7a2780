// The run time's printers are the queues of the CUPS server: the printer list and the default printer as the
// built-ins answer them, with each queue's make and model as its driver and its device as its port.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "runtime/application.h"
#include "runtime/builtins.h"
#include "tests/cups/private_server.h"
#include "tests/platform/file_faults.h"

namespace {

namespace fs = std::filesystem;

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

// The user's own default printer wins over the server's: LPDEST, else PRINTER (but "lp"), else the
// user's lpoptions, else the system's. An options file that is no regular file is passed over at once:
// a FIFO without a writer would hold the asking for ever.
TEST_F(MachinePrinters, TheUsersOwnDefaultComesFromTheEnvironmentElseARegularOptionsFile) {
  server->add_queue("archive");
  server->add_queue("ledger", "Acme Ledger 3000");
  server->add_queue("office", "Acme OfficeJet 200");
  server->set_default("ledger");
  const fs::path home = server->folder() / "home";
  const fs::path system = server->folder() / "etc";
  fs::create_directories(home / ".cups");
  fs::create_directories(system);
  const fs::path user_options = home / ".cups" / "lpoptions";
  const fs::path system_options = system / "lpoptions";
  testcups::ScopedEnvironment environment({"HOME", "CUPS_SERVERROOT", "LPDEST", "PRINTER"});
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CUPS_SERVERROOT", system.c_str(), 1);

  struct Case {
    const char* what;
    std::function<void()> make;
    std::string chosen;
  };
  auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
  const Case cases[] = {
      {"nothing of the user's", [] {}, "ledger"},
      {"the user's options", [&] { write(user_options, "Default office\n"); }, "office"},
      {"an instance of the user's",
       [&] { write(user_options, "Dest ledger duplex=yes\nDefault office/draft sides=one-sided\n"); }, "office"},
      {"the system's options", [&] { write(system_options, "Default archive\n"); }, "archive"},
      {"the user's over the system's",
       [&] {
         write(system_options, "Default archive\n");
         write(user_options, "Default office\n");
       },
       "office"},
      {"LPDEST over the options",
       [&] {
         write(user_options, "Default archive\n");
         ::setenv("LPDEST", "office", 1);
         ::setenv("PRINTER", "archive", 1);
       },
       "office"},
      {"PRINTER", [&] { ::setenv("PRINTER", "office", 1); }, "office"},
      {"PRINTER lp, which names no choice", [&] { ::setenv("PRINTER", "lp", 1); }, "ledger"},
      {"options that are a FIFO", [&] { ASSERT_EQ(::mkfifo(user_options.c_str(), 0600), 0); }, "ledger"},
      {"options that are a folder", [&] { fs::create_directory(user_options); }, "ledger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(user_options);
    fs::remove_all(system_options);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    c.make();
    std::string chosen;
    EXPECT_LT(file_faults::seconds_taken([&] { chosen = pb::printgetprinter(); }), file_faults::kComesBackWithin);
    EXPECT_EQ(chosen.substr(0, chosen.find('\t')), c.chosen);
  }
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
