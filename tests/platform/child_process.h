// Work a test does in a child process of its own: under a lower file-size limit (ulimit -f, which would
// stay with the test process), whose signal could end the process, with few descriptors left, or as
// another user.
//
//   const std::string failed = child_process::run([&](child_process::Checks& c) {
//     child_process::limit_file_size(16 * 1024);
//     c.expect(write_something() == -1, "the write fails");
//   });
//   EXPECT_EQ(failed, "");
//
// The child reports what did not hold through a pipe; a child that dies, or does not end within its
// bound, is a failure the parent names. Plain fork: the child runs only code without threads of its own
// (no Qt), as the libraries' file layers are; run_fresh starts a fresh process for the rest.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace child_process {

// What the child found wrong, one line each.
class Checks {
 public:
    void expect(bool holds, const std::string& what) {
        if (!holds) failures_ += what + "\n";
    }
    template <class A, class B>
    void expect_eq(const A& actual, const B& expected, const std::string& what) {
        if (!(actual == expected)) failures_ += what + ": got \"" + text(actual) + "\", expected \"" + text(expected) + "\"\n";
    }
    const std::string& failures() const { return failures_; }

 private:
    template <class T>
    static std::string text(const T& v) {
        if constexpr (std::is_convertible_v<T, std::string>) return std::string(v);
        else return std::to_string(v);
    }
    std::string failures_;
};

// The process's file-size limit, as `ulimit -f` sets it; SIGXFSZ keeps its default action (the end of
// the process), so a write that raises it shows.
inline void limit_file_size(rlim_t bytes) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
}

// Descriptors taken until only `n` are free, given back when the object goes or at release().
class FreeDescriptors {
 public:
    explicit FreeDescriptors(int n) {
        // A low limit keeps the filling short.
        int highest = 0;
        for (int fd = 0; fd < 4096; ++fd)
            if (::fcntl(fd, F_GETFD) >= 0) highest = fd;
        ::getrlimit(RLIMIT_NOFILE, &was_);
        rlimit low = was_;
        low.rlim_cur = static_cast<rlim_t>(highest + 64);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        for (int i = 0; i < n && !taken_.empty(); ++i) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~FreeDescriptors() { release(); }
    FreeDescriptors(const FreeDescriptors&) = delete;
    FreeDescriptors& operator=(const FreeDescriptors&) = delete;

    void release() {
        for (int fd : taken_) ::close(fd);
        taken_.clear();
        ::setrlimit(RLIMIT_NOFILE, &was_);
    }

 private:
    rlimit was_{};
    std::vector<int> taken_;
};

// The process's address-space limit (ulimit -v) set `extra` bytes above what it maps now; the hard limit
// stays, so that lift_address_space_limit() can take it away again.
inline void limit_address_space(std::size_t extra) {
    std::ifstream status("/proc/self/status");
    std::size_t mapped_kb = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) mapped_kb = std::stoul(line.substr(7));
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(mapped_kb * 1024 + extra);
    ::setrlimit(RLIMIT_AS, &limit);
}
inline void lift_address_space_limit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
}

// Takes, for good, every byte the heap holds free without mapping more: memory an earlier print (or the faces
// it made) left free would otherwise serve what comes next, and an address-space limit set after this bounds
// what that needs. In a process of one heap (run_fresh with kOneHeap): a thread's heap grows into room it
// was given at its start, which no limit counts.
inline void take_free_heap() {
    static auto* const held = new std::vector<void*>;
    held->reserve(held->size() + (1u << 20));
    limit_address_space(0);
    for (const std::size_t size : {std::size_t{1} << 16, std::size_t{1} << 12, std::size_t{256}, std::size_t{32}})
        while (held->size() < held->capacity())
            if (void* p = std::malloc(size)) held->push_back(p);
            else break;
    lift_address_space_limit();
}

