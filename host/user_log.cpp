#include "host/user_log.h"

namespace host {

std::vector<UserLogEntry>& user_log() {
  static std::vector<UserLogEntry> log;
  return log;
}

int gf_userlog(const std::string& key, int action, const std::string& detail) {
  user_log().push_back({key, action, detail});
  return 1;
}

}  // namespace host
