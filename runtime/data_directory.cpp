#include "runtime/data_directory.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

// Build settings: where the data files are in the source tree, the folder this library is built in, and the
// data folder seen from the installed library folder.
#ifndef PRINTING_SOURCE_DATA_DIR
#define PRINTING_SOURCE_DATA_DIR "."
#endif
#ifndef PRINTING_BUILD_LIBRARY_DIR
#define PRINTING_BUILD_LIBRARY_DIR ""
#endif
#ifndef PRINTING_INSTALLED_DATA_DIR
#define PRINTING_INSTALLED_DATA_DIR "../share/printing"
#endif

namespace pb {

namespace {

namespace fs = std::filesystem;

// An address inside this library (a local function, never a host's PLT entry) for dladdr.
void anchor() {}

fs::path loaded_from() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  fs::path file = fs::weakly_canonical(info.dli_fname, ec);
  return ec ? fs::path() : file.parent_path();
}

}  // namespace

const std::string& data_directory() {
  static const std::string dir = [] {
    const fs::path here = loaded_from();
    std::error_code ec;
    if (here.empty() || fs::equivalent(here, PRINTING_BUILD_LIBRARY_DIR, ec)) return std::string(PRINTING_SOURCE_DATA_DIR);
    return (here / PRINTING_INSTALLED_DATA_DIR).lexically_normal().string();
  }();
  return dir;
}

}  // namespace pb