// The sanitizer build (AddressSanitizer with UndefinedBehaviorSanitizer) cannot be tried at some limits: ASan
// maps terabytes of shadow memory up front, so no address-space limit can be set under it; and the run time
// checks memory through descriptors of its own (UBSan's type check writes to a pipe), so with one or two
// free it reports faults that are not there.
#if defined(__SANITIZE_ADDRESS__)
#define CHILD_PROCESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHILD_PROCESS_SANITIZED 1
#endif
#endif
#ifdef CHILD_PROCESS_SANITIZED
#define SKIP_ADDRESS_SPACE_LIMIT_UNDER_SANITIZERS() \
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: an address-space limit cannot be tried under it"
#define SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS()                                                              \
    GTEST_SKIP() << "the sanitizers' run time needs descriptors of its own (UBSan's type check opens a pipe): " \
                    "with one or two free it reports faults that are not there"
#else
#define SKIP_ADDRESS_SPACE_LIMIT_UNDER_SANITIZERS() static_cast<void>(0)
#define SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS() static_cast<void>(0)
#endif

// Runs `body` in a forked child: "" when it ended normally with every check holding, else what went wrong.
inline std::string run(const std::function<void(Checks&)>& body,
                       std::chrono::seconds bound = std::chrono::seconds(60)) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) return std::string("fork: ") + std::strerror(errno);
    if (child == 0) {
        ::close(out[0]);
        Checks checks;
        body(checks);
        const std::string& report = checks.failures();
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(out[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool timed_out = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        report.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (timed_out) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (timed_out) return "the child did not end within " + std::to_string(bound.count()) + " s\n" + report;
    if (WIFSIGNALED(status))
        return "the child was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")\n" + report;
    return report;
}

// Runs `body` in a fresh process: the test program started again and run up to this call (GoogleTest's
// "threadsafe" death test). For work with threads of its own (Qt's), which a plain fork does not carry, or
// that must find a process where nothing has run yet (no Qt application made). The test fails, with what
// the child wrote, unless the child ended normally with every check holding.
inline void run_fresh(const std::function<void(Checks&)>& body,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fresh process starts with these variables; this one keeps its own.
    std::vector<std::pair<std::string, std::optional<std::string>>> was;
    for (const auto& [name, value] : environment) {
        const char* v = std::getenv(name.c_str());
        was.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            Checks checks;
            body(checks);
            std::fputs(checks.failures().c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(checks.failures().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    for (const auto& [name, value] : was)
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
}

// A fresh process whose threads all take their memory from one heap (glibc's arenas): take_free_heap() then
// leaves none free anywhere.
inline const std::vector<std::pair<std::string, std::string>> kOneHeap = {{"MALLOC_ARENA_MAX", "1"}};

// The unprivileged user that rights are tried as when the tests run as root (root passes every
// permission check): nobody.
struct User {
    uid_t uid;
    gid_t gid;
};

inline std::optional<User> unprivileged_user() {
    if (::geteuid() != 0) return User{::geteuid(), ::getegid()};
    const passwd* p = ::getpwnam("nobody");
    if (p == nullptr) return std::nullopt;
    return User{p->pw_uid, p->pw_gid};
}

// In the child: becomes that user for good. "" or why it could not.
inline std::string become(const User& user) {
    if (::geteuid() == user.uid) return {};
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
        return std::string("cannot become user ") + std::to_string(user.uid) + ": " + std::strerror(errno);
    return {};
}

// Whether this machine lets the tests drop to an unprivileged user (a container may not), with why not.
inline std::string cannot_become_unprivileged() {
    const std::optional<User> user = unprivileged_user();
    if (!user) return "there is no user nobody";
    const std::string failed = run([&](Checks& c) {
        const std::string not_become = become(*user);
        c.expect(not_become.empty(), not_become);
    });
    return failed;
}

// Skips the test where no unprivileged user can be had, except under CI, where the tests run as root and
// must run.
#define REQUIRE_UNPRIVILEGED_USER()                                                             \
    do {                                                                                        \
        const std::string why_not = child_process::cannot_become_unprivileged();                \
        if (!why_not.empty()) {                                                                 \
            const char* ci = std::getenv("CI");                                                 \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << why_not;                  \
            GTEST_SKIP() << why_not;                                                            \
        }                                                                                       \
    } while (false)

// Skips the test unless the unprivileged user is another user than the one running the tests (only root
// can act as one), except under CI, where the tests run as root and must run.
#define REQUIRE_ANOTHER_USER()                                                                     \
    do {                                                                                           \
        REQUIRE_UNPRIVILEGED_USER();                                                               \
        if (::geteuid() != 0) {                                                                    \
            const char* ci = std::getenv("CI");                                                    \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << "another user needs root";   \
            GTEST_SKIP() << "another user needs root";                                             \
        }                                                                                          \
    } while (false)

// A folder of the test's own that the unprivileged user can reach (/tmp/<prefix>.XXXXXX, open to be
// passed through), removed with the object.
class ReachableFolder {
 public:
    explicit ReachableFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + ".XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        path_ = pattern;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~ReachableFolder() {
        std::error_code ec;
        // Read-only folders inside are opened again so that what they hold can go.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms(0755), ec);
        std::filesystem::remove_all(path_, ec);
    }
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

 private:
    std::filesystem::path path_;
};

// What a writer does with the user's rights, tried as the user: the user's read-only file is refused ("…:
// Permission denied") and keeps its bytes; the user's writable file in a folder that takes no new file is
// written in place.
struct RightsCase {
    const char* what;
    mode_t folder_mode, file_mode;
    bool written;
};
inline constexpr RightsCase kRightsCases[] = {
    {"the user's read-only (444) file", 0755, 0444, false},
    {"the user's writable file in a read-only folder", 0555, 0644, true},
};

// Gives `file` (holding `earlier`) and its folder to `user` with the case's modes, then runs `write` as the
// user in a child: what did not hold there, "" when all did.
inline std::string write_as_user(const User& user, const std::filesystem::path& folder, const std::filesystem::path& file,
                                 const RightsCase& c, const std::string& earlier, const std::function<void(Checks&)>& write) {
    ::chmod(folder.c_str(), 0755);
    { std::ofstream(file, std::ios::binary) << earlier; }
    if (::chown(file.c_str(), user.uid, user.gid) != 0 || ::chown(folder.c_str(), user.uid, user.gid) != 0 ||
        ::chmod(file.c_str(), c.file_mode) != 0 || ::chmod(folder.c_str(), c.folder_mode) != 0)
        return std::string("cannot give the file to the user: ") + std::strerror(errno);
    return run([&](Checks& check) {
        const std::string not_become = become(user);
        if (!not_become.empty()) return check.expect(false, not_become);
        write(check);
    });
}

// Whose link stands by the name a writer is given, in a folder open to all with the sticky bit (as /tmp),
// leading to a file of the user's: another user's is not followed (the writer answers "Permission denied"
// and the file keeps its bytes), the user's own is (the file it leads to is written, the link stays).
struct LinkCase {
    const char* what;
    bool others;
};
inline constexpr LinkCase kLinkCases[] = {{"another user's link", true}, {"the user's own link", false}};

// Makes `link`, in a folder open to all with the sticky bit, the case's link to `file`, which holds
// `earlier`: "" or why it could not.
inline std::string plant_link(const LinkCase& c, const std::filesystem::path& link, const std::filesystem::path& file,
                              const std::string& earlier) {
    std::error_code ec;
    std::filesystem::create_directories(link.parent_path(), ec);
    { std::ofstream(file, std::ios::binary) << earlier; }
    std::filesystem::remove(link, ec);
    const uid_t owner = c.others ? unprivileged_user()->uid : ::geteuid();
    if (::chmod(link.parent_path().c_str(), 01777) != 0 || ::symlink(file.c_str(), link.c_str()) != 0 ||
        ::lchown(link.c_str(), owner, static_cast<gid_t>(-1)) != 0)
        return std::string("cannot plant the link: ") + std::strerror(errno);
    return {};
}

}  // namespace child_process
