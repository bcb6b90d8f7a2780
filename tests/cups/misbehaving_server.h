#pragma once
// A print server of a test's own on a loopback port that answers each request as the test's script says:
// at once, or as a slow, broken or foreign server answers (a byte at a time, half an answer, bytes that are
// no HTTP, a web page, nothing at all). Its queue is "ledger", idle and taking jobs, unless a reply lists
// others; a job it makes is number 77. The process is pointed at it while it lives. Every connection is served on a thread of its
// own, so that an answer held back holds no other connection.
#include <cups/ipp.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/cups/private_server.h"

namespace testcups {

class MisbehavingServer {
 public:
  // How an answer goes back.
  enum class Way {
    whole,     // at once
    drip,      // a byte at a time, `bytes_per_second` of them
    cut,       // its first half, and then the connection is closed
    hang_up,   // nothing: the connection is closed
    garbage,   // bytes that are no HTTP, and then the connection is closed
    web_page,  // an ordinary web server's page: HTTP 404 with text/html
    login,     // HTTP 401, asking for a login in a scheme no client knows
    none,      // nothing: the request is read and the connection held, unanswered
    tls_stall,  // HTTP 426 asking for TLS; asked to switch, it agrees (101) and says nothing more
  };
  // A queue as the server lists it.
  struct Queue {
    std::string name, make_and_model, device_uri;
  };
  // The queues the server lists, and the name it gives as its default.
  struct Lineup {
    std::vector<Queue> queues;
    std::string default_name;
  };
  struct Reply {
    Way way = Way::whole;
    double bytes_per_second = 10;
    // The answer's IPP status and status message, for a server that refuses what it is asked.
    ipp_status_t status = IPP_STATUS_OK;
    std::string message;
    // The queues a list of them names and the default; none: "ledger" alone, the default.
    std::shared_ptr<const Lineup> lineup = nullptr;
  };
  // A request as the server read it.
  struct Request {
    ipp_op_t operation = IPP_OP_CUPS_INVALID;
    int job_id = 0;
    std::size_t document_bytes = 0;  // what came after the attributes
    bool upgrade = false;            // it asks to switch the connection to TLS
  };
  using Script = std::function<Reply(const Request&)>;

  static constexpr int kJob = 77;

  explicit MisbehavingServer(Script script);
  ~MisbehavingServer();
  MisbehavingServer(const MisbehavingServer&) = delete;
  MisbehavingServer& operator=(const MisbehavingServer&) = delete;

  // "127.0.0.1:port", as CUPS_SERVER names it.
  const std::string& address() const { return address_; }
  // The requests read so far, in the order they came.
  std::vector<Request> requests() const;

 private:
  void take_connections();
  void serve(int fd);
  bool answer(int fd, const Request& request, const Reply& reply, const std::string& bytes);
  // Waits `seconds` unless the server is stopping; false when it is.
  bool pause(double seconds);

  Script script_;
  int listening_ = -1;
  std::string address_;
  mutable std::mutex lock_;
  std::condition_variable stopping_;
  bool stop_ = false;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
  std::vector<Request> requests_;
  std::thread taker_;
  std::unique_ptr<ScopedServer> pointed_;
};

}  // namespace testcups
