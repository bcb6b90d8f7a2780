#include "runtime/print_queue.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/files/system_reason.h"
#include "runtime/cups/client_conf.h"
#include "runtime/cups/print_server.h"
#include "runtime/cups/user_default.h"

namespace pb::print_queue {
namespace {

using cups::Answer;
using cups::Clock;
using cups::Message;

// A question (the queues and the default) has this long for all its answers.
constexpr auto kQuestion = std::chrono::seconds(4);
// No more queues than this are listed: a person can choose among them, and libcups reads them in a
// fraction of the question's time (its cost grows with the square of their number).
constexpr std::size_t kMaxQueues = 10000;
// Each request of a job (the queue's state, the job, the document, a cancel) has this long for its whole
// exchange, the document besides the time its bytes take at kLeastRate.
constexpr auto kRequest = std::chrono::seconds(5);
constexpr double kLeastRate = 64 * 1024;  // bytes a second
constexpr std::size_t kChunk = 64 * 1024;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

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

std::string text_of(ipp_t* message, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_ZERO);
  const char* text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
  return text ? text : "";
}

void ask_for(ipp_t* request, std::initializer_list<const char*> attributes) {
  const std::vector<const char*> names(attributes);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(names.size()),
                nullptr, names.data());
}

// The administrator's reason for a queue's state, as ": reason", or "".
std::string state_message(ipp_t* answer) {
  const std::string text = text_of(answer, "printer-state-message");
  return text.empty() ? text : ": " + text;
}

std::string resource_of(const std::string& queue) { return "/printers/" + queue; }

// Whether the queue would print a job now: it exists, is not stopped and accepts jobs.
Result check_queue(const std::string& queue) {
  Message request = cups::new_request(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups::add_printer_uri(request.get(), queue);
  cups::add_user(request.get());
  ask_for(request.get(), {"printer-state", "printer-state-message", "printer-is-accepting-jobs"});
  const Answer answer = cups::ask(request.get(), resource_of(queue), Clock::now() + kRequest);
  if (!answer) return failure(Status::no_server, answer.reason);
  if (answer.status() == IPP_STATUS_ERROR_NOT_FOUND)
    return failure(Status::no_such_queue, "The print queue " + quoted(queue) + " does not exist");
  if (!answer.ok())
    return failure(status_of_error(answer.status()),
                   "The print queue " + quoted(queue) + " cannot be asked: " + answer.status_text());
  ipp_attribute_t* state = ippFindAttribute(answer.message.get(), "printer-state", IPP_TAG_ENUM);
  if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
    return failure(Status::stopped,
                   "The print queue " + quoted(queue) + " is stopped" + state_message(answer.message.get()));
  ipp_attribute_t* accepting = ippFindAttribute(answer.message.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0))
    return failure(Status::not_accepting,
                   "The print queue " + quoted(queue) + " does not accept jobs" + state_message(answer.message.get()));
  return {Status::submitted, 0, {}};
}

// A job the server made but did not get whole goes; whether the server took the cancel changes nothing
// for the caller.
void cancel(const std::string& queue, int job) {
  Message request = cups::new_request(IPP_OP_CANCEL_JOB);
  cups::add_printer_uri(request.get(), queue);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  cups::add_user(request.get());
  cups::ask(request.get(), "/jobs/", Clock::now() + kRequest);
}

Result send(const std::string& queue, const std::string& title, const cups::Document& document) {
  if (std::string unusable = cups::unusable_client_conf(); !unusable.empty())
    return failure(Status::no_server, unusable);
  if (Result checked = check_queue(queue); !checked.ok()) return checked;

  const std::string name = job_name(title);
  Message create = cups::new_request(IPP_OP_CREATE_JOB);
  cups::add_printer_uri(create.get(), queue);
  cups::add_user(create.get());
  if (!name.empty()) ippAddString(create.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
  // The queue's own copies default must not multiply pages the caller has already multiplied.
  ippAddInteger(create.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 1);
  const Answer made = cups::ask(create.get(), resource_of(queue), Clock::now() + kRequest);
  if (!made) return failure(Status::no_server, made.reason);
  if (!made.ok())
    return failure(status_of_error(made.status()),
                   "The print queue " + quoted(queue) + " refused the job: " + made.status_text());
  ipp_attribute_t* number = ippFindAttribute(made.message.get(), "job-id", IPP_TAG_INTEGER);
  const int job = number ? ippGetInteger(number, 0) : 0;
  if (job <= 0)
    return failure(Status::failed, "The print queue " + quoted(queue) + " refused the job: it gave no job number");

  // The job's outcome is the document's own answer: without one in time the job goes.
  Message send_document = cups::new_request(IPP_OP_SEND_DOCUMENT);
  cups::add_printer_uri(send_document.get(), queue);
  ippAddInteger(send_document.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  cups::add_user(send_document.get());
  if (!name.empty())
    ippAddString(send_document.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, name.c_str());
  ippAddString(send_document.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
  ippAddBoolean(send_document.get(), IPP_TAG_OPERATION, "last-document", 1);
  const auto transfer = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(document.size) / kLeastRate));
  const Answer taken = cups::ask(send_document.get(), resource_of(queue), Clock::now() + kRequest + transfer, &document);
  if (taken.ok()) return {Status::submitted, job, {}};
  cancel(queue, job);
  if (taken.unreadable) return failure(Status::unreadable, taken.reason);
  if (!taken) return failure(Status::no_server, taken.reason);
  return failure(status_of_error(taken.status()),
                 "The print queue " + quoted(queue) + " did not take the document: " + taken.status_text());
}

bool by_name(const PrinterInfo& a, const PrinterInfo& b) { return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0; }

}  // namespace

