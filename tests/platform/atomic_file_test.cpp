// Writing a file whole or not at all, with the user's rights: what a person may not write is refused, a
// file that may be written in a folder that takes no new file is written in place, whole whatever signal a
// session's end sends meanwhile and as it was when the copy is killed, another user's link in a folder open
// to all is not followed, a name as long as a folder takes is written, and a file-size limit is a failure,
// never the end of the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/atomic_file.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"

namespace {

namespace fs = std::filesystem;
using child_process::Checks;
using file_faults::names_in;
using file_faults::slurp;

// Writes `bytes` to `target` through an AtomicFile: "" when it is in place, else the reason.
std::string put(const fs::path& target, const std::string& bytes) {
    platform::AtomicFile file(target.string());
    if (file.is_open() && file.write(bytes.data(), bytes.size()) && file.commit()) return {};
    return file.error().empty() ? "failed without a reason" : file.error();
}

void make_file(const fs::path& at, const std::string& bytes, mode_t mode, uid_t owner) {
    std::ofstream(at, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    ASSERT_EQ(::chown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

void make_folder(const fs::path& at, mode_t mode, uid_t owner) {
    fs::create_directory(at);
    ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    ASSERT_EQ(::chown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// `n` bytes that tell where they stand: one letter for each block of 4096, from `first` on.
std::string lettered(std::size_t n, char first) {
    std::string bytes(n, ' ');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(first + i / 4096 % 26);
    return bytes;
}

// Why `now` is not `expected`, for a failed comparison of files of megabytes.
std::string first_difference(const std::string& now, const std::string& expected) {
    return std::to_string(now.size()) + " bytes, the first different at " +
           std::to_string(std::mismatch(now.begin(), now.end(), expected.begin(), expected.end()).first - now.begin());
}

// Where a file the user may write is written in place: a folder the user may not write, and a folder open
// to all with the sticky bit where the file is another user's (root's, as the tests run).
struct InPlaceFolder {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    mode_t file_mode;
    uid_t file_owner;
};
std::vector<InPlaceFolder> in_place_folders(const child_process::User& user) {
    const uid_t root = ::geteuid();
    return {
        {"the user's file in a folder the user may not write", 0555, user.uid, 0644, user.uid},
        {"another user's file in a folder open to all with the sticky bit", 01777, root, 0666, root},
    };
}

// A link of `owner`'s at `at` to `leads_to`.
void make_link(const fs::path& at, const fs::path& leads_to, uid_t owner) {
    fs::create_symlink(leads_to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// Each case as the unprivileged user: the folder and the file as the test made them (as root), then one
// write of "today" by the user.
TEST(AtomicFile, AFileIsReplacedOnlyWhenTheUserMayWriteIt) {
    REQUIRE_UNPRIVILEGED_USER();
    const child_process::User user = *child_process::unprivileged_user();
    const uid_t root = ::geteuid();
    struct Case {
        const char* what;
        mode_t folder_mode;
        uid_t folder_owner;
        bool file_there;
        mode_t file_mode;
        uid_t file_owner;
        const char* answer;  // "" written
        bool in_place;       // the same file holds the new bytes
    };
    const Case cases[] = {
        {"the user's own writable file in the user's folder", 0755, user.uid, true, 0644, user.uid, "", false},
        {"the user's own read-only (444) file in the user's folder", 0755, user.uid, true, 0444, user.uid,
         "Permission denied", false},
        {"root's read-only file in a folder open to all", 0777, root, true, 0444, root, "Permission denied", false},
        {"root's file in a folder open to all, not the user's to write", 0777, root, true, 0644, root,
         "Permission denied", false},
        {"the user's writable file in a read-only folder", 0555, user.uid, true, 0644, user.uid, "", true},
        {"a writable file in root's folder", 0755, root, true, 0666, root, "", true},
        {"root's file open to all in a folder open to all with the sticky bit", 01777, root, true, 0666, root, "",
         true},
        {"a new file in a read-only folder", 0555, user.uid, false, 0, 0, "Permission denied", false},
    };
    child_process::ReachableFolder top("atomic-rights");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = top.path() / "folder";
        const fs::path file = folder / "report.pdf";
        const std::string yesterday = "yesterday's longer report";
        fs::create_directory(folder);
        if (c.file_there) make_file(file, yesterday, c.file_mode, c.file_owner);
        make_folder(folder, c.folder_mode, c.folder_owner);
        const ino_t before = inode_of(file);

        const std::string failed = child_process::run([&](Checks& check) {
            const std::string not_become = child_process::become(user);
            if (!not_become.empty()) return check.expect(false, not_become);
            check.expect_eq(put(file, "today"), std::string(c.answer), "the answer");
        });
        EXPECT_EQ(failed, "");

        const bool written = std::string(c.answer).empty();
        if (c.file_there || written) {
            EXPECT_EQ(slurp(file), written ? "today" : yesterday);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        if (c.file_there) {
            EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(c.file_mode));
            if (c.in_place) {
                EXPECT_EQ(inode_of(file), before);
            }
        }
        // Nothing beside it: no temporary, whatever the answer.
        EXPECT_EQ(names_in(folder), c.file_there || written ? std::vector<std::string>{"report.pdf"}
                                                          : std::vector<std::string>{});
        fs::permissions(folder, fs::perms(0755));
        fs::remove_all(folder);
    }
}

// Another user's link in a folder open to all with the sticky bit (as /tmp) may have been put where the
// user's file is to go, to have another file of the user's written over: it is not followed, whether the
// kernel's own guard (fs.protected_symlinks) is on or not. The user's own links, the folder owner's and
// links in other folders are followed: the file they lead to is written, the link stays. The user runs the
// tests (root, whom the kernel's guard does not spare either); the other user is nobody.
TEST(AtomicFile, AnotherUsersLinkInAFolderOpenToAllIsNotFollowed) {
    REQUIRE_ANOTHER_USER();
    const uid_t other = child_process::unprivileged_user()->uid;
    const uid_t user = ::geteuid();
    struct Link {
        const char* at;        // in the test's folder
        const char* leads_to;
        bool others;           // the other user's, else the user's
    };
    struct Case {
        const char* what;
        mode_t shared_mode;
        bool shared_is_others;
        std::vector<Link> links;
        const char* target;   // in the test's folder
        const char* written;  // the file of the user's the name leads to
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to the user's file", 01777, false, {{"shared/report.pdf", "../home/victim.pdf", true}},
         "shared/report.pdf", "victim.pdf", false},
        {"another user's link to where the user has no file yet", 01777, false,
         {{"shared/report.pdf", "../home/new.pdf", true}}, "shared/report.pdf", "new.pdf", false},
        {"the user's own link, leading to another user's link in that folder", 01777, false,
         {{"home/out.pdf", "../shared/report.pdf", false}, {"shared/report.pdf", "../home/victim.pdf", true}},
         "home/out.pdf", "victim.pdf", false},
        {"another user's link to the user's folder, as a folder on the way", 01777, false,
         {{"shared/reports", "../home", true}}, "shared/reports/victim.pdf", "victim.pdf", false},
        {"the user's own link", 01777, false, {{"shared/report.pdf", "../home/victim.pdf", false}},
         "shared/report.pdf", "victim.pdf", true},
        {"the user's own link to where the user has no file yet", 01777, false,
         {{"shared/report.pdf", "../home/new.pdf", false}}, "shared/report.pdf", "new.pdf", true},
        {"a link of the folder's owner", 01777, true, {{"shared/report.pdf", "../home/victim.pdf", true}},
         "shared/report.pdf", "victim.pdf", true},
        {"another user's link in a folder open to all without the sticky bit", 0777, false,
         {{"shared/report.pdf", "../home/victim.pdf", true}}, "shared/report.pdf", "victim.pdf", true},
    };
    child_process::ReachableFolder top("atomic-links");
    const fs::path home = top.path() / "home";
    const fs::path shared = top.path() / "shared";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(home);
        fs::create_directory(shared);
        make_file(home / "victim.pdf", "the user's own file", 0644, user);
        make_folder(shared, c.shared_mode, c.shared_is_others ? other : user);
        for (const Link& l : c.links) make_link(top.path() / l.at, l.leads_to, l.others ? other : user);
        const fs::path target = top.path() / c.target;

        EXPECT_EQ(put(target, "today"), c.followed ? "" : "Permission denied");

        const fs::path written = home / c.written;
        if (c.followed) {
            EXPECT_EQ(slurp(written), "today");
        } else if (std::string(c.written) == "victim.pdf") {
            EXPECT_EQ(slurp(written), "the user's own file");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(written)));
        }
        for (const Link& l : c.links) {
            EXPECT_TRUE(fs::is_symlink(top.path() / l.at)) << l.at;
        }
        // No temporary beside the file, nor beside the link.
        for (const fs::path& folder : {home, shared})
            for (const std::string& name : names_in(folder)) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
        fs::remove_all(home);
        fs::remove_all(shared);
    }
}

// A signal a session's end sends (SIGHUP at logout, SIGTERM at shutdown, SIGINT from the terminal), sent to
// the writer's processes part way through the copy of a file written in place, ends the writer but not
// before the file is whole: it holds the new bytes, not some of them over the earlier ones. The writer has
// one thread, or a second one that does not hold the signals (a Qt host has such threads). The file is in a
// folder the user may not write, and in a folder open to all with the sticky bit where it is another
// user's.
namespace signalled {
int signal = 0;
long long at = 0;  // bytes copied when it is sent
pid_t group = 0;
bool sent = false;
void send(long long copied, long long) {
    if (sent || copied < at) return;
    sent = true;
    ::kill(-group, signal);
}
}  // namespace signalled

TEST(AtomicFile, ASignalPartWayThroughAnInPlaceCopyActsOnceTheFileIsWhole) {
    REQUIRE_ANOTHER_USER();
    const child_process::User user = *child_process::unprivileged_user();
    // Longer than the new bytes, so that the file is cut once they are copied.
    const std::string yesterday = lettered(3 * 1024 * 1024, 'A');
    const std::string today = lettered(2 * 1024 * 1024 + 1, 'a');
    const long long size = static_cast<long long>(today.size());
    struct Signal {
        int signal;
        long long at;
    };
    const Signal signals[] = {{SIGHUP, 64 * 1024}, {SIGTERM, size / 2}, {SIGINT, size}};
    child_process::ReachableFolder top("atomic-signals");
    const fs::path folder = top.path() / "folder";
    const fs::path file = folder / "report.pdf";
    for (const InPlaceFolder& f : in_place_folders(user)) {
        for (const bool second_thread : {false, true}) {
            for (const Signal& s : signals) {
                SCOPED_TRACE(std::string(f.what) + (second_thread ? ", two threads, " : ", one thread, ") +
                             strsignal(s.signal) + " after " + std::to_string(s.at) + " bytes");
                fs::create_directory(folder);
                make_file(file, yesterday, f.file_mode, f.file_owner);
                make_folder(folder, f.folder_mode, f.folder_owner);
                const ino_t before = inode_of(file);

                const std::string failed = child_process::run([&](Checks& check) {
                    ::setpgid(0, 0);  // the session's processes are signalled together
                    for (int sig : {SIGHUP, SIGINT, SIGTERM}) ::signal(sig, SIG_DFL);
                    const std::string not_become = child_process::become(user);
                    if (!not_become.empty()) return check.expect(false, not_become);
                    if (second_thread) std::thread([] {
                        for (;;) ::pause();
                    }).detach();
                    signalled::signal = s.signal;
                    signalled::at = s.at;
                    signalled::group = ::getpgrp();
                    platform::set_copy_progress(signalled::send);
                    check.expect_eq(put(file, today), std::string(), "the answer");
                    check.expect(false, "the writer outlived the signal");
                });
                EXPECT_EQ(failed, "the child was ended by signal " + std::to_string(s.signal) + " (" +
                                      strsignal(s.signal) + ")\n");
                const std::string now = slurp(file);
                EXPECT_TRUE(now == today) << first_difference(now, today);
                EXPECT_EQ(inode_of(file), before);
                EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(f.file_mode));
                EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});
                fs::permissions(folder, fs::perms(0755));
                fs::remove_all(folder);
            }
        }
    }
}

