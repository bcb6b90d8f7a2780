// The folder for a process's temporary files: $TMPDIR, else /tmp (an empty TMPDIR counts as not set, as
// the shell's tools take it).
//
// A TMPDIR that names no folder (missing, a regular file) is not quietly replaced by /tmp: the person set
// it for a reason, so the caller fails and names that folder.
#pragma once

#include <string>

namespace platform {

struct TemporaryDirectory {
    std::string path;  // the folder, also when it cannot be used
    int error = 0;     // 0, or why it cannot be used (ENOENT, ENOTDIR, ...)
};

TemporaryDirectory temporary_directory();

}  // namespace platform
