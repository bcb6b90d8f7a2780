#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/files/safe_write.h"

namespace platform {
namespace {

constexpr std::string_view kPartMark = ".part-";
constexpr std::size_t kPartRandom = 6;

struct Split {
    std::string folder;
    std::string name;
};

Split split(const std::string& place) {
    const std::size_t slash = place.rfind('/');
    if (slash == std::string::npos) return {".", place};
    return {slash == 0 ? "/" : place.substr(0, slash), place.substr(slash + 1)};
}

std::string part_prefix(const std::string& name) { return "." + name + std::string(kPartMark); }

std::string part_name(const Split& s) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string n = s.folder + "/" + part_prefix(s.name);
    for (std::size_t i = 0; i < kPartRandom; ++i) n += kLetters[pick(random)];
    return n;
}

// True while `path` is the file open on fd (a cleaner may take a name between its making and its lock).
bool names_file(const std::string& path, int fd) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int remove_stale_parts(const std::string& place) {
    const Split s = split(place);
    const std::string prefix = part_prefix(s.name);
    DIR* dir = ::opendir(s.folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n.size() != prefix.size() + kPartRandom || !n.starts_with(prefix)) continue;
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        // A living writer holds its temporary locked until it is renamed in place or removed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty()) {
        fail("no file name");
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
        open_beside(target_, false, 0666, 0, 0);  // a name still to make (or a path that leads nowhere)
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        fail("it is a folder");
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        direct_ = true;
        fd_ = open_for_writing(target_);
        if (fd_ < 0) fail_errno(errno);
        return;
    }
    char* real = ::realpath(target_.c_str(), nullptr);
    const std::string place = real != nullptr ? real : target_;
    std::free(real);
    open_beside(place, true, st.st_mode & 07777, st.st_uid, st.st_gid);
}

void AtomicFile::open_beside(const std::string& place, bool exists, unsigned mode, unsigned uid, unsigned gid) {
    place_ = place;
    const Split s = split(place_);
    folder_ = s.folder;
    remove_stale_parts(place_);
    // An existing file's permissions are set once it is ours alone; a new one gets the umask's.
    const mode_t create_mode = exists ? 0600 : 0666;
    // Unnamed, it can never be left behind; it is linked in by its /proc name, so that must be there.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, create_mode);
        unnamed_ = fd_ >= 0;
        if (unnamed_) ::flock(fd_, LOCK_EX);
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        const std::string candidate = part_name(s);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail_errno(errno);
            return;
        }
        if (::flock(fd, LOCK_EX) == 0 && names_file(candidate, fd)) {
            fd_ = fd;
            part_ = candidate;
        } else {
            ::close(fd);
        }
    }
    if (fd_ < 0) {
        fail("no temporary name is free");
        return;
    }
    if (exists) {
        if (::fchown(fd_, uid, gid) != 0) {
            // Not ours to give: the new file stays the writer's.
        }
        ::fchmod(fd_, mode);
    }
}

AtomicFile::~AtomicFile() {
    if (!part_.empty()) ::unlink(part_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

bool AtomicFile::fail(std::string why) {
    failed_ = true;
    error_ = std::move(why);
    return false;
}

bool AtomicFile::fail_errno(int err) { return fail(write_failure_text(err)); }

bool AtomicFile::write(const void* data, std::size_t n) {
    if (fd_ < 0 || failed_ || done_) return false;
    const int err = write_fully(fd_, data, n);
    return err == 0 || fail_errno(err);
}

bool AtomicFile::link_unnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const Split s = split(place_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = part_name(s);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            part_ = candidate;
            return true;
        }
        if (errno != EEXIST) return fail_errno(errno);
    }
    return fail("no temporary name is free");
}

bool AtomicFile::commit() {
    if (fd_ < 0 || failed_ || done_) return false;
    if (direct_) {
        ::close(fd_);  // a pipe or a device has had its bytes; there is nothing to put in place
        fd_ = -1;
        done_ = true;
        return true;
    }
    if (::fsync(fd_) != 0) return fail_errno(errno);
    if (unnamed_ && !link_unnamed()) return false;
    if (::rename(part_.c_str(), place_.c_str()) != 0) return fail_errno(errno);
    part_.clear();
    done_ = true;
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    ::close(fd_);
    fd_ = -1;
    return true;
}

}  // namespace platform
