#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/files/safe_write.h"
#include "platform/files/temporary_directory.h"

namespace platform {
namespace {

constexpr std::string_view kPartMark = ".part-";
constexpr std::size_t kPartRandom = 6;
constexpr int kMostLinks = 40;  // as many as the kernel follows in one name
constexpr std::size_t kCopyBlock = 64 * 1024;
// How a file that is there is opened: where it is, never through a link put in its place.
constexpr int kOpenFile = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;

void (*copy_progress)(long long copied, long long size) = nullptr;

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

std::string part_name(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string n = part_prefix(name);
    for (std::size_t i = 0; i < kPartRandom; ++i) n += kLetters[pick(random)];
    return n;
}

// True while `name` in `folder` is the file open on fd (a cleaner may take a name between its making and
// its lock).
bool names_file(int folder, const std::string& name, int fd) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::fstatat(folder, name.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes temporaries of `name`'s writers in `folder` that no living writer holds.
void remove_stale_parts(int folder, const std::string& name) {
    const std::string prefix = part_prefix(name);
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n.size() != prefix.size() + kPartRandom || !n.starts_with(prefix)) continue;
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        // A living writer holds its temporary locked until it is renamed in place or removed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// What the kernel's fs.protected_symlinks lets the user follow: in a folder open to all with the sticky bit,
// only a link of the user's own or of the folder's owner. Another user's link there may have been put in
// the way of the user's file, to have a file of the user's elsewhere written over.
bool may_follow(const struct stat& folder, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == folder.st_uid;
}

// In /proc the kernel's links (a process's descriptors) lead to the open file itself: their text only
// tells where it was, and of a file that has no name it is made up ("/tmp/q (deleted)", "/memfd:q (deleted)").
bool on_proc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// A link of /proc's to what has no name (a pipe, a socket: "pipe:[…]"), reached only through the link.
bool nameless(int folder, const std::string& text) { return !text.starts_with('/') && on_proc(folder); }

// Where a name leads: the folder (open) and the name in it. Every link on the way, in the folders as at
// the end, is followed by hand, so that each is checked as the kernel would check it.
struct Place {
    int folder = -1;
    std::string name;
    int error = 0;
    const char* why = nullptr;  // said instead of the error's text, where that would mislead
    bool there = false;
    bool through_link = false;  // a nameless link of /proc's, opened through the link
    struct stat st {};          // what is there, not followed
};

// Adds the names of `path` to those still to walk (the next one last); a final slash asks for a folder.
void push_names(const std::string& path, std::vector<std::string>& left) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (path.empty() || path.back() == '/') names.push_back(".");
    left.insert(left.end(), names.rbegin(), names.rend());
}

// The text of the link open on `entry` in `folder`, when the user may follow it: 0, or why not.
int read_link(int folder, int entry, const struct stat& link, std::string& text) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return errno;
    if (!may_follow(st, link)) return EACCES;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(entry, "", buffer, sizeof buffer);
    if (n < 0) return errno;
    if (n == static_cast<ssize_t>(sizeof buffer)) return ENAMETOOLONG;
    text.assign(buffer, static_cast<std::size_t>(n));
    return 0;
}

Place find_place(const std::string& target) {
    Place p;
    std::vector<std::string> left;
    push_names(target, left);
    p.folder = ::open(target.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    constexpr int kEntry = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    // The file a link of /proc's at the end leads to: the walk of its text must end at that very file, else
    // the bytes would go to another (a file made by a made-up name) and never reach the one open.
    std::optional<struct stat> open_file;
    const auto elsewhere = [&](bool there) {
        if (!open_file) return false;
        if (there && p.st.st_dev == open_file->st_dev && p.st.st_ino == open_file->st_ino) return false;
        p.error = ESTALE;
        p.why = "the link leads to a file that has no name (removed, or in memory)";
        return true;
    };
    for (int links = 0; p.folder >= 0;) {
        p.name = std::move(left.back());
        left.pop_back();
        const bool last = left.empty();
        // A folder on the way is opened as one, so that one mounted on demand (a home on autofs) is mounted.
        int entry = last ? -1 : ::openat(p.folder, p.name.c_str(), kEntry | O_DIRECTORY);
        if (entry >= 0) {
            ::close(p.folder);
            p.folder = entry;
            continue;
        }
        // Else the entry itself, not followed, so that the link checked is the link read.
        entry = ::openat(p.folder, p.name.c_str(), kEntry);
        if (entry < 0) {
            if (!last || errno != ENOENT) p.error = errno;
            else elsewhere(false);
            return p;
        }
        std::string leads_to;
        if (::fstat(entry, &p.st) != 0) p.error = errno;
        else if (!S_ISLNK(p.st.st_mode)) p.error = last ? 0 : ENOTDIR;
        else if (++links > kMostLinks) p.error = ELOOP;
        else p.error = read_link(p.folder, entry, p.st, leads_to);
        ::close(entry);
        if (p.error != 0) return p;
        if (!S_ISLNK(p.st.st_mode)) {
            p.there = !elsewhere(true);
            return p;
        }
        if (last && nameless(p.folder, leads_to)) {
            p.through_link = true;
            p.there = ::fstatat(p.folder, p.name.c_str(), &p.st, 0) == 0;
            if (!p.there) p.error = errno;
            return p;
        }
        if (last && !open_file && on_proc(p.folder)) {
            struct stat st {};
            if (::fstatat(p.folder, p.name.c_str(), &st, 0) != 0) {
                p.error = errno;
                return p;
            }
            open_file = st;
        }
        if (leads_to.starts_with('/')) {
            ::close(p.folder);
            p.folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        push_names(leads_to, left);
    }
    p.error = errno;
    return p;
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

// Copies the first n bytes of `from` over the first n of `to` through `buffer`, telling `progress` after
// each block: 0, or the errno of the failure. Allocates nothing (it runs in a forked child).
int copy_bytes(int from, int to, off_t n, char* buffer, void (*progress)(long long, long long) = nullptr) {
    off_t at = 0;
    while (at < n) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(n - at, static_cast<off_t>(kCopyBlock)));
        const ssize_t got = ::pread(from, buffer, want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;  // the bytes on their way are shorter than they were
        std::size_t put = 0;
        while (put < static_cast<std::size_t>(got)) {
            const ssize_t w = ::pwrite(to, buffer + put, static_cast<std::size_t>(got) - put, at + static_cast<off_t>(put));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            if (w == 0) return EIO;
            put += static_cast<std::size_t>(w);
        }
        at += got;
        if (progress != nullptr) progress(at, n);
    }
    return 0;
}

// A file written in place: its new bytes, and the earlier ones kept aside.
struct Rewrite {
    int from = -1;     // the new bytes
    off_t size = 0;
    int to = -1;       // the file
    off_t before = 0;  // its size before
    int earlier = -1;  // all its bytes before
};

// Puts the earlier bytes back over whatever of the new ones was written, and the file's earlier size: 0,
// or the errno of the failure. Only calls a forked child may make.
int put_back(const Rewrite& r, char* buffer) {
    // All of them: a file already cut to shorter new bytes has lost its tail too.
    const int err = r.before > 0 ? copy_bytes(r.earlier, r.to, r.before, buffer) : 0;
    if (::ftruncate(r.to, r.before) != 0) return err != 0 ? err : errno;
    if (::fsync(r.to) != 0 && err == 0) return errno;
    return err;
}

// Copies the new bytes over the file, cuts it to their size and flushes it; should that fail, puts the
// earlier bytes back. 0, or the errno of the failure. Only calls a forked child may make.
int rewrite(const Rewrite& r, char* buffer) {
    int err = copy_bytes(r.from, r.to, r.size, buffer, copy_progress);
    if (err == 0 && ::ftruncate(r.to, r.size) != 0) err = errno;
    if (err == 0 && ::fsync(r.to) != 0) err = errno;
    if (err != 0) put_back(r, buffer);
    return err;
}

// Rewrites in a process of its own, forked with the session's signals held (the caller holds them): the
// writing thread holds them for itself alone, and a host's other threads (a Qt host has some) would take
// such a signal and end the process part way through the copy. The copier ends the copy whatever becomes of
// the host, then goes, its held signals with it. Where no process can be made the copy runs here.
// `killed` is set when the copier ended without an answer; the earlier bytes are then put back from here
// and the answer is how that went.
int rewrite_apart(const Rewrite& r, char* buffer, bool& killed) {
    killed = false;
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) return rewrite(r, buffer);
    const pid_t copier = ::fork();
    if (copier < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return rewrite(r, buffer);
    }
    if (copier == 0) {
        const int err = rewrite(r, buffer);
        [[maybe_unused]] const ssize_t told = ::write(answer[1], &err, sizeof err);
        ::_exit(0);
    }
    ::close(answer[1]);
    int err = 0;
    ssize_t got;
    while ((got = ::read(answer[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(answer[0]);
    while (::waitpid(copier, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof err)) return err;
    // Killed part way (SIGKILL, the OOM killer): the file may be new bytes over earlier ones, and this
    // process still holds the earlier ones.
    killed = true;
    return put_back(r, buffer);
}

}  // namespace

void set_copy_progress(void (*progress)(long long copied, long long size)) { copy_progress = progress; }

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty()) {
        fail("no file name");
        return;
    }
    Place place = find_place(target_);
    folder_ = place.folder;
    name_ = std::move(place.name);
    if (place.why != nullptr) {
        fail(place.why);
    } else if (place.error != 0) {
        fail_errno(place.error);
    } else if (!place.there) {
        // A name still to make.
        if (const int err = open_beside(false, 0666, 0, 0); err != 0) fail_errno(err);
    } else if (S_ISDIR(place.st.st_mode)) {
        fail("it is a folder");
    } else if (!S_ISREG(place.st.st_mode)) {
        direct_ = true;
        fd_ = open_for_writing(folder_, name_, place.through_link);
        if (fd_ < 0) fail_errno(errno);
    } else {
        open_existing();
    }
}

void AtomicFile::open_existing() {
    // Taking a file's place is writing it: only a file the user may write is replaced, whatever its folder
    // allows (a rename would go over a read-only file, or over another user's in a folder open to all).
    // An open for writing asks exactly that, as the shell's redirection does; it changes nothing. Read too
    // where the user may: written in place, the file's earlier bytes are kept aside to be put back.
    file_fd_ = ::openat(folder_, name_.c_str(), O_RDWR | kOpenFile);
    if (file_fd_ < 0 && errno == EACCES) file_fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | kOpenFile);
    struct stat st {};
    if (file_fd_ < 0 || ::fstat(file_fd_, &st) != 0) {
        fail_errno(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        fail_errno(EAGAIN);  // something else took the file's name meanwhile
        return;
    }
    const int err = open_beside(true, st.st_mode & 07777, st.st_uid, st.st_gid);
    if (err != EACCES && err != EPERM) {
        if (err != 0) fail_errno(err);
        return;
    }
    // The folder takes no new file; the file is the user's to write: it is written in place.
    if (!readable_file()) {
        fail_errno(EACCES);
        return;
    }
    in_place_ = true;
    fd_ = scratch_file();
    if (fd_ < 0) fail_errno(errno);
}

int AtomicFile::open_beside(bool exists, unsigned mode, unsigned uid, unsigned gid) {
    remove_stale_parts(folder_, name_);
    // An existing file's permissions are set once it is ours alone; a new one gets the umask's.
    const mode_t create_mode = exists ? 0600 : 0666;
    // Unnamed, it can never be left behind; it is linked in by its /proc name, so that must be there.
    if (::access("/proc/self/fd", X_OK) == 0) {
        // Read too: should the folder refuse the rename, the bytes are copied over the file from here.
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, create_mode);
        unnamed_ = fd_ >= 0;
        if (unnamed_) ::flock(fd_, LOCK_EX);
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        const std::string candidate = part_name(name_);
        const int fd =
            ::openat(folder_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        if (::flock(fd, LOCK_EX) == 0 && names_file(folder_, candidate, fd)) {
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

bool AtomicFile::readable_file() const { return (::fcntl(file_fd_, F_GETFL) & O_ACCMODE) == O_RDWR; }

AtomicFile::~AtomicFile() {
    if (!part_.empty()) ::unlinkat(folder_, part_.c_str(), 0);
    for (int fd : {fd_, file_fd_, folder_})
        if (fd >= 0) ::close(fd);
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = part_name(name_);
        if (::linkat(AT_FDCWD, self.c_str(), folder_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            part_ = candidate;
            return true;
        }
        if (errno != EEXIST) return fail_errno(errno);
    }
    return fail("no temporary name is free");
}

bool AtomicFile::commit_in_place() {
    // A session that ends meanwhile waits for the file to be whole (see rewrite_apart).
    WriteSignalsKept kept(WriteSignalsKept::Also::session_end);
    struct stat st {};
    if (::fstat(file_fd_, &st) != 0) return fail_errno(errno);
    Rewrite r;
    r.from = fd_;
    r.to = file_fd_;
    r.before = st.st_size;
    r.size = ::lseek(fd_, 0, SEEK_END);
    if (r.size < 0) return fail_errno(errno);
    // Past the file-size limit the copy would stop part way: refused before a byte changes.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(r.size) > limit.rlim_cur)
        return fail_errno(EFBIG);
    // Room first, so that a full disk refuses the file before a byte of the earlier one changes.
    if (r.size > 0 && ::fallocate(file_fd_, FALLOC_FL_KEEP_SIZE, 0, r.size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return fail_errno(errno);
    std::vector<char> buffer(kCopyBlock);
    // The whole earlier file, not only what the new bytes cover: a flush that fails once the file is cut
    // to them would leave it without its tail.
    if (r.before > 0) {
        r.earlier = scratch_file();
        const int err = r.earlier < 0 ? errno : copy_bytes(file_fd_, r.earlier, r.before, buffer.data());
        if (err != 0) {
            if (r.earlier >= 0) ::close(r.earlier);
            return fail_errno(err);
        }
    }
    bool killed = false;
    const int err = rewrite_apart(r, buffer.data(), killed);
    if (r.earlier >= 0) ::close(r.earlier);
    if (killed) {
        if (err == 0) return fail("the copying process was killed; the file keeps its earlier bytes");
        return fail("the copying process was killed and the earlier bytes could not be put back: " +
                    write_failure_text(err));
    }
    return err == 0 ? finish() : fail_errno(err);
}

bool AtomicFile::finish() {
    done_ = true;
    for (int* fd : {&fd_, &file_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 || failed_ || done_) return false;
    if (direct_) return finish();  // a pipe or a device has had its bytes; there is nothing to put in place
    if (in_place_) return commit_in_place();
    if (::fsync(fd_) != 0) return fail_errno(errno);
    if (unnamed_ && !link_unnamed()) return false;
    if (::renameat(folder_, part_.c_str(), folder_, name_.c_str()) != 0) {
        const int err = errno;
        // A folder open to all with the sticky bit takes new files but lets no one replace another's: a file
        // the user may write is then written in place (the file the name holds now), from the temporary,
        // which goes at once.
        if (file_fd_ < 0 || (err != EPERM && err != EACCES)) return fail_errno(err);
        ::close(file_fd_);
        file_fd_ = ::openat(folder_, name_.c_str(), O_RDWR | kOpenFile);
        struct stat st {};
        if (file_fd_ < 0 || ::fstat(file_fd_, &st) != 0 || !S_ISREG(st.st_mode)) return fail_errno(err);
        ::unlinkat(folder_, part_.c_str(), 0);
        part_.clear();
        return commit_in_place();
    }
    part_.clear();
    // The rename itself reaches the disk with its folder.
    const int folder = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return finish();
}

}  // namespace platform