PrinterQueues machine_queues() {
  PrinterQueues out;
  if (out.problem = cups::unusable_client_conf(); !out.problem.empty()) return out;
  const auto deadline = Clock::now() + kQuestion;
  Message list = cups::new_request(IPP_OP_CUPS_GET_PRINTERS);
  cups::add_user(list.get());
  ask_for(list.get(), {"printer-name", "printer-make-and-model", "device-uri"});
  // One more than are kept, to tell whether there are more.
  ippAddInteger(list.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", static_cast<int>(kMaxQueues + 1));
  const Answer listed = cups::ask(list.get(), "/", deadline, nullptr, kMaxQueues);
  if (!listed) {
    out.problem = listed.reason;
    return out;
  }
  // A server without queues answers that it found none.
  if (listed.status() == IPP_STATUS_ERROR_NOT_FOUND) return out;
  if (!listed.ok()) {
    out.problem = "The print server " + quoted(cups::server_name()) + " gives no list of its queues: " +
                  listed.status_text();
    return out;
  }
  // One group of attributes a queue (or class).
  PrinterInfo queue;
  auto take = [&] {
    if (!queue.name.empty()) out.printers.push_back(queue);
    queue = {};
  };
  for (ipp_attribute_t* a = ippFirstAttribute(listed.message.get()); a; a = ippNextAttribute(listed.message.get())) {
    const char* attribute = ippGetName(a);
    if (!attribute) {
      take();
      continue;
    }
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
    const char* text = ippGetString(a, 0, nullptr);
    const std::string value = text ? text : "";
    if (std::string_view(attribute) == "printer-name") queue.name = value;
    if (std::string_view(attribute) == "printer-make-and-model") queue.driver = value;
    if (std::string_view(attribute) == "device-uri") queue.port = value;
  }
  take();
  std::stable_sort(out.printers.begin(), out.printers.end(), by_name);
  if (out.printers.empty()) return out;

  out.default_name = cups::user_default();
  if (out.default_name.empty()) {
    Message ask_default = cups::new_request(IPP_OP_CUPS_GET_DEFAULT);
    cups::add_user(ask_default.get());
    ask_for(ask_default.get(), {"printer-name"});
    const Answer chosen = cups::ask(ask_default.get(), "/", deadline);
    if (!chosen)
      out.problem = chosen.reason;
    else if (chosen.ok())
      out.default_name = text_of(chosen.message.get(), "printer-name");
  }
  // A default among the queues left out of a list cut short is missing for that reason.
  const auto named_default = [&](const PrinterInfo& p) { return p.name == out.default_name; };
  if (listed.cut && !out.default_name.empty() &&
      std::none_of(out.printers.begin(), out.printers.end(), named_default))
    out.problem = "The print server " + quoted(cups::server_name()) + " has more than " + std::to_string(kMaxQueues) +
                  " queues; only " + std::to_string(kMaxQueues) + " are listed";
  return out;
}

Result submit_descriptor(const std::string& queue, int fd, const std::string& title) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return failure(Status::unreadable, "Cannot read the job's document: it is not a regular file");
  return send(queue, title, {static_cast<std::uintmax_t>(st.st_size), [&](const auto& write) {
                               std::vector<char> buffer(kChunk);
                               for (off_t at = 0;;) {
                                 const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
                                 if (n < 0 && errno == EINTR) continue;
                                 if (n <= 0) return n == 0;
                                 if (!write(buffer.data(), static_cast<std::size_t>(n))) return false;
                                 at += n;
                               }
                             }});
}

Result submit_file(const std::string& queue, const std::string& pdf_path, const std::string& title) {
  // Opened once for the whole job, so that each sending reads the same file and none wants a descriptor
  // halfway. Non-blocking, so that a FIFO in its place cannot hold the open.
  const int fd = ::open(pdf_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  const int error = fd < 0 ? errno : 0;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    // The process's want of descriptors is said: the document is not at fault.
    const bool ours = error == EMFILE || error == ENFILE;
    return failure(Status::unreadable,
                   "Cannot read the document " + quoted(pdf_path) + (ours ? ": " + platform::system_reason(error) : ""));
  }
  const Result r = submit_descriptor(queue, fd, title);
  ::close(fd);
  return r;
}

Result submit(const std::string& queue, std::string_view pdf, const std::string& title) {
  return send(queue, title, {pdf.size(), [&](const auto& write) {
                               for (std::size_t at = 0; at < pdf.size(); at += kChunk)
                                 if (!write(pdf.data() + at, std::min(kChunk, pdf.size() - at))) return false;
                               return true;
                             }});
}

}  // namespace pb::print_queue
