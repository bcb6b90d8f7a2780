// Faults a file name can bring, made for real: a FIFO with or without a reader (one that reads it all, or
// one that goes away early), a small file system that fills up, a file of gigabytes, the things that are no
// small regular file, and a clock to tell that a call came back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace file_faults {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Seconds that `call` took.
template <class F>
double seconds_taken(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loosely measured: a call that came back, not one that waited for ever (the bounded waits are a few seconds).
inline constexpr double kComesBackWithin = 15;

// A FIFO the test makes, with a reader of its own when asked: one that reads everything that comes, or one
// that reads `limit` bytes and then closes its end while the writer is still writing.
class Fifo {
 public:
    explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    }
    ~Fifo() {
        if (reader_.joinable()) reader_.join();
        if (held_ >= 0) ::close(held_);
        std::filesystem::remove(path_);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Starts the reader; it gives up 20 s after the last byte if the writer never closes.
    void read(std::size_t limit = std::string::npos) {
        // Opened here, non-blocking, so the reader is there before the writer comes.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        reader_ = std::thread([this, fd, limit] {
            bool writer_seen = false;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            char buf[4096];
            while (received_.size() < limit && std::chrono::steady_clock::now() < deadline) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 100);
                const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - received_.size()));
                if (n > 0) {
                    received_.append(buf, static_cast<std::size_t>(n));
                    writer_seen = true;
                    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                } else if (n == 0 && writer_seen) {
                    break;  // the writer closed its end
                } else if (n == 0) {
                    ::usleep(10'000);  // no writer yet
                }
            }
            ::close(fd);
        });
    }
    // A reader that opens the FIFO and never reads: the pipe fills and stays full.
    void hold() {
        held_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held_, 0);
    }
    // What the reader got, once it has stopped.
    const std::string& received() {
        if (reader_.joinable()) reader_.join();
        return received_;
    }

 private:
    std::filesystem::path path_;
    std::thread reader_;
    std::string received_;
    int held_ = -1;
};

// A tmpfs of `bytes` mounted on a fresh folder, unmounted and removed with the object. Mounting needs root:
// without it the test is skipped saying why, except under CI, where the tests run as root and must run.
class SmallDisk {
 public:
    explicit SmallDisk(std::size_t bytes) {
        char tmpl[] = "/tmp/small-disk-XXXXXX";
        path_ = ::mkdtemp(tmpl);
        // The test's own (a tmpfs is open to all by default, and logs refuse such a folder).
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

    // Fills what is left with a file of its own; free(n) gives n bytes back.
    void fill() {
        const int fd = ::open((path_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    void free(std::size_t n) {
        const auto size = std::filesystem::file_size(path_ / ".filler");
        std::filesystem::resize_file(path_ / ".filler", size > n ? size - n : 0);
    }
    void empty() { std::filesystem::remove(path_ / ".filler"); }

 private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string why_;
};

// Skips the test when the small disk could not be mounted, unless the tests run under CI.
#define REQUIRE_SMALL_DISK(disk)                                                      \
    do {                                                                              \
        if (!(disk).mounted()) {                                                      \
            const char* ci = std::getenv("CI");                                       \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << (disk).why();   \
            GTEST_SKIP() << (disk).why();                                             \
        }                                                                             \
    } while (false)

// A file of `bytes` that takes no room (a hole).
inline void make_huge_file(const std::filesystem::path& path, std::uintmax_t bytes) {
    { std::ofstream(path, std::ios::binary) << "x"; }
    std::filesystem::resize_file(path, bytes);
}

// What stands where a small regular file is wanted, each made at the path it is given: a FIFO no one writes
// (it would hold a read for ever), a link to a device without end, a file of gigabytes (a hole, no room taken).
struct NotASmallRegularFile {
    const char* what;
    void (*make)(const std::filesystem::path& at);
};
inline const NotASmallRegularFile kNotASmallRegularFile[] = {
    {"a FIFO no one writes", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; }},
    {"a link to /dev/zero", [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }},
    {"a file of 3 GB", [](const std::filesystem::path& at) { make_huge_file(at, 3ull << 30); }},
};

// TMPDIR as a test sets it (a folder that is not there, a file, empty), and as it was again afterwards.
class TmpdirSet {
 public:
    explicit TmpdirSet(const std::string& value) {
        if (const char* v = std::getenv("TMPDIR")) was_ = v;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirSet() {
        if (was_) ::setenv("TMPDIR", was_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    TmpdirSet(const TmpdirSet&) = delete;
    TmpdirSet& operator=(const TmpdirSet&) = delete;

 private:
    std::optional<std::string> was_;
};

// True while SIGPIPE has its default action and is not blocked in this thread: what the library found it
// has left as it was.
inline bool sigpipe_untouched() {
    struct sigaction action {};
    sigset_t mask;
    sigemptyset(&mask);
    ::sigaction(SIGPIPE, nullptr, &action);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigset_t pending;
    ::sigpending(&pending);
    return action.sa_handler == SIG_DFL && sigismember(&mask, SIGPIPE) == 0 && sigismember(&pending, SIGPIPE) == 0;
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace file_faults
