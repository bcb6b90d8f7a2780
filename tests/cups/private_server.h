#pragma once
// A CUPS server of a test's own: cupsd on a fresh folder with its own configuration, spool, state and logs,
// listening on a socket in that folder only, with queues whose jobs a backend of the tests writes into the
// folder. The process (and every program it starts) is pointed at it through CUPS_SERVER while it runs; the
// machine's own server is never asked. Each test starts its own, so tests run in parallel without meeting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testcups {

// Environment variables put back as they were when the scope ends.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::string>& names);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Points libcups and the programs the process starts at `server` (a socket path or host) while it lives,
// with no LPDEST or PRINTER naming a default of the user's; puts the environment back after.
class ScopedServer {
 public:
  explicit ScopedServer(const std::string& server);
  ~ScopedServer();
  ScopedServer(const ScopedServer&) = delete;
  ScopedServer& operator=(const ScopedServer&) = delete;

 private:
  ScopedEnvironment saved_{{"CUPS_SERVER", "LPDEST", "PRINTER"}};
};

// A socket path where no server ever listens.
inline constexpr const char* kNoServer = "/nonexistent/printing-tests/cups.sock";

// A socket listening on a free loopback port with room for `backlog` waiting connections, and its
// "127.0.0.1:port" as CUPS_SERVER names it; throws when there is none.
int listen_on_loopback(std::string& address, int backlog = 64);

// A print server that has stalled: it takes every connection on a loopback port and never answers a
// request. The process is pointed at it while it lives.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // "127.0.0.1:port", as CUPS_SERVER names it.
  const std::string& address() const { return address_; }

 private:
  void take_connections();

  int listening_ = -1;
  std::string address_;
  std::vector<int> taken_;
  std::thread taker_;
  std::unique_ptr<ScopedServer> pointed_;
};

// A job as the queue handed it to the printer: the document and what came with it.
struct Job {
  int id = 0;
  std::filesystem::path document;
  std::string title;
  std::string user;
  std::string copies;
  std::string options;
};

class Server {
 public:
  // Why this machine cannot run a private server (not root, cupsd missing), or "" when it can. Under CI
  // it always can: there a server that does not start is a failure, not a skip.
  static std::string cannot_run();

  // Starts cupsd and points the process at it; throws std::runtime_error saying why when it does not come up.
  Server();
  // Stops cupsd and removes its folder.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& socket() const { return socket_; }
  const std::filesystem::path& folder() const { return folder_; }

  // A queue that takes PDF documents and hands them unchanged to the tests' backend; the queue reports
  // `make_and_model` as its make and model and device_uri(name) as its device.
  void add_queue(const std::string& name, const std::string& make_and_model = "Printing Tests PDF Printer");
  std::string device_uri(const std::string& queue) const;
  // Runs an administration program (lpadmin, cupsdisable, cupsreject, ...) with its arguments against
  // this server; throws when it fails.
  void admin(std::vector<std::string> command);
  void set_default(const std::string& queue) { admin({"lpadmin", "-d", queue}); }
  // printer-state 5: the queue still takes jobs but holds them; `reason`, when given, is the message the
  // queue then reports.
  void stop_queue(const std::string& queue, const std::string& reason = "") {
    admin(with_reason("cupsdisable", reason, queue));
  }
  // The queue refuses new jobs, reporting `reason` when given.
  void reject_jobs(const std::string& queue, const std::string& reason = "") {
    admin(with_reason("cupsreject", reason, queue));
  }
  // Started and taking jobs again, as a new queue is.
  void ready_queue(const std::string& queue) {
    admin({"cupsenable", queue});
    admin({"cupsaccept", queue});
  }

  // The jobs the server knows of for the queue, in any state.
  int job_count(const std::string& queue) const;
  // Waits until the backend has written `count` jobs of the queue and answers them by number; fewer when
  // the time-out comes first.
  std::vector<Job> wait_for_jobs(const std::string& queue, std::size_t count,
                                 std::chrono::seconds timeout = std::chrono::seconds(30)) const;
  // The jobs the backend has written for the queue so far.
  std::vector<Job> jobs(const std::string& queue) const;

  // The scheduler's log and the administration programs' output, for failure messages.
  std::string log() const;

 private:
  static std::vector<std::string> with_reason(const std::string& program, const std::string& reason,
                                              const std::string& queue) {
    if (reason.empty()) return {program, queue};
    return {program, "-r", reason, queue};
  }
  void write_configuration();
  void wait_until_listening();
  void stop();

  std::filesystem::path folder_;
  std::string socket_;
  pid_t pid_ = -1;
  std::unique_ptr<ScopedServer> pointed_;
};

// What pdfinfo reports of a PDF file, by field ("Pages", "Page size", "Title", ...); empty when it fails.
std::map<std::string, std::string> pdfinfo(const std::filesystem::path& pdf);
// The text pdftotext takes out of a PDF file, pages ended by form feeds.
std::string pdftotext(const std::filesystem::path& pdf);

// A PDF as a person or a printer gets it: its pages, their paper and the text on each.
struct PrintedPdf {
  int pages = 0;
  double width = 0, height = 0;  // the paper of the pages, in points
  std::string title;
  std::vector<std::string> texts;  // each page's text, as pdftotext reads it
  bool landscape() const { return width > height; }
};
PrintedPdf read_printed(const std::filesystem::path& pdf);
// A text without its blanks, line ends and form feeds: what a page shows, however a reader spaced it.
std::string squeeze(std::string_view text);

// A word of a page as pdftotext places it, in points from the page's top-left corner.
struct Word {
  std::string text;
  double left = 0, top = 0, width = 0, height = 0;
};
std::vector<Word> words(const std::filesystem::path& pdf, int page);

}  // namespace testcups

// In a test's SetUp or body: starts `server` (a std::unique_ptr<testcups::Server>). Fails the test when the
// server does not come up where it should, and skips it, saying why, where this machine cannot run one.
#define START_PRIVATE_CUPS(server)                                                 \
  do {                                                                             \
    if (std::string why_not_ = testcups::Server::cannot_run(); !why_not_.empty()) \
      GTEST_SKIP() << "no private CUPS server: " << why_not_;                     \
    try {                                                                          \
      (server) = std::make_unique<testcups::Server>();                            \
    } catch (const std::exception& e_) {                                           \
      FAIL() << e_.what();                                                         \
    }                                                                              \
  } while (0)