// The copying process killed part way (SIGKILL, the OOM killer) gives no answer: the writer puts the earlier
// bytes back itself, so the file is the earlier one byte for byte, cut back or grown back to its size, and the
// commit fails saying so. Killed on the first block, half way, and on the last one, before the file is cut.
namespace killed {
long long at = 0;
void kill_copier(long long copied, long long) {
    if (copied >= at) ::raise(SIGKILL);  // the progress is told in the copying process
}
}  // namespace killed

TEST(AtomicFile, ACopyKilledPartWayLeavesTheEarlierBytes) {
    REQUIRE_ANOTHER_USER();
    const child_process::User user = *child_process::unprivileged_user();
    const std::string yesterday = lettered(300 * 1024, 'A');
    struct Size {
        const char* what;
        std::size_t bytes;
    };
    const Size sizes[] = {{"shorter", 200 * 1024 + 1}, {"longer", 400 * 1024 + 1}};
    child_process::ReachableFolder top("atomic-killed");
    const fs::path folder = top.path() / "folder";
    const fs::path file = folder / "report.pdf";
    for (const InPlaceFolder& f : in_place_folders(user)) {
        for (const Size& size : sizes) {
            const std::string today = lettered(size.bytes, 'a');
            const long long all = static_cast<long long>(today.size());
            for (const long long at : {64LL * 1024, all / 2, all}) {
                SCOPED_TRACE(std::string(f.what) + ", the new file " + size.what + ", killed after " +
                             std::to_string(at) + " bytes");
                fs::create_directory(folder);
                make_file(file, yesterday, f.file_mode, f.file_owner);
                make_folder(folder, f.folder_mode, f.folder_owner);
                const ino_t before = inode_of(file);

                const std::string failed = child_process::run([&](Checks& check) {
                    const std::string not_become = child_process::become(user);
                    if (!not_become.empty()) return check.expect(false, not_become);
                    killed::at = at;
                    platform::set_copy_progress(killed::kill_copier);
                    check.expect_eq(put(file, today),
                                    std::string("the copying process was killed; the file keeps its earlier bytes"),
                                    "the answer");
                });
                EXPECT_EQ(failed, "");
                const std::string now = slurp(file);
                EXPECT_TRUE(now == yesterday) << first_difference(now, yesterday);
                EXPECT_EQ(inode_of(file), before);
                EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(f.file_mode));
                EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});
                fs::permissions(folder, fs::perms(0755));
                fs::remove_all(folder);
            }
        }
    }
}

