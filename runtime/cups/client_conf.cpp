/*
 * Looks at the system's path, then the home folder's, with stat alone and reports the first that
 * is there but not regular.
 */
#include "runtime/cups/client_conf.h"

#include <sys/stat.h>

#include <cstdlib>

#include "runtime/cups/user_default.h"

namespace pb::cups {

std::string unusable_client_conf() {
  const char* root = std::getenv("CUPS_SERVERROOT");
  for (const std::string& path : {std::string(root && *root ? root : "/etc/cups") + "/client.conf",
                                  home_folder() + "/.cups/client.conf"}) {
    struct stat st {};
    // stat follows links, so a link to a regular file passes; a path it fails on is skipped.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return "Cannot read the print client's settings \"" + path + "\": not a regular file";
  }
  return {};
}

}  // namespace pb::cups
