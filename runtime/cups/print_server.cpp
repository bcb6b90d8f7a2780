#include "runtime/cups/print_server.h"

#include <cups/cups.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/files/system_reason.h"
#include "runtime/cups/answer_reader.h"
#include "runtime/cups/socket_deadline.h"

namespace pb::cups {
namespace {

// The connect's own limit, within the exchange's deadline.
constexpr int kConnectMs = 5000;
// How often libcups lets us look at the clock while a wait lasts.
constexpr double kLookSeconds = 0.25;
// A server that takes or gives no byte this long has stopped, whatever time the exchange has left.
constexpr std::time_t kQuietSeconds = 5;
// An answer larger than this is no answer a printer's question has: it is not read on. A list of as many
// queues as are kept, each with the longest name, make and model and device the protocol allows, fits.
constexpr std::size_t kMaxAnswerBytes = 16u << 20;
// A login asked for, or encryption demanded, is answered at most this often.
constexpr int kAttempts = 3;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string cannot_reach(int error) {
  return "Cannot reach the print server " + quoted(server_name()) + ": " +
         (error ? platform::system_reason(error) : std::string("no connection could be made"));
}
std::string no_address() {
  return "Cannot reach the print server " + quoted(server_name()) + ": no address is known for it";
}
std::string does_not_answer() { return "The print server " + quoted(server_name()) + " does not answer"; }
std::string closed_without_answer() {
  return "The print server " + quoted(server_name()) + " closed the connection without an answer";
}
std::string broken_answer() { return "The print server " + quoted(server_name()) + " gave a broken answer"; }
std::string too_large_answer() {
  return "The print server " + quoted(server_name()) + " gave an answer larger than " +
         std::to_string(kMaxAnswerBytes >> 20) + " MB";
}
std::string no_encryption(bool asked) {
  return "The print server " + quoted(server_name()) +
         (asked ? " asked for an encrypted connection and did not complete it"
                : " did not complete the encrypted connection the client's settings ask for");
}
std::string not_a_print_server(int http_status) {
  return quoted(server_name()) + " is not a print server (it answers HTTP " + std::to_string(http_status) + ")";
}
std::string refuses(int http_status) {
  return "The print server " + quoted(server_name()) + " refuses the request (HTTP " + std::to_string(http_status) +
         ")";
}

// The time a connect may take: what is left before the deadline, at most kConnectMs.
int connect_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kConnectMs));
}

// Why the server cannot be reached. libcups does not keep the connect's own error (a refused connection
// comes back as "Host is down"), so the server is tried once more by hand, within the same deadline.
int connect_error(Clock::time_point deadline) {
  const std::string port = std::to_string(ippPort());
  http_addrlist_t* addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
  int error = 0;
  for (http_addrlist_t* a = addresses; a; a = a->next) {
    const int fd = ::socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ::connect(fd, &a->addr.addr, static_cast<socklen_t>(httpAddrLength(&a->addr))) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      socklen_t size = sizeof error;
      if (::poll(&waiting, 1, connect_ms(deadline)) <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = ETIMEDOUT;
    }
    ::close(fd);
    if (error == 0) break;
  }
  httpAddrFreeList(addresses);
  return error;
}

// A connection of one request: connected within the deadline, and given up at the deadline or when the
// server keeps quiet too long.
class Connection {
 public:
  // `encryption` HTTP_ENCRYPTION_REQUIRED: the connection is made plain and then switched to TLS, so that a
  // server reached that does not complete the switch is told from one that cannot be reached. `asked`:
  // the server asked for it.
  Connection(Clock::time_point deadline, http_encryption_t encryption, bool asked) : deadline_(deadline) {
    const bool upgrade = encryption == HTTP_ENCRYPTION_REQUIRED;
    // Made without connecting, so that the connect's own failure can be read from it.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                         upgrade ? HTTP_ENCRYPTION_IF_REQUESTED : encryption, 1, 0, nullptr);
    if (!http_) {
      failure_ = no_address();
      return;
    }
    httpSetTimeout(http_, kLookSeconds, on_wait, this);
    const int ms = connect_ms(deadline_);
    if (ms <= 0) {
      failure_ = does_not_answer();
    } else if (httpReconnect2(http_, ms, nullptr) != 0) {
      const int error = httpError(http_);
      failure_ = gave_up_ ? does_not_answer() : cannot_reach(error == ETIMEDOUT ? error : connect_error(deadline_));
    } else if (watch_ = std::make_unique<SocketDeadline>(httpGetFd(http_), deadline_); !watch_->watching()) {
      // Without its watch the deadline could not be met.
      failure_ = cannot_reach(watch_->error());
    } else if (upgrade && httpEncryption(http_, HTTP_ENCRYPTION_REQUIRED) != 0) {
      failure_ = no_encryption(asked);
    }
  }
  ~Connection() {
    watch_.reset();
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  http_t* get() const { return http_; }
  // Whether the exchange was ended for time rather than by what the server did.
  bool out_of_time() const { return gave_up_ || (watch_ && watch_->passed()) || Clock::now() >= deadline_; }

 private:
  // libcups asks whenever a wait has lasted kLookSeconds: 1 waits on, 0 gives up.
  static int on_wait(http_t* http, void* self) {
    auto* c = static_cast<Connection*>(self);
    if (Clock::now() < c->deadline_ && std::time(nullptr) - httpGetActivity(http) < kQuietSeconds) return 1;
    c->gave_up_ = true;
    return 0;
  }

  Clock::time_point deadline_;
  http_t* http_ = nullptr;
  std::string failure_;
  bool gave_up_ = false;
  std::unique_ptr<SocketDeadline> watch_;
};

enum class Sent { whole, broken, unreadable };

Sent send(http_t* http, ipp_t* request, const std::string& resource, const Document* document,
          const std::string& login) {
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  if (!login.empty()) {
    httpSetAuthString(http, login.c_str(), nullptr);
    httpSetField(http, HTTP_FIELD_AUTHORIZATION, login.c_str());
  }
  httpSetLength(http, document ? 0 : ippLength(request));  // 0: chunked, as the document's size may change
  if (httpPost(http, resource.c_str()) != 0) return Sent::broken;
  ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state; (state = ippWrite(http, request)) != IPP_STATE_DATA;)
    if (state == IPP_STATE_ERROR) return Sent::broken;
  if (!document) return Sent::whole;
  bool taken = true;
  const bool whole = document->read([&](const char* data, std::size_t size) {
    taken = httpWrite2(http, data, size) >= 0;
    return taken;
  });
  // A document cut short is never finished: the server sees a request broken off, not a shorter document.
  if (!taken) return Sent::broken;
  if (!whole) return Sent::unreadable;
  return httpWrite2(http, "", 0) < 0 ? Sent::broken : Sent::whole;
}

