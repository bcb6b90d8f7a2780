#pragma once
// One request to the print server libcups is pointed at (CUPS_SERVER, else the client configuration, else
// the local scheduler) and its answer, within a deadline for the whole exchange whatever the server does,
// or why there is no answer: the server cannot be reached, does not answer in time, breaks off or garbles
// its answer, or is no print server. Reasons are in English in every locale.
#include <cups/ipp.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pb::cups {

using Clock = std::chrono::steady_clock;

struct IppDelete {
  void operator()(ipp_t* i) const { ippDelete(i); }
};
using Message = std::unique_ptr<ipp_t, IppDelete>;

// The server as reasons name it: a socket path, or a host with its port.
std::string server_name();

// A request for `operation` in English, so that the server's status messages are too.
Message new_request(ipp_op_t operation);
// The request's printer-uri for a queue of the server.
void add_printer_uri(ipp_t* request, const std::string& queue);
// The user the request is made for.
void add_user(ipp_t* request);

// A document sent in the same message after a request's attributes: its size, and its bytes handed to
// `write` from the start each time the request is sent. `read` answers false when the document cannot be
// read to its end (or `write` refused a piece).
struct Document {
  std::uintmax_t size = 0;
  std::function<bool(const std::function<bool(const char*, std::size_t)>& write)> read;
};

struct Answer {
  Message message;              // the server's answer; null when there is none
  std::string reason;           // why there is none
  bool unreadable = false;      // there is none because the document could not be read to its end
  bool cut = false;             // the answer held more printers than were asked for: it ends after them

  explicit operator bool() const { return message != nullptr; }
  ipp_status_t status() const;
  bool ok() const { return message && status() < IPP_STATUS_REDIRECTION_OTHER_SITE; }
  // The server's word on its status: its status message, else the status's name.
  std::string status_text() const;
};

// Sends `request` (with `document` after it, when given) to `resource` on a connection of its own and
// reads the answer, all before `deadline`, at most `most_printers` printers of it. A server that asks for a
// login is answered as libcups answers it (the local certificate, the peer's credentials) and asked again;
// one that asks for encryption, on a connection switched to TLS.
Answer ask(ipp_t* request, const std::string& resource, Clock::time_point deadline,
           const Document* document = nullptr, std::size_t most_printers = SIZE_MAX);

}  // namespace pb::cups
