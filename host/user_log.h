#pragma once
#include <string>
#include <vector>

namespace host {

struct UserLogEntry {
  std::string key;
  int action = 0;
  std::string detail;
  bool operator==(const UserLogEntry&) const = default;
};

// The host's user log: one entry per call. Its latest entries (kKeptRecords) are kept in memory for the
// host (and tests) to read.
int gf_userlog(const std::string& key, int action, const std::string& detail);
std::vector<UserLogEntry>& user_log();

}  // namespace host