Answer failure(std::string reason) { return {nullptr, std::move(reason), false}; }

}  // namespace

std::string server_name() {
  const std::string server = cupsServer();
  if (server.empty() || server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

Message new_request(ipp_op_t operation) {
  static std::atomic<int> request_id{0};
  Message request(ippNew());
  ippSetOperation(request.get(), operation);
  ippSetRequestId(request.get(), ++request_id);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
  return request;
}

void add_printer_uri(ipp_t* request, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
}

void add_user(ipp_t* request) {
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
}

ipp_status_t Answer::status() const {
  return message ? ippGetStatusCode(message.get()) : IPP_STATUS_ERROR_INTERNAL;
}

std::string Answer::status_text() const {
  if (ipp_attribute_t* said = ippFindAttribute(message.get(), "status-message", IPP_TAG_TEXT))
    if (const char* text = ippGetString(said, 0, nullptr); text && *text) return text;
  return ippErrorString(status());
}

Answer ask(ipp_t* request, const std::string& resource, Clock::time_point deadline, const Document* document,
           std::size_t most_printers) {
  std::string login;
  const http_encryption_t own = cupsEncryption();
  http_encryption_t encryption = own;
  for (int attempt = 1;; ++attempt) {
    Connection connection(deadline, encryption, encryption != own);
    if (!connection.connected()) return failure(connection.failure());
    http_t* http = connection.get();

    const Sent sent = send(http, request, resource, document, login);
    if (sent == Sent::unreadable) return {nullptr, "The document could not be read to its end", true};

    // The server may answer before it has taken the whole request (a refusal), so the answer is read
    // however the sending went.
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE && httpGetState(http) != HTTP_STATE_WAITING && !connection.out_of_time())
      status = httpUpdate(http);
    const int error = httpError(http);
    if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_ERROR || error != 0) {
      if (connection.out_of_time()) return failure(does_not_answer());
      // The connection's end before any status line: the server closed it. A status line and then the end,
      // or a line that is no header: a broken answer.
      const bool no_status = status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_ERROR;
      const bool ended = status == HTTP_STATUS_CONTINUE || error == EPIPE || error == ECONNRESET;
      return failure(no_status && ended ? closed_without_answer() : broken_answer());
    }

    if (status == HTTP_STATUS_UNAUTHORIZED && attempt < kAttempts &&
        cupsDoAuthentication(http, "POST", resource.c_str()) == 0) {
      const char* given = httpGetAuthString(http);
      login = given ? given : "";
      continue;
    }
    if (status == HTTP_STATUS_UPGRADE_REQUIRED && attempt < kAttempts && encryption != HTTP_ENCRYPTION_REQUIRED) {
      encryption = HTTP_ENCRYPTION_REQUIRED;
      continue;
    }
    const char* type = httpGetField(http, HTTP_FIELD_CONTENT_TYPE);
    if (!type || ::strncasecmp(type, "application/ipp", 15) != 0) {
      if (connection.out_of_time()) return failure(does_not_answer());
      if (status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN) return failure(refuses(status));
      return failure(not_a_print_server(status));
    }

    Message answer(ippNew());
    AnswerReader reader([http](char* buffer, std::size_t size) { return httpRead2(http, buffer, size); },
                        kMaxAnswerBytes, most_printers);
    for (ipp_state_t state; (state = ippReadIO(&reader, AnswerReader::read, 1, nullptr, answer.get())) != IPP_STATE_DATA;)
      if (state == IPP_STATE_ERROR) {
        if (reader.too_large()) return failure(too_large_answer());
        return failure(connection.out_of_time() ? does_not_answer() : broken_answer());
      }
    Answer out{std::move(answer), {}, false};
    out.cut = reader.cut();
    return out;
  }
}

}  // namespace pb::cups
