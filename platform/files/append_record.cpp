#include "platform/files/append_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/safe_write.h"

namespace platform {

int append_record(const std::string& path, std::string_view record) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = write_fully(fd, record.data(), record.size());
        ::close(fd);
        return err;
    }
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
