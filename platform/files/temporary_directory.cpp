/*
 * Takes the folder from TMPDIR or /tmp and checks it with stat(), returning path and errno value
 * together instead of failing itself.
 */
#include "platform/files/temporary_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

TemporaryDirectory temporary_directory() {
    TemporaryDirectory t;
    const char* set = std::getenv("TMPDIR");
    t.path = set != nullptr && *set != '\0' ? set : "/tmp";
    struct stat st {};
    if (::stat(t.path.c_str(), &st) != 0) t.error = errno;
    else if (!S_ISDIR(st.st_mode)) t.error = ENOTDIR;
    return t;
}

}  // namespace platform
