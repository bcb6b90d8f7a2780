#pragma once
// The ways a print server fails its callers, as tables that the tests of print() and of the print-setup
// dialog's printer list share: each case a script for a MisbehavingServer, the bound its caller must meet
// and the reason it must give.
#include <string>
#include <vector>

#include "tests/cups/misbehaving_server.h"

namespace testcups {

struct ServerFault {
  std::string name;  // a test name's part
  MisbehavingServer::Script script;
  double bound = 0;      // seconds the caller may take, besides kLateness
  std::string reason;    // "ADDRESS" stands for the server's address
  bool cancels = false;  // the job the server made must be cancelled
  std::vector<std::string> listed = {};  // the queues the caller still learnt of

  // The reason as the server at `address` gives it.
  std::string reason_at(const std::string& address) const;
};
inline void PrintTo(const ServerFault& f, std::ostream* out) { *out << f.name; }

// What a busy machine may add to a bound: the bounds themselves are the product's, checked by the clock.
inline constexpr double kLateness = 3;

// Faults while the server is asked for its queues and its default printer (4 s for every answer).
std::vector<ServerFault> question_faults();
// Faults while a job is sent to the server's queue "ledger" (5 s for each request).
std::vector<ServerFault> job_faults();

// For INSTANTIATE_TEST_SUITE_P: a case's name.
struct FaultName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace testcups
