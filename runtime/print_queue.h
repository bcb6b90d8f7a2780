#pragma once
// The machine's print queues on CUPS: which there are, and sending a job to one. The server is the one
// libcups is pointed at: CUPS_SERVER (a host name or a socket path), else the client configuration, else the
// local scheduler.
#include <string>
#include <string_view>

#include "runtime/printers.h"

namespace pb::print_queue {

// The server's queues and classes by name, each with its make and model as the driver and its device URI as
// the port, and the user's default destination (LPDEST, PRINTER or lpoptions, else the server's default).
// No server, or a server without queues: no printer and no default; `problem` says why when the server
// could not be reached, did not answer within the question's 4 s (one deadline for every request of the
// question, whatever the server sends), broke off or garbled its answer, or is no print server. At most
// 10000 queues: of a server with more, the first 10000 it gives, `problem` saying so when the default is
// among those left out.
PrinterQueues machine_queues();

enum class Status {
  submitted,
  no_server,      // the server cannot be reached
  no_such_queue,  // the server knows no queue of that name
  stopped,        // the queue is stopped: it would hold the job, not print it
  not_accepting,  // the queue refuses new jobs
  unreadable,     // the document cannot be read
  failed,         // the server refused the job or the document
};

struct Result {
  Status status = Status::failed;
  int job_id = 0;      // the server's number for the job, when submitted
  std::string reason;  // why the job was not submitted
  bool ok() const { return status == Status::submitted; }
};

// Sends a PDF document to `queue` as one job named `title` of one copy (the caller has put every page of
// every copy into the document). Submitted only when the queue is printing and the document's own answer
// says it took the whole document; a job the server made but did not take whole, or whose document it did
// not answer in time, is cancelled. Each request has its own deadline (5 s, the document besides the time
// its bytes take at 64 KB/s), met whatever the server sends. The job's name is the title with control
// characters as blanks, cut to the 255 bytes a job name holds; an empty title leaves the server's name.
// submit_file holds the file open for the whole job; submit_descriptor reads the regular file open at `fd`
// from its start and leaves it open.
Result submit_file(const std::string& queue, const std::string& pdf_path, const std::string& title);
Result submit_descriptor(const std::string& queue, int fd, const std::string& title);
Result submit(const std::string& queue, std::string_view pdf, const std::string& title);

}  // namespace pb::print_queue