// Root may write any file, as the shell lets it: a read-only file is replaced and keeps its mode. Anyone
// else is refused it.
TEST(AtomicFile, AReadOnlyFileIsTheUsersToWriteOnlyForRoot) {
    child_process::ReachableFolder top("atomic-root");
    const fs::path file = top.path() / "report.pdf";
    make_file(file, "yesterday", 0444, ::geteuid());
    if (::geteuid() == 0) {
        EXPECT_EQ(put(file, "today"), "");
        EXPECT_EQ(slurp(file), "today");
    } else {
        EXPECT_EQ(put(file, "today"), "Permission denied");
        EXPECT_EQ(slurp(file), "yesterday");
    }
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
}

// Written in place, a file is still whole or not at all: room the disk does not have, or a size past the
// file-size limit, leaves the earlier file byte for byte.
TEST(AtomicFile, WrittenInPlaceAFileThatCannotBeWholeIsLeftAsItWas) {
    REQUIRE_UNPRIVILEGED_USER();
    const child_process::User user = *child_process::unprivileged_user();
    file_faults::SmallDisk disk(1 << 20);
    REQUIRE_SMALL_DISK(disk);
    const fs::path folder = disk.path() / "reports";
    const fs::path file = folder / "report.pdf";
    const std::string yesterday(8000, 'y');
    const std::string today(256 * 1024, 't');
    fs::create_directory(folder);
    make_file(file, yesterday, 0644, user.uid);
    make_folder(folder, 0555, ::geteuid());  // no new name: the file is written in place
    ASSERT_EQ(::chmod(disk.path().c_str(), 0755), 0);

    struct Case {
        const char* what;
        std::function<void()> arrange;    // in the test process
        std::function<void()> in_child;   // before the write
        const char* answer;
    };
    const Case cases[] = {
        {"a full disk", [&] { disk.fill(); }, [] {}, "No space left on device"},
        {"a file-size limit below the new file", [&] { disk.empty(); },
         [] { child_process::limit_file_size(64 * 1024); }, "File too large"},
        {"room and no limit", [&] { disk.empty(); }, [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const std::string failed = child_process::run([&](Checks& check) {
            const std::string not_become = child_process::become(user);
            if (!not_become.empty()) return check.expect(false, not_become);
            c.in_child();
            check.expect_eq(put(file, today), std::string(c.answer), "the answer");
        });
        EXPECT_EQ(failed, "");
        const std::string now = slurp(file);
        EXPECT_TRUE(now == (std::string(c.answer).empty() ? today : yesterday)) << now.size() << " bytes";
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});
    }
}

