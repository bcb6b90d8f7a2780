/*
 * Takes connections on a loopback socket and gives each a thread that loops: it reads one HTTP
 * request's body, parses the IPP message in it, records what it found, asks the script for a
 * reply, builds the IPP answer and sends it in the way the reply names. The loop ends when a
 * request is broken off or when `answer` returns false. The recorded requests, the connections'
 * descriptors and the stop flag are shared between threads under `lock_`. Shutdown goes in a fixed
 * order: wake whatever blocks or sleeps, join the threads, and only then close the descriptors.
 */
#include "tests/cups/misbehaving_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <strings.h>

namespace testcups {
namespace {

// A request's bytes as they come off the connection.
class Incoming {
 public:
  explicit Incoming(int fd) : fd_(fd) {}

  // A line without its CR LF; none when the connection ends first.
  std::optional<std::string> line() {
    std::size_t end;
    // Bytes past the line stay in `pending_` for the next call, as one recv may bring headers,
    // body and more. The size limit is checked only while no CR LF has been found, and it ends the
    // search as a closed connection would.
    while ((end = pending_.find("\r\n")) == std::string::npos)
      if (pending_.size() > 65536 || !fill()) return std::nullopt;
    std::string out = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    return out;
  }
  // A count of 0 gives an empty string without reading, which callers can tell from a connection
  // that ended early.
  std::optional<std::string> bytes(std::size_t count) {
    while (pending_.size() < count)
      if (!fill()) return std::nullopt;
    std::string out = pending_.substr(0, count);
    pending_.erase(0, count);
    return out;
  }

