// Writing a file whole or not at all: the print file and the exports.
//
//   platform::AtomicFile out(path);
//   if (!out.is_open() || !out.write(bytes.data(), bytes.size()) || !out.commit()) report(out.error());
//
// The name is taken as given, in its folder. A link there, or on the way to it, is followed one link at a
// time: a link to a file has the file replaced and stays, a link to nothing yet has the file made where it
// leads. Not so a link in a folder open to all with the sticky bit (as /tmp) that is neither the user's nor
// the folder owner's: another user may have put it there to have one of the user's files written over,
// so it is refused with "Permission denied", as the kernel's fs.protected_symlinks refuses it (whether that
// is on or not). A descriptor's link in /proc (/dev/fd/3) leads to the file open, its text only to where
// that was: it is followed by its text only to that very file, and one that has no name (removed, or in
// memory, the text made up: "/tmp/q (deleted)") is refused, never written by a name made after that text.
// What the name finally leads to decides how it is written:
// - Nothing yet: the bytes go into a new file in the same folder, unnamed (O_TMPFILE) where the file system
//   allows, else named ".<name>.part-XXXXXX" (after a hash of the name where that would be too long a
//   name). commit() flushes it to disk (fsync) and puts it in place in one rename; until then, whatever
//   happens (a full disk, a failed write, the process killed), no half-written file is anywhere. Named
//   temporaries whose writer has gone (a killed process) are removed by the next writer of that name.
// - A regular file: replaced only when the user may write it (a read-only file, or another user's in a
//   folder open to all, is refused with "Permission denied", as the shell refuses it), the same way, with
//   the earlier file's permissions; until commit() it is as it was. It is opened where it is, never
//   through a link put in its place meanwhile. Where the folder takes no new file, or lets no one replace
//   another's (a folder open to all with the sticky bit), but the file may be written, the bytes wait in a
//   temporary file of their own and commit() copies them over the file, room for them taken first; a copy
//   that fails part way puts the earlier bytes back. The copy runs in a process of its own that holds the
//   signals a session's end delivers (SIGHUP, SIGINT, SIGTERM), so a host ended meanwhile, by them or by
//   SIGKILL, leaves it to end whole; the writing thread holds them too, and they act once the file is
//   whole. The copying process killed alone part way (SIGKILL, the OOM killer) has the host put the
//   earlier bytes back, and commit() fails saying so. The earlier bytes are kept only in an unnamed
//   scratch file of the host's: the host killed by SIGKILL together with the copying process (as a
//   shutdown's last step kills all), or a power loss before the copy's fsync, leaves a file that is neither.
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
    void open_existing();
    int open_beside(bool exists, unsigned mode, unsigned uid, unsigned gid);
    bool readable_file() const;
    bool link_unnamed();
    bool commit_in_place();
    bool finish();

    std::string target_;
    int folder_ = -1;     // the folder the file is in, links followed (O_PATH)
    std::string name_;    // its name there
    std::string part_;    // the named temporary in that folder, when there is one
    int fd_ = -1;         // where the bytes go until commit
    int file_fd_ = -1;    // the file that is there, when there is one
    bool direct_ = false;
    bool in_place_ = false;  // the bytes are copied over the file at commit
    bool unnamed_ = false;
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
};

// For tests: called after each block a rewrite in place copies over the file, in the process that copies
// it, with the bytes copied so far and all there are.
void set_copy_progress(void (*progress)(long long copied, long long size));

}  // namespace platform
