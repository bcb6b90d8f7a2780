#include "runtime/print_queue.h"

#include <cups/cups.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace pb::print_queue {
namespace {

// A server that does not answer must not hold the program for long: the connect has its limit, and so has
// every request after it (libcups would otherwise wait a minute for each answer).
constexpr int kConnectTimeoutMs = 5000;
// A question (the queues and the default, the state of a queue) has this long for all its answers.
constexpr double kQuestionSeconds = 4.0;
// While a job is sent, the server may keep quiet this long at a time.
constexpr double kQuietSeconds = 5.0;
// How often libcups lets us look at the clock while it waits.
constexpr double kLookSeconds = 0.25;
constexpr std::size_t kChunk = 64 * 1024;

struct IppDelete {
  void operator()(ipp_t* i) const { ippDelete(i); }
};
using Message = std::unique_ptr<ipp_t, IppDelete>;

// A connection to the server with a bound on every wait for it. libcups calls `waited` whenever a wait
// has lasted the time given to httpSetTimeout; answering 0 ends the wait as a failure.
class Connection {
 public:
  enum class Patience { question, job };

  explicit Connection(Patience patience)
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                           nullptr)) {
    if (!http_) return;
    if (patience == Patience::question) {
      deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kQuestionSeconds));
      httpSetTimeout(http_, kLookSeconds, until_deadline, this);
    } else {
      httpSetTimeout(http_, kQuietSeconds, give_up, this);
    }
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }
  // Whether a request was given up because the server kept quiet.
  bool gave_up() const { return gave_up_; }

 private:
  using Clock = std::chrono::steady_clock;
  static int give_up(http_t*, void* self) {
    static_cast<Connection*>(self)->gave_up_ = true;
    return 0;
  }
  static int until_deadline(http_t* http, void* self) {
    return Clock::now() < static_cast<Connection*>(self)->deadline_ ? 1 : give_up(http, self);
  }

  http_t* http_ = nullptr;
  Clock::time_point deadline_{};
  bool gave_up_ = false;
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The server as CUPS_SERVER names it: a socket path, or a host with its port.
std::string server_name() {
  const std::string server = cupsServer();
  if (server.empty() || server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

std::string cannot_reach() {
  return "Cannot reach the print server " + quoted(server_name()) + ": " + cupsLastErrorString();
}
std::string does_not_answer() { return "The print server " + quoted(server_name()) + " does not answer"; }

// A job name the server takes: it names a job whose name is longer than 255 bytes or holds a control
// character "Untitled".
std::string job_name(const std::string& title) {
  constexpr std::size_t kMaxName = 255;
  std::string name = title;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (name.size() > kMaxName) {
    std::size_t cut = kMaxName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    name.resize(cut);
  }
  return name;
}

Result failure(Status status, std::string reason) { return {status, 0, std::move(reason)}; }

Result unreachable() { return failure(Status::no_server, cannot_reach()); }
Result silent() { return failure(Status::no_server, does_not_answer()); }

Status status_of_error(ipp_status_t e) {
  switch (e) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return Status::no_such_queue;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return Status::not_accepting;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return Status::no_server;
    default:
      return Status::failed;
  }
}

// A request that failed: the server that went quiet, else what it said.
Result refused(const Connection& http, Status status, std::string reason) {
  return http.gave_up() ? silent() : failure(status, std::move(reason));
}

// The administrator's reason for a queue's state, as ": reason", or "".
std::string state_message(ipp_t* answer) {
  ipp_attribute_t* message = ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT);
  const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
  return text && *text ? std::string(": ") + text : std::string();
}

// Whether the queue would print a job now: it exists, is not stopped and accepts jobs.
Result check_queue(const Connection& http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  Message answer(cupsDoRequest(http.get(), request, "/"));
  ipp_status_t status = cupsLastError();
  if (!answer || status >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
      return failure(Status::no_such_queue, "The print queue " + quoted(queue) + " does not exist");
    return refused(http, status_of_error(status),
                   "The print queue " + quoted(queue) + " cannot be asked: " + cupsLastErrorString());
  }
  ipp_attribute_t* state = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
  if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
    return failure(Status::stopped, "The print queue " + quoted(queue) + " is stopped" + state_message(answer.get()));
  ipp_attribute_t* accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0))
    return failure(Status::not_accepting,
                   "The print queue " + quoted(queue) + " does not accept jobs" + state_message(answer.get()));
  return {Status::submitted, 0, {}};
}