 private:
  // False both at the end of the stream and on an error. The destructor's shutdown of the socket
  // also ends a blocked recv here.
  bool fill() {
    char buffer[16384];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  std::string pending_;
};

// An HTTP request's body, by its length or its chunks; none when the request is broken off. `upgrade`
// says whether it asks to switch to TLS.
std::optional<std::string> read_body(Incoming& in, bool& upgrade) {
  std::optional<std::string> first = in.line();
  if (!first || first->empty()) return std::nullopt;
  std::size_t length = 0;
  bool chunked = false;
  for (std::optional<std::string> header; (header = in.line()) && !header->empty();) {
    const auto colon = header->find(':');
    if (colon == std::string::npos) continue;
    const std::string name = header->substr(0, colon);
    const std::string value = header->substr(header->find_first_not_of(' ', colon + 1));
    if (::strcasecmp(name.c_str(), "Content-Length") == 0) length = std::strtoul(value.c_str(), nullptr, 10);
    if (::strcasecmp(name.c_str(), "Transfer-Encoding") == 0 && ::strcasecmp(value.c_str(), "chunked") == 0)
      chunked = true;
    if (::strcasecmp(name.c_str(), "Upgrade") == 0 && value.find("TLS") != std::string::npos) upgrade = true;
  }
  // Chunks win over a length. With neither header the length is still 0 and the body is empty.
  if (!chunked) return in.bytes(length);
  std::string body;
  for (;;) {
    std::optional<std::string> size = in.line();
    if (!size) return std::nullopt;
    // The size is hexadecimal and parsing stops at the first other character, so "1a;x" gives 26.
    const std::size_t count = std::strtoul(size->c_str(), nullptr, 16);
    if (count == 0) {
      // Trailers are read up to their empty line, so that the next request on the connection
      // starts at its own first line.
      while (std::optional<std::string> trailer = in.line())
        if (trailer->empty()) return body;
      return std::nullopt;
    }
    std::optional<std::string> chunk = in.bytes(count);
    // The extra line() consumes the CR LF that follows a chunk's data; without it the next size
    // would be read as an empty line.
    if (!chunk || !in.line()) return std::nullopt;
    body += *chunk;
  }
}

// Borrows the string, which must outlive it. After a parse, `at` tells where the IPP attributes
// ended.
struct Cursor {
  const std::string* bytes;
  std::size_t at = 0;
};

ssize_t read_memory(void* context, ipp_uchar_t* buffer, size_t count) {
  auto* cursor = static_cast<Cursor*>(context);
  // `at` never passes the size, so the subtraction cannot wrap; at the end n is 0.
  const std::size_t n = std::min(count, cursor->bytes->size() - cursor->at);
  std::memcpy(buffer, cursor->bytes->data() + cursor->at, n);
  cursor->at += n;
  return static_cast<ssize_t>(n);
}

ssize_t write_memory(void* context, ipp_uchar_t* buffer, size_t count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), count);
  return static_cast<ssize_t>(count);
}

// The queues' groups as IPP puts them on the wire, each attribute its tag and then its name and its value,
// each after its length. Written here, as libcups would take minutes to make a list of 200,000.
std::string queue_groups(const std::vector<MisbehavingServer::Queue>& queues) {
  struct Attribute {
    ipp_tag_t tag;
    std::string_view name;
    std::string MisbehavingServer::Queue::*value;
  };
  // Both the sizing and the writing loop below walk this table, so a new row is counted and
  // written alike.
  static constexpr Attribute kAttributes[] = {
      {IPP_TAG_NAME, "printer-name", &MisbehavingServer::Queue::name},
      {IPP_TAG_TEXT, "printer-make-and-model", &MisbehavingServer::Queue::make_and_model},
      {IPP_TAG_URI, "device-uri", &MisbehavingServer::Queue::device_uri}};
  // Tag, two-byte name length, name, two-byte value length, value: "printer-name" with "ledger"
  // takes 1 + 2 + 12 + 2 + 6 = 23 bytes.
  std::size_t size = 0;
  for (const MisbehavingServer::Queue& q : queues)
    for (const Attribute& a : kAttributes) size += 1 + 2 + a.name.size() + 2 + (q.*a.value).size();
  // One more byte a queue holds its group tag. `at` writes without a bounds check, so this size
  // must match exactly what the loops below write.
  std::string out(size + queues.size(), '\0');
  char* at = out.data();
  // The length goes high byte first: 300 is written as 0x01 0x2c. Two bytes can count a text of at
  // most 65535 bytes.
  auto put = [&at](std::string_view text) {
    *at++ = static_cast<char>(text.size() >> 8);
    *at++ = static_cast<char>(text.size() & 0xff);
    at = std::copy(text.begin(), text.end(), at);
  };
  for (const MisbehavingServer::Queue& q : queues) {
    *at++ = static_cast<char>(IPP_TAG_PRINTER);
    for (const Attribute& a : kAttributes) {
      *at++ = static_cast<char>(a.tag);
      put(a.name);
      put(q.*a.value);
    }
  }
  return out;
}

// The IPP answer of a server with the reply's queues (else the one queue "ledger"), idle and taking jobs.
std::string ipp_answer(ipp_t* request, const MisbehavingServer::Reply& reply) {
  static const MisbehavingServer::Lineup ledger = {{{"ledger", "Acme Ledger 3000", "socket://ledger.example:9100"}},
                                                   "ledger"};
  const MisbehavingServer::Lineup& lineup = reply.lineup ? *reply.lineup : ledger;
  ipp_t* answer = ippNewResponse(request);
  ippSetStatusCode(answer, reply.status);
  if (!reply.message.empty())
    ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, reply.message.c_str());
  // A refusal carries only its status and message, inside an HTTP 200 answer.
  if (reply.status == IPP_STATUS_OK) {
    switch (ippGetOperation(request)) {
      case IPP_OP_CUPS_GET_DEFAULT:
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, lineup.default_name.c_str());
        break;
      case IPP_OP_GET_PRINTER_ATTRIBUTES:
        ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        break;
      case IPP_OP_CREATE_JOB:
      case IPP_OP_SEND_DOCUMENT:
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", MisbehavingServer::kJob);
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
        break;
      default:
        break;
    }
  }
  std::string bytes;
  // ippWriteIO carries on from the message's state; idle makes it begin at the header.
  ippSetState(answer, IPP_STATE_IDLE);
  ippWriteIO(&bytes, write_memory, 1, nullptr, answer);
  ippDelete(answer);
  // The last byte written is the end-of-attributes tag, hence the insertion one byte before the
  // end. The Content-Length below is taken afterwards and so counts the queues.
  if (reply.status == IPP_STATUS_OK && ippGetOperation(request) == IPP_OP_CUPS_GET_PRINTERS) {
    // The queues' groups go before the end of the attributes.
    bytes.insert(bytes.size() - 1, queue_groups(lineup.queues));
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(bytes.size()) +
         "\r\n\r\n" + bytes;
}

// A TLS alert and a line of bytes that are no text: what a server of another protocol might send.
constexpr char kGarbage[] = "\x15\x03\x03\x00\x02\x02\x28\r\n\x80\x81 no HTTP at all\r\n";

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a client that has gone into an error; SIGPIPE would by default
    // kill the test process. A partial send goes on with the rest.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

MisbehavingServer::MisbehavingServer(Script script) : script_(std::move(script)) {
  // Fills in `address_`, which `pointed_` needs, and the socket must listen before the thread
  // accepts on it.
  listening_ = listen_on_loopback(address_);
  taker_ = std::thread([this] { take_connections(); });
  pointed_ = std::make_unique<ScopedServer>(address_);
}

