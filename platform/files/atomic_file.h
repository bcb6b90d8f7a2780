// Writing a file whole or not at all: the print file and the exports.
//
//   platform::AtomicFile out(path);
//   if (!out.is_open() || !out.write(bytes.data(), bytes.size()) || !out.commit()) report(out.error());
//
// What `target` names decides how it is written:
// - A name not there yet: the bytes go into a new file in the same folder, unnamed (O_TMPFILE) where the
//   file system allows, else named ".<name>.part-XXXXXX" (after a hash of the name where that would be too
//   long a name). commit() flushes it to disk (fsync) and puts it in place in one rename; until then,
//   whatever happens (a full disk, a failed write, the process killed), no half-written file is anywhere.
//   Named temporaries whose writer has gone (a killed process) are removed by the next writer of that name.
// - A regular file: replaced only when the user may write it (a read-only file, or another user's in a
//   folder open to all, is refused with "Permission denied", as the shell refuses it), the same way, with
//   the earlier file's permissions; until commit() it is as it was. A link to a file is followed: the file
//   is replaced, the link stays. Where the folder takes no new file, or lets no one replace another's (a
//   folder open to all with the sticky bit), but the file may be written, the bytes wait in a temporary
//   file of their own and commit() copies them over the file, room for them taken first; a copy that fails
//   part way puts the earlier bytes back.
// - A FIFO or a character device: written directly as the bytes come, without blocking for ever and without
//   SIGPIPE (safe_write.h); never removed or replaced.
// - A folder: refused.
// No write kills the process past its file-size limit (ulimit -f): that is a failure, "File too large".
// An AtomicFile destroyed without commit() leaves the target as it was.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class AtomicFile {
 public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the target cannot be written at all (error() says why).
    bool is_open() const { return fd_ >= 0; }
    // True for a FIFO or a device, written directly.
    bool direct() const { return direct_; }

    // Appends the bytes. After a failure every later write and the commit fail too.
    bool write(const void* data, std::size_t n);
    // Puts the whole file in place (for a FIFO or a device: closes it). False when it could not be.
    bool commit();

    const std::string& target() const { return target_; }
    // Why the last call failed: a short reason without the path.
    const std::string& error() const { return error_; }

 private:
    bool fail(std::string why);
    bool fail_errno(int err);
    int open_beside(const std::string& place, bool exists, unsigned mode, unsigned uid, unsigned gid);
    void open_in_place(const std::string& place);
    bool link_unnamed();
    bool commit_in_place();

    std::string target_;
    std::string place_;   // the file the target names, links followed
    std::string folder_;
    std::string part_;    // the named temporary, when there is one
    int fd_ = -1;         // where the bytes go until commit
    int in_place_fd_ = -1;  // the file itself, when it is written in place
    bool direct_ = false;
    bool replacing_ = false;  // the target is a file that is there
    bool unnamed_ = false;
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
};

// Removes temporaries of `place`'s writers in its folder that no living writer holds; answers how many.
int remove_stale_parts(const std::string& place);

}  // namespace platform
