#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "platform/files/safe_write.h"
#include "platform/files/temporary_directory.h"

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

std::string part_prefix(const std::string& name) {
    std::string prefix = ".";
    prefix.append(name);
    prefix.append(kPartMark);
    if (prefix.size() + kPartRandom <= NAME_MAX) return prefix;
    // A name near the longest a folder takes leaves no room for the mark: the temporary is named after a
    // hash of it instead, still one prefix per target for the cleaner of stale temporaries.
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string hashed(1, '.');
    hashed.append(hex, 16);
    hashed.append(kPartMark);
    return hashed;
}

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


// An unnamed file for bytes on their way, in the temporary folder, else in memory.
int scratch_file() {
    const TemporaryDirectory folder = temporary_directory();
    if (folder.error == 0) {
        const int fd = ::open(folder.path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    return ::memfd_create("atomic-file", MFD_CLOEXEC);
}

// Copies the first n bytes of `from` over the first n of `to`: 0, or the errno of the failure.
int copy_bytes(int from, int to, off_t n) {
    std::vector<char> buffer(64 * 1024);
    off_t at = 0;
    while (at < n) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(n - at, static_cast<off_t>(buffer.size())));
        const ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;  // the bytes on their way are shorter than they were
        std::size_t put = 0;
        while (put < static_cast<std::size_t>(got)) {
            const ssize_t w =
                ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(got) - put, at + static_cast<off_t>(put));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            if (w == 0) return EIO;
            put += static_cast<std::size_t>(w);
        }
        at += got;
    }
    return 0;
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
        // A name still to make (or a path that leads nowhere).
        if (const int err = open_beside(target_, false, 0666, 0, 0); err != 0) fail_errno(err);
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
    // Taking a file's place is writing it: only a file the user may write is replaced, whatever its folder
    // allows (a rename would go over a read-only file, or over another user's in a folder open to all).
    // An open for writing asks exactly that, as the shell's redirection does; it changes nothing.
    const int probe = ::open(place.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        fail_errno(errno);
        return;
    }
    ::close(probe);
    const int err = open_beside(place, true, st.st_mode & 07777, st.st_uid, st.st_gid);
    if (err == EACCES || err == EPERM) open_in_place(place);  // the folder takes no new file; the file is ours to write
    else if (err != 0) fail_errno(err);
}

int AtomicFile::open_beside(const std::string& place, bool exists, unsigned mode, unsigned uid, unsigned gid) {
    place_ = place;
    const Split s = split(place_);
    folder_ = s.folder;
    remove_stale_parts(place_);
    replacing_ = exists;
    // An existing file's permissions are set once it is ours alone; a new one gets the umask's.
    const mode_t create_mode = exists ? 0600 : 0666;
    // Unnamed, it can never be left behind; it is linked in by its /proc name, so that must be there.
    if (::access("/proc/self/fd", X_OK) == 0) {
        // Read too: should the folder refuse the rename, the bytes are copied over the file from here.
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, create_mode);
        unnamed_ = fd_ >= 0;
        if (unnamed_) ::flock(fd_, LOCK_EX);
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        const std::string candidate = part_name(s);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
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
        return 0;
    }
    if (exists) {
        if (::fchown(fd_, uid, gid) != 0) {
            // Not ours to give: the new file stays the writer's.
        }
        ::fchmod(fd_, mode);
    }
    return 0;
}

void AtomicFile::open_in_place(const std::string& place) {
    place_ = place;
    // Read too: what the new bytes cover of the earlier file is kept aside to be put back.
    in_place_fd_ = ::open(place.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in_place_fd_ < 0) {
        fail_errno(errno);
        return;
    }
    fd_ = scratch_file();
    if (fd_ < 0) fail_errno(errno);
}

AtomicFile::~AtomicFile() {
    if (!part_.empty()) ::unlink(part_.c_str());
    if (fd_ >= 0) ::close(fd_);
    if (in_place_fd_ >= 0) ::close(in_place_fd_);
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

bool AtomicFile::commit_in_place() {
    WriteSignalsKept kept;
    struct stat st {};
    if (::fstat(in_place_fd_, &st) != 0) return fail_errno(errno);
    const off_t before = st.st_size;
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) return fail_errno(errno);
    // Past the file-size limit the copy would stop part way: refused before a byte changes.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        return fail_errno(EFBIG);
    // Room first, so that a full disk refuses the file before a byte of the earlier one changes.
    if (size > 0 && ::fallocate(in_place_fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return fail_errno(errno);
    const off_t covered = std::min(before, size);
    const int earlier = covered > 0 ? scratch_file() : -1;
    if (covered > 0) {
        const int err = earlier < 0 ? errno : copy_bytes(in_place_fd_, earlier, covered);
        if (err != 0) {
            if (earlier >= 0) ::close(earlier);
            return fail_errno(err);
        }
    }
    int err = copy_bytes(fd_, in_place_fd_, size);
    if (err == 0 && ::ftruncate(in_place_fd_, size) != 0) err = errno;
    if (err == 0 && ::fsync(in_place_fd_) != 0) err = errno;
    if (err != 0) {
        // The earlier bytes fitted where they were: they go back over what was written.
        if (covered > 0) copy_bytes(earlier, in_place_fd_, covered);
        if (::ftruncate(in_place_fd_, before) == 0) ::fsync(in_place_fd_);
    }
    if (earlier >= 0) ::close(earlier);
    if (err != 0) return fail_errno(err);
    done_ = true;
    ::close(in_place_fd_);
    in_place_fd_ = -1;
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 || failed_ || done_) return false;
    if (direct_) {
        ::close(fd_);  // a pipe or a device has had its bytes; there is nothing to put in place
        fd_ = -1;
        done_ = true;
        return true;
    }
    if (in_place_fd_ >= 0) return commit_in_place();
    if (::fsync(fd_) != 0) return fail_errno(errno);
    if (unnamed_ && !link_unnamed()) return false;
    if (::rename(part_.c_str(), place_.c_str()) != 0) {
        const int err = errno;
        // A folder open to all with the sticky bit takes new files but lets no one replace another's: a file
        // the user may write is then written in place (the temporary goes with this object).
        if (!replacing_ || (err != EPERM && err != EACCES)) return fail_errno(err);
        in_place_fd_ = ::open(place_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (in_place_fd_ < 0) return fail_errno(err);
        return commit_in_place();
    }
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
