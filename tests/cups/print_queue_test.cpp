// Print jobs on CUPS: a PDF sent to a queue reaches the printer whole as one job of one copy, and a queue
// that would not print it now (stopped, refusing jobs, missing) answers why and keeps no job.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/print_queue.h"
#include "tests/cups/private_server.h"
#include "tests/cups/server_faults.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"

namespace {

namespace fs = std::filesystem;
using pb::print_queue::Result;
using pb::print_queue::Status;

// A PDF of `pages` pages of the given size in points, each saying "Page n".
std::string small_pdf(int pages, int width = 595, int height = 842) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int p = 1; p <= pages; ++p) {
    int page = static_cast<int>(objects.size()) + 1;
    std::string text = "BT /F1 24 Tf 72 720 Td (Page " + std::to_string(p) + ") Tj ET";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    kids += std::to_string(page) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    std::string n = std::to_string(off);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class PrintQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    START_PRIVATE_CUPS(server);
    server->add_queue("ledger", "Acme Ledger 3000");
    // A copies default of the queue's own must not multiply what the caller has already multiplied.
    server->admin({"lpadmin", "-p", "ledger", "-o", "copies-default=3"});
  }
  // A PDF file of the test's.
  std::string pdf_file(const std::string& bytes) {
    fs::path path = server->folder() / "sent.pdf";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::unique_ptr<testcups::Server> server;
};

TEST_F(PrintQueue, ADocumentArrivesWholeAsOneJobOfOneCopyUnderItsTitle) {
  const std::string pdf = small_pdf(3);
  struct Way {
    const char* name;
    std::function<Result(const std::string& title)> submit;
  };
  const std::vector<Way> ways = {
      {"from a file", [&](const std::string& title) { return pb::print_queue::submit_file("ledger", pdf_file(pdf), title); }},
      {"from memory", [&](const std::string& title) { return pb::print_queue::submit("ledger", pdf, title); }},
  };
  std::size_t sent = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string title = std::string("员工工资表 ") + way.name;
    Result r = way.submit(title);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_GT(r.job_id, 0);
    auto jobs = server->wait_for_jobs("ledger", ++sent);
    ASSERT_EQ(jobs.size(), sent) << server->log();
    const testcups::Job& job = jobs.back();
    EXPECT_EQ(job.id, r.job_id);
    EXPECT_EQ(job.title, title);
    EXPECT_EQ(job.copies, "1");
    EXPECT_EQ(file_faults::slurp(job.document), pdf);
    EXPECT_EQ(testcups::pdfinfo(job.document)["Pages"], "3");
    EXPECT_EQ(testcups::pdftotext(job.document), "Page 1\n\n\fPage 2\n\n\fPage 3\n\n\f");
  }
}

TEST_F(PrintQueue, ATitleTheServerWouldNotTakeAsAJobNameStillNamesTheJob) {
  struct Case {
    std::string title;
    std::string name;  // the job's name at the printer
  };
  const std::vector<Case> cases = {
      {std::string(300, 'x'), std::string(255, 'x')},
      // A character that would be cut in two goes whole.
      {std::string(254, 'x') + "工资", std::string(254, 'x')},
      {std::string(252, 'x') + "工资", std::string(252, 'x') + "工"},
      {"Ledger\tMay\r\n", "Ledger May  "},
      {"", "Untitled"},
  };
  for (const Case& c : cases) ASSERT_TRUE(pb::print_queue::submit("ledger", small_pdf(1), c.title).ok());
  auto jobs = server->wait_for_jobs("ledger", cases.size());
  ASSERT_EQ(jobs.size(), cases.size()) << server->log();
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(jobs[i].title, cases[i].name) << i;
}