MisbehavingServer::~MisbehavingServer() {
  pointed_.reset();
  {
    std::lock_guard hold(lock_);
    // Set under the lock, so that a thread in pause() cannot miss it between checking the flag and
    // falling asleep.
    stop_ = true;
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  stopping_.notify_all();
  ::shutdown(listening_, SHUT_RDWR);
  // The taker goes first because it adds to `servers_` and `connections_`; once it is joined, both
  // can be walked without the lock.
  taker_.join();
  for (std::thread& t : servers_) t.join();
  ::close(listening_);
  // Closed only after the joins: a number closed earlier could be reused while a thread still used
  // it.
  for (int fd : connections_) ::close(fd);
}

std::vector<MisbehavingServer::Request> MisbehavingServer::requests() const {
  std::lock_guard hold(lock_);
  return requests_;
}

void MisbehavingServer::take_connections() {
  for (;;) {
    const int taken = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken < 0) {
      if (errno == EINTR) continue;
      return;  // the listening socket was shut down
    }
    // One hold covers both the recording and the check of `stop_`: either the destructor finds
    // this connection in the list, or the flag is seen here. A late connection is still listed, so
    // that it gets closed.
    std::lock_guard hold(lock_);
    connections_.push_back(taken);
    if (stop_) {
      ::shutdown(taken, SHUT_RDWR);
      continue;
    }
    servers_.emplace_back([this, taken] { serve(taken); });
  }
}

void MisbehavingServer::serve(int fd) {
  Incoming in(fd);
  for (;;) {
    Request request;
    std::optional<std::string> body = read_body(in, request.upgrade);
    if (!body) return;
    ipp_t* ipp = ippNew();
    Cursor cursor{&*body};
    // A body that does not parse keeps the request's defaults but is still recorded and answered.
    // After a parse the rest is the document: 1000 bytes with 180 read leave 820.
    if (ippReadIO(&cursor, read_memory, 1, nullptr, ipp) == IPP_STATE_DATA) {
      request.operation = ippGetOperation(ipp);
      if (ipp_attribute_t* job = ippFindAttribute(ipp, "job-id", IPP_TAG_INTEGER)) request.job_id = ippGetInteger(job, 0);
      request.document_bytes = body->size() - cursor.at;
    }
    {
      // Recorded before the answer goes out, so a client that has its answer finds its request in
      // requests().
      std::lock_guard hold(lock_);
      requests_.push_back(request);
    }
    // Called without the lock, so a script may call requests(), and connections may run it at the
    // same time.
    const Reply reply = script_(request);
    const std::string bytes = ipp_answer(ipp, reply);
    ippDelete(ipp);
    if (!answer(fd, request, reply, bytes)) return;
  }
}

// True lets serve() read another request from the connection; false ends its thread, while the
// descriptor stays open until the destructor.
bool MisbehavingServer::answer(int fd, const Request& request, const Reply& reply, const std::string& bytes) {
  switch (reply.way) {
    case Way::whole:
      return send_all(fd, bytes);
    case Way::drip:
      // The pause comes before each byte, HTTP header included: at 10 a second, 200 bytes take
      // about 20 seconds. The rate must be above zero.
      for (char c : bytes)
        if (!pause(1.0 / reply.bytes_per_second) || !send_all(fd, std::string_view(&c, 1))) return false;
      return true;
    case Way::cut:
      // The half counts the HTTP header too, so a short answer may break off inside it.
      send_all(fd, std::string_view(bytes).substr(0, bytes.size() / 2));
      ::shutdown(fd, SHUT_RDWR);
      return false;
    case Way::hang_up:
      ::shutdown(fd, SHUT_RDWR);
      return false;
    case Way::garbage:
      // The explicit length keeps the zero that is the fourth byte from ending the text, and
      // leaves out the terminating one.
      send_all(fd, std::string_view(kGarbage, sizeof kGarbage - 1));
      ::shutdown(fd, SHUT_RDWR);
      return false;
    case Way::web_page: {
      const std::string page = "<html><body><h1>Not Found</h1></body></html>\n";
      return send_all(fd, "HTTP/1.1 404 Not Found\r\nServer: nginx\r\nContent-Type: text/html\r\nContent-Length: " +
                              std::to_string(page.size()) + "\r\n\r\n" + page);
    }
    case Way::login:
      return send_all(fd, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Mutual realm=\"tests\"\r\n"
                          "Content-Length: 0\r\n\r\n");
    case Way::none:
      pause(3600);
      return false;
    case Way::tls_stall:
      // The 426 keeps the connection open, so the client can ask again on it with an Upgrade
      // header and reach the 101 below.
      if (!request.upgrade)
        return send_all(fd, "HTTP/1.1 426 Upgrade Required\r\nConnection: Upgrade\r\n"
                            "Upgrade: TLS/1.2,TLS/1.1,TLS/1.0\r\nContent-Length: 0\r\n\r\n");
      // The client's hello is never answered.
      if (send_all(fd, "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: TLS/1.2,HTTP/1.1\r\n\r\n"))
        pause(3600);
      return false;
  }
  return false;
}

bool MisbehavingServer::pause(double seconds) {
  std::unique_lock hold(lock_);
  // The wait releases the lock while it sleeps, so other connections go on. It returns the
  // predicate's value, hence the negation.
  return !stopping_.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return stop_; });
}

}  // namespace testcups
