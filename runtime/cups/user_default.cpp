/*
 * Asks the sources of a default printer in turn and stops at the first that names one: two
 * environment variables, then the user's and the system's lpoptions. A name from either kind of
 * source is cut at the "/", so "office/duplex" gives "office". Nothing is kept between calls, so a
 * changed variable or file counts at the next one.
 */
#include "runtime/cups/user_default.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/files/regular_file.h"

namespace pb::cups {
namespace {

// No options file of a user comes near this.
constexpr std::size_t kMaxOptionsBytes = 1u << 20;

std::string queue_of(const std::string& destination) { return destination.substr(0, destination.find('/')); }

// The destination of the file's last "Default" line; "" without one or when the file is not read.
std::string default_in(const std::string& path) {
  const platform::FileContents file = platform::read_regular_file(path, kMaxOptionsBytes);
  if (!file.ok()) return {};
  std::string chosen;
  std::istringstream lines(file.bytes);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, destination;
    // A later match overwrites an earlier one; a "Default" without a name fails the second read
    // and changes nothing.
    if (words >> keyword >> destination && ::strcasecmp(keyword.c_str(), "Default") == 0) chosen = destination;
  }
  return queue_of(chosen);
}

}  // namespace

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. The returned string is
  // copied out before `buffer`, which pw_dir points into, goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string user_default() {
  if (const char* lpdest = std::getenv("LPDEST"); lpdest && *lpdest) return queue_of(lpdest);
  if (const char* printer = std::getenv("PRINTER"); printer && *printer && std::string(printer) != "lp")
    return queue_of(printer);
  if (const std::string home = home_folder(); !home.empty())
    if (std::string chosen = default_in(home + "/.cups/lpoptions"); !chosen.empty()) return chosen;
  const char* root = std::getenv("CUPS_SERVERROOT");
  return default_in(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
}

}  // namespace pb::cups