TEST_F(PrintQueue, AQueueThatWouldNotPrintNowAnswersWhyAndKeepsNoJob) {
  struct Case {
    const char* name;
    std::function<void(testcups::Server&)> make;
    std::string queue;
    Status status;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"stopped", [](testcups::Server& s) { s.stop_queue("ledger", "Out of paper"); }, "ledger",
       Status::stopped, "The print queue \"ledger\" is stopped: Out of paper"},
      {"refusing jobs", [](testcups::Server& s) { s.reject_jobs("ledger", "Toner low"); }, "ledger",
       Status::not_accepting, "The print queue \"ledger\" does not accept jobs: Toner low"},
      {"missing", [](testcups::Server&) {}, "nosuchqueue", Status::no_such_queue,
       "The print queue \"nosuchqueue\" does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->ready_queue("ledger");
    c.make(*server);
    Result r = pb::print_queue::submit(c.queue, small_pdf(1), "Ledger");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(server->job_count("ledger"), 0);
  }
  // Started and accepting again, the queue prints nothing that was refused.
  server->ready_queue("ledger");
  ASSERT_TRUE(pb::print_queue::submit("ledger", small_pdf(2), "After").ok());
  auto jobs = server->wait_for_jobs("ledger", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log();
  EXPECT_EQ(jobs[0].title, "After");
}

TEST_F(PrintQueue, ADocumentThatCannotBeReadMakesNoJob) {
  for (const fs::path& path : {server->folder() / "no-such.pdf", server->folder() / "jobs"}) {
    SCOPED_TRACE(path.string());
    Result r = pb::print_queue::submit_file("ledger", path.string(), "Ledger");
    EXPECT_EQ(r.status, Status::unreadable);
    EXPECT_EQ(r.reason, "Cannot read the document \"" + path.string() + "\"");
  }
  EXPECT_EQ(server->job_count("ledger"), 0);
}

// Needs no server of its own: none answers at all.
TEST(PrintQueueWithoutServer, AJobForAServerThatIsNotThereFailsSayingSo) {
  testcups::ScopedServer nowhere(testcups::kNoServer);
  Result r = pb::print_queue::submit("ledger", small_pdf(1), "Ledger");
  EXPECT_EQ(r.status, Status::no_server);
  EXPECT_EQ(r.reason.rfind(std::string("Cannot reach the print server \"") + testcups::kNoServer + "\"", 0), 0u)
      << r.reason;
}

// The locale of the user's environment for a scope, as a host application takes it (Qt does at its start).
class UsersLocale {
 public:
  UsersLocale() : previous_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, ""); }
  ~UsersLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  UsersLocale(const UsersLocale&) = delete;
  UsersLocale& operator=(const UsersLocale&) = delete;

 private:
  std::string previous_;
};

// A server that cannot be reached is named with what the system said of the connect, in English whatever
// the user's locale: a socket that is not there, a socket or a port nobody listens on.
TEST(PrintQueueWithoutServer, AServerThatCannotBeReachedIsNamedWithWhatHappened) {
  UsersLocale users;
  const fs::path folder = fs::temp_directory_path() / ("print_queue_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A socket bound but not listening: connecting to it is refused.
  const std::string deaf = (folder / "deaf.sock").string();
  const int bound = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::strncpy(at.sun_path, deaf.c_str(), sizeof at.sun_path - 1);
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << std::strerror(errno);
  // A loopback port nobody listens on any more.
  std::string closed;
  ::close(testcups::listen_on_loopback(closed));

  struct Case {
    std::string server;
    std::string why;
  };
  const Case cases[] = {
      {testcups::kNoServer, "No such file or directory"},
      {deaf, "Connection refused"},
      {closed, "Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    testcups::ScopedServer pointed(c.server);
    const std::string reason = "Cannot reach the print server \"" + c.server + "\": " + c.why;
    EXPECT_EQ(pb::print_queue::machine_queues().problem, reason);
    const Result r = pb::print_queue::submit("ledger", small_pdf(1), "Ledger");
    EXPECT_EQ(r.status, Status::no_server);
    EXPECT_EQ(r.reason, reason);
  }
  ::close(bound);
  fs::remove_all(folder);
}

// libcups reads its client settings before it asks anything, and would wait on a FIFO for ever: settings
// that are no regular file fail the question and the job at once, saying so.
TEST(PrintQueueWithoutServer, ClientSettingsThatAreNoRegularFileHoldNothing) {
  const fs::path home = fs::temp_directory_path() / ("print_queue_home_" + std::to_string(::getpid()));
  fs::create_directories(home / ".cups");
  const fs::path settings = home / ".cups" / "client.conf";
  ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
  testcups::ScopedEnvironment environment({"HOME"});
  ::setenv("HOME", home.c_str(), 1);
  testcups::ScopedServer nowhere(testcups::kNoServer);
  const std::string reason = "Cannot read the print client's settings \"" + settings.string() + "\": not a regular file";
  pb::PrinterQueues queues;
  EXPECT_LT(file_faults::seconds_taken([&] { queues = pb::print_queue::machine_queues(); }), testcups::kLateness);
  EXPECT_EQ(queues.problem, reason);
  Result r;
  EXPECT_LT(file_faults::seconds_taken([&] { r = pb::print_queue::submit("ledger", small_pdf(1), "Ledger"); }),
            testcups::kLateness);
  EXPECT_EQ(r.status, Status::no_server);
  EXPECT_EQ(r.reason, reason);
  fs::remove_all(home);
}

// A server whose backlog is full takes no connection: the question gives up at its bound.
TEST(PrintQueueWithoutServer, AServerThatTakesNoConnectionIsGivenUpAtTheQuestionsBound) {
  std::string server;
  const int listening = testcups::listen_on_loopback(server, 0);
  sockaddr_in at{};
  socklen_t length = sizeof at;
  ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &length), 0);
  std::vector<int> waiting;  // connections that fill the backlog, never taken
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::connect(waiting.back(), reinterpret_cast<sockaddr*>(&at), sizeof at);
  }
  testcups::ScopedServer pointed(server);
  pb::PrinterQueues queues;
  EXPECT_LT(file_faults::seconds_taken([&] { queues = pb::print_queue::machine_queues(); }), 4 + testcups::kLateness);
  EXPECT_EQ(queues.problem, "Cannot reach the print server \"" + server + "\": Connection timed out");
  for (int fd : waiting) ::close(fd);
  ::close(listening);
}