// Hands the document out chunk by chunk: false when it cannot be read to its end.
using Reader = std::function<bool(const std::function<bool(const char*, std::size_t)>& write)>;

Result send(const std::string& queue, const std::string& title, const Reader& read) {
  Connection http(Connection::Patience::job);
  if (!http) return unreachable();
  if (Result checked = check_queue(http, queue); !checked.ok()) return checked;

  // The queue's own copies default must not multiply pages the caller has already multiplied.
  cups_option_t* options = nullptr;
  int num_options = cupsAddOption("copies", "1", 0, &options);
  const std::string named = job_name(title);
  const char* name = named.empty() ? nullptr : named.c_str();
  int job = cupsCreateJob(http.get(), queue.c_str(), name, num_options, options);
  cupsFreeOptions(num_options, options);
  if (job == 0)
    return refused(http, status_of_error(cupsLastError()),
                   "The print queue " + quoted(queue) + " refused the job: " + cupsLastErrorString());

  // A job the server made but did not get whole goes, from a second connection when this one is in the
  // middle of a request or the server stopped answering on it.
  auto cancel_elsewhere = [&] {
    if (Connection other{Connection::Patience::question}) cupsCancelJob2(other.get(), queue.c_str(), job, 0);
  };
  auto abandon = [&](Status status, std::string reason) {
    if (http.gave_up())
      cancel_elsewhere();
    else
      cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    return refused(http, status, std::move(reason));
  };
  if (cupsStartDocument(http.get(), queue.c_str(), job, name, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    return abandon(Status::failed, "The print queue " + quoted(queue) + " refused the document: " +
                                       cupsLastErrorString());
  bool sent = true;
  bool whole = read([&](const char* data, std::size_t size) {
    sent = cupsWriteRequestData(http.get(), data, size) == HTTP_STATUS_CONTINUE;
    return sent;
  });
  if (!whole) {
    // Finishing the document would print the part that was sent: the job goes first, and the unfinished
    // request is dropped with this connection.
    cancel_elsewhere();
    return failure(Status::unreadable, "The document could not be read to its end");
  }
  if (!sent) {
    cancel_elsewhere();
    return refused(http, Status::failed,
                   "The print queue " + quoted(queue) + " did not take the document: " + cupsLastErrorString());
  }
  ipp_status_t finished = cupsFinishDocument(http.get(), queue.c_str());
  if (finished >= IPP_STATUS_REDIRECTION_OTHER_SITE)
    return abandon(Status::failed, "The print queue " + quoted(queue) + " did not take the document: " +
                                       cupsLastErrorString());
  return {Status::submitted, job, {}};
}

}  // namespace

PrinterQueues machine_queues() {
  PrinterQueues out;
  Connection http(Connection::Patience::question);
  if (!http) {
    out.problem = cannot_reach();
    return out;
  }
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(http.get(), &dests);
  if (http.gave_up()) {
    // What came before the server went quiet is not the server's list.
    cupsFreeDests(count, dests);
    out.problem = does_not_answer();
    return out;
  }
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.is_default) out.default_name = d.name;
    if (d.instance) continue;  // the same queue again with options of the user's
    auto option = [&d](const char* key) {
      const char* v = cupsGetOption(key, d.num_options, d.options);
      return std::string(v ? v : "");
    };
    out.printers.push_back({d.name, option("printer-make-and-model"), option("device-uri")});
  }
  cupsFreeDests(count, dests);
  return out;
}

Result submit_file(const std::string& queue, const std::string& pdf_path, const std::string& title) {
  std::ifstream in(pdf_path, std::ios::binary);
  if (!in || std::filesystem::is_directory(pdf_path)) return failure(Status::unreadable, "Cannot read the document " + quoted(pdf_path));
  return send(queue, title, [&](const auto& write) {
    std::vector<char> buffer(kChunk);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      if (in.gcount() > 0 && !write(buffer.data(), static_cast<std::size_t>(in.gcount()))) return true;
    }
    return in.eof();
  });
}

Result submit(const std::string& queue, std::string_view pdf, const std::string& title) {
  return send(queue, title, [&](const auto& write) {
    for (std::size_t at = 0; at < pdf.size(); at += kChunk)
      if (!write(pdf.data() + at, std::min(kChunk, pdf.size() - at))) break;
    return true;
  });
}

}  // namespace pb::print_queue
