#pragma once
// The folder of one run of an example: made new under the temporary directory ($TMPDIR, else /tmp) and said
// on the standard output, so that two runs at once, or two users of one machine, never write into or remove
// each other's files.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace example {

inline std::filesystem::path new_work_folder(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (name + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder " + pattern);
  }
  std::cout << "files of this run: " << pattern << "\n";
  return pattern;
}

}  // namespace example