// A server that takes the connection and never answers: the job and the question for the queues each give
// up within seconds, saying so.
TEST(PrintQueueWithoutServer, AServerThatNeverAnswersIsGivenUpWithinSeconds) {
  testcups::SilentServer stalled;
  const std::string reason = "The print server \"" + stalled.address() + "\" does not answer";
  Result r;
  EXPECT_LT(file_faults::seconds_taken([&] { r = pb::print_queue::submit("ledger", small_pdf(1), "Ledger"); }),
            file_faults::kComesBackWithin);
  EXPECT_EQ(r.status, Status::no_server);
  EXPECT_EQ(r.reason, reason);

  pb::PrinterQueues queues;
  EXPECT_LT(file_faults::seconds_taken([&] { queues = pb::print_queue::machine_queues(); }), 10);
  EXPECT_TRUE(queues.printers.empty());
  EXPECT_EQ(queues.default_name, "");
  EXPECT_EQ(queues.problem, reason);
}

using Reply = testcups::MisbehavingServer::Reply;
using Way = testcups::MisbehavingServer::Way;

// A process with few descriptors left: whichever one the job or the question cannot have (the document,
// a socket, its watch), the reason names the cause with the system's word. With enough of them the job
// reaches the printer.
TEST(PrintQueueWithoutServer, TooFewDescriptorsAreNamedAsTheCause) {
  SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS();
  testcups::MisbehavingServer server([](const testcups::MisbehavingServer::Request&) { return Reply{}; });
  const fs::path pdf = fs::temp_directory_path() / ("print_queue_" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(pdf, std::ios::binary) << small_pdf(1);
  auto documents = [&] {
    int n = 0;
    for (const auto& request : server.requests()) n += request.operation == IPP_OP_SEND_DOCUMENT;
    return n;
  };
  for (int free = 0; free <= 8 && documents() == 0; ++free) {
    const std::string failed = child_process::run([&](child_process::Checks& c) {
      const child_process::FreeDescriptors few(free);
      const Result r = pb::print_queue::submit_file("ledger", pdf.string(), "Ledger");
      c.expect(r.ok() || r.reason.ends_with(": Too many open files"), "the job: " + r.reason);
      const pb::PrinterQueues queues = pb::print_queue::machine_queues();
      c.expect(queues.problem.empty() ? queues.printers.size() == 1 : queues.problem.ends_with(": Too many open files"),
               "the question: " + queues.problem);
    });
    EXPECT_EQ(failed, "") << free << " descriptors free";
  }
  EXPECT_EQ(documents(), 1);
  fs::remove(pdf);
}

// A descriptor for the socket but none for its deadline's watch: a server dripping its answer would hold
// the question past its bound, so the exchange is not begun, saying why.
TEST(PrintQueueWithoutServer, NoDescriptorForTheDeadlinesWatchIsNamedRatherThanTheBoundBroken) {
  SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS();
  testcups::MisbehavingServer server([](const testcups::MisbehavingServer::Request&) {
    Reply drip;
    drip.way = Way::drip;
    return drip;
  });
  const std::string failed = child_process::run([&](child_process::Checks& c) {
    const child_process::FreeDescriptors few(1);
    pb::PrinterQueues queues;
    const double taken = file_faults::seconds_taken([&] { queues = pb::print_queue::machine_queues(); });
    c.expect(taken < 4 + testcups::kLateness, "asked for " + std::to_string(taken) + " s");
    c.expect_eq(queues.problem, "Cannot reach the print server \"" + server.address() + "\": Too many open files",
                "the reason");
  });
  EXPECT_EQ(failed, "");
}

// Client settings that require encryption (CUPS_ENCRYPTION, which libcups reads once a thread): a server
// that does not complete it is named as such.
TEST(PrintQueueWithoutServer, EncryptionTheSettingsRequireAndTheServerDoesNotCompleteIsNamed) {
  testcups::MisbehavingServer server([](const testcups::MisbehavingServer::Request&) {
    Reply stall;
    stall.way = Way::tls_stall;
    return stall;
  });
  testcups::ScopedEnvironment environment({"CUPS_ENCRYPTION"});
  ::setenv("CUPS_ENCRYPTION", "Required", 1);
  pb::PrinterQueues queues;
  double taken = 0;
  std::thread([&] { taken = file_faults::seconds_taken([&] { queues = pb::print_queue::machine_queues(); }); }).join();
  EXPECT_LT(taken, 4 + testcups::kLateness);
  EXPECT_EQ(queues.problem, "The print server \"" + server.address() +
                                "\" did not complete the encrypted connection the client's settings ask for");
}

}  // namespace