// A file-size limit (ulimit -f) ends a process that writes past it with SIGXFSZ unless the signal is held:
// here the write fails, the process goes on, and the earlier file keeps its bytes.
TEST(AtomicFile, AFileSizeLimitIsAFailureNotTheEndOfTheProcess) {
    child_process::ReachableFolder top("atomic-limit");
    const fs::path existing = top.path() / "report.pdf";
    std::ofstream(existing, std::ios::binary) << "yesterday";
    const std::string failed = child_process::run([&](Checks& check) {
        child_process::limit_file_size(16 * 1024);
        const std::string big(64 * 1024, 'x');
        check.expect_eq(put(existing, big), std::string("File too large"), "over the earlier file");
        check.expect_eq(put(top.path() / "new.pdf", big), std::string("File too large"), "a new file");
        check.expect_eq(put(top.path() / "small.pdf", "fits"), std::string(""), "a file within the limit");
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        check.expect(sigismember(&pending, SIGXFSZ) == 0, "no SIGXFSZ left pending");
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(slurp(existing), "yesterday");
    EXPECT_EQ(names_in(top.path()), (std::vector<std::string>{"report.pdf", "small.pdf"}));
}

// A folder takes names of up to 255 bytes; the temporary's name must not make a long one fail.
TEST(AtomicFile, NamesAsLongAsAFolderTakesAreWrittenAndReplaced) {
    child_process::ReachableFolder top("atomic-names");
    std::string chinese;
    for (int i = 0; i < 82; ++i) chinese += "账";  // three bytes each
    const std::string names[] = {
        chinese + ".pdf",                        // 250 bytes
        chinese.substr(0, 81 * 3) + ".pdf",      // 247
        std::string(242, 'a'),                   // the longest that had room for ".<name>.part-XXXXXX"
        std::string(243, 'b'),
        std::string(255, 'c'),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const fs::path file = top.path() / name;
        EXPECT_EQ(put(file, "first"), "");
        EXPECT_EQ(put(file, "second"), "");
        EXPECT_EQ(slurp(file), "second");
        EXPECT_EQ(names_in(top.path()), std::vector<std::string>{name});
        fs::remove(file);
    }
    EXPECT_EQ(put(top.path() / std::string(256, 'd'), "x"), "File name too long");
}

// A pipe the process holds, named by its descriptor (as /dev/stdout names descriptor 1), takes the bytes:
// the link of /proc's that leads to it names no file, only the pipe.
TEST(AtomicFile, APipeNamedByItsDescriptorTakesTheBytes) {
    for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(folder);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        EXPECT_EQ(put(folder + std::to_string(ends[1]), "to the reader"), "");
        ::close(ends[1]);
        char got[64] = {};
        EXPECT_EQ(::read(ends[0], got, sizeof got), 13);
        EXPECT_STREQ(got, "to the reader");
        ::close(ends[0]);
    }
}

// A descriptor's link in /proc names a file that has no name by text the kernel makes up ("/tmp/…/q
// (deleted)" for a removed file, "/memfd:q (deleted)" for one in memory). Walked as a name it would have a new
// file made by that name, the open file never getting the bytes: it is refused, and nothing is made. A file
// that has its name is written where the name is; a file that took the made-up name since is not the file
// open either.
TEST(AtomicFile, ADescriptorsLinkToAFileWithoutANameIsRefused) {
    child_process::ReachableFolder top("atomic-unnamed");
    const std::string memfd_name = "atomic-file-test-" + std::to_string(::getpid());
    const fs::path memfd_made_up = "/memfd:" + memfd_name + " (deleted)";
    const std::string refused = "the link leads to a file that has no name (removed, or in memory)";
    struct Case {
        const char* what;
        std::function<int()> open;  // the file the descriptor holds, "yesterday" in it
        const char* answer;
    };
    const auto open_q = [&] {
        const int fd = ::open((top.path() / "q").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_EQ(::write(fd, "yesterday", 9), 9);
        return fd;
    };
    const Case cases[] = {
        {"a removed file",
         [&] {
             const int fd = open_q();
             fs::remove(top.path() / "q");
             return fd;
         },
         refused.c_str()},
        {"a file in memory",
         [&] {
             const int fd = ::memfd_create(memfd_name.c_str(), MFD_CLOEXEC);
             EXPECT_EQ(::write(fd, "yesterday", 9), 9);
             return fd;
         },
         refused.c_str()},
        {"a removed file whose made-up name another file has taken",
         [&] {
             const int fd = open_q();
             fs::remove(top.path() / "q");
             std::ofstream(top.path() / "q (deleted)") << "another file";
             return fd;
         },
         refused.c_str()},
        {"a file that has its name", open_q, ""},
    };
    for (const std::string folder : {"/proc/self/fd/", "/dev/fd/"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(folder + ", " + c.what);
            const int fd = c.open();
            ASSERT_GE(fd, 0);
            const std::vector<std::string> names_before = names_in(top.path());

            EXPECT_EQ(put(folder + std::to_string(fd), "today"), c.answer);

            if (std::string(c.answer).empty()) {
                EXPECT_EQ(slurp(top.path() / "q"), "today");
            } else {
                char got[16] = {};
                EXPECT_EQ(::pread(fd, got, sizeof got, 0), 9);
                EXPECT_STREQ(got, "yesterday");
                // Nothing made by the made-up name, nor written over.
                EXPECT_EQ(names_in(top.path()), names_before);
                if (!names_before.empty()) {
                    EXPECT_EQ(slurp(top.path() / "q (deleted)"), "another file");
                }
                EXPECT_FALSE(fs::exists(fs::symlink_status(memfd_made_up)));
            }
            ::close(fd);
            std::error_code ec;
            fs::remove(memfd_made_up, ec);  // a stray one, should the test fail
            for (const std::string& name : names_in(top.path())) fs::remove(top.path() / name);
        }
    }
}

}  // namespace
