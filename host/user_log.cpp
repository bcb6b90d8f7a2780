/*
 * Appends log entries to one list in memory, which keep_recent trims as it grows, and answers 1.
 */
#include "host/user_log.h"

#include "host/recent_records.h"

namespace host {

std::vector<UserLogEntry>& user_log() {
  static std::vector<UserLogEntry> log;
  return log;
}

int gf_userlog(const std::string& key, int action, const std::string& detail) {
  keep_recent(user_log(), UserLogEntry{key, action, detail});
  return 1;
}

}  // namespace host
