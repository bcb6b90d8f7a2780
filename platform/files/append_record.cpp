#include "platform/files/append_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/safe_write.h"

namespace platform {
namespace {

// Whether no one but the user (and root) can have put a name into the folder. A folder its group may write
// is the user's alone when that group is the user's own (umask 002 with a group per user, the Debian way).
int safe_folder(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return errno;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return EACCES;
    if ((st.st_mode & S_IWOTH) != 0) return EACCES;
    if ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid()) return EACCES;
    return 0;
}

// Opens the record file in a safe folder, its own name never followed as a link: the descriptor, or -1
// with errno set.
int open_record_file(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return -1;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    int err = safe_folder(dir);
    int fd = -1;
    if (err == 0) {
        fd = ::openat(dir, name.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666);
        if (fd < 0) err = errno;
    }
    ::close(dir);
    errno = err;
    return fd;
}

}  // namespace

int append_record(const std::string& path, std::string_view record) {
    const int fd = open_record_file(path);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = write_fully(fd, record.data(), record.size());
        ::close(fd);
        return err;
    }
    WriteSignalsKept kept;  // past the file-size limit a write is EFBIG, not the end of the process
    off_t begin = -1;  // where the record's first byte went
    std::size_t done = 0;
    int err = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n > 0) {
            if (begin < 0) begin = ::lseek(fd, 0, SEEK_CUR) - n;
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        err = n < 0 ? errno : EIO;
        break;
    }
    if (err != 0 && begin >= 0 && ::ftruncate(fd, begin) != 0) {
        // The file cannot be cut back either; nothing more can be done.
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
}

}  // namespace platform
