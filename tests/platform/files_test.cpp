/*
 * Runs the Linux file functions against the real file system, in temporary folders made for the
 * test at hand. Answers come in two forms: the system object gives a status with an Errc, while
 * append_record gives 0 or a plain errno value. Several tests touch state the whole process
 * shares, such as the umask, the working directory and the environment, so the order of saving,
 * changing and putting back matters. Tests that run beside these in threads of the same process
 * would see those changes.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/append_record.h"
#include "platform/linux.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"

namespace {

using platform::Errc;

using file_faults::slurp;

TEST(Files, MakeDirectoryCreatesOneLevelOnly) {
    char tmpl[] = "/tmp/platform-files-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    const std::string dir = mkdtemp(tmpl);
    platform::LinuxSystem sys;
    // The umask can be read only by setting it, so it is set to 0 and put back at once, before
    // anything is created.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_TRUE(sys.make_directory(dir + "/logfile").ok());
    // A log's folder is the user's alone, whatever the umask lets others have.
    EXPECT_EQ(std::filesystem::status(dir + "/logfile").permissions(), std::filesystem::perms(0700 & ~mask));
    EXPECT_EQ(sys.make_directory(dir + "/logfile").code, Errc::exists);
    // The parent "a" does not exist and is not made on the way, so the answer is not_found.
    EXPECT_EQ(sys.make_directory(dir + "/a/b").code, Errc::not_found);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Files, AppendWritesBytesAsTheyAre) {
    char tmpl[] = "/tmp/platform-files-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/log.txt";
    platform::LinuxSystem sys;
    // The 7 bytes are "one", CR, LF, a zero byte and "x". With the 4 of "two\n" the file holds 11,
    // which shows that neither the line end nor the zero byte is changed or cuts the text short.
    ASSERT_TRUE(sys.append_file(file, std::string("one\r\n\0x", 7)).ok());
    ASSERT_TRUE(sys.append_file(file, "two\n").ok());
    EXPECT_EQ(slurp(file), std::string("one\r\n\0xtwo\n", 11));
    EXPECT_FALSE(sys.append_file(dir + "/missing/log.txt", "x").ok());
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A log is appended with the rights of whoever runs the program, root included: the file's name is never
// followed as a link, and a folder someone else could have put a name into is refused, so another local
// user cannot have the records appended to a file of their choice.
TEST(Files, ARecordGoesOnlyIntoAFileOfASafeFolderNeverThroughALink) {
    namespace fs = std::filesystem;
    child_process::ReachableFolder top("append-record");
    const fs::path victim = top.path() / "victim";
    // Empty when there is no such user to be had; the checks at the end that need one are then
    // left out.
    const std::optional<child_process::User> other = child_process::unprivileged_user();
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& folder)> make;  // makes the case in `folder`, answers the log's path
        int answer;
    };
    // The mode is set with chmod because the mode given when a folder is created is cut down by
    // the umask, and 0777 would not arrive whole.
    auto folder_with = [](mode_t mode) {
        return [mode](const fs::path& folder) {
            ::chmod(folder.c_str(), mode);
            return folder / "Receipt.txt";
        };
    };
    const Case cases[] = {
        {"a new file in the user's folder", folder_with(0755), 0},
        {"the day's file a link to another file",
         [&](const fs::path& folder) {
             fs::create_symlink(victim, folder / "Receipt.txt");
             return folder / "Receipt.txt";
         },
         ELOOP},
        {"the day's file a link to nothing yet",
         [&](const fs::path& folder) {
             // The target does not exist, so an append that followed the link would create it. The
             // loop looks for that file after each case.
             fs::create_symlink(top.path() / "made-by-the-link", folder / "Receipt.txt");
             return folder / "Receipt.txt";
         },
         ELOOP},
        {"a folder open to all", folder_with(0777), EACCES},
        {"a folder open to all with the sticky bit", folder_with(01777), EACCES},
        {"a folder the user's own group may write", folder_with(0775), 0},
        {"a folder reached through a link to the user's folder",
         [&](const fs::path& folder) {
             // Only the last part of the path may not be a link. Here the link is the folder, and
             // what it leads to is judged, so the record is written.
             fs::create_symlink(folder, top.path() / "linked");
             return top.path() / "linked" / "Receipt.txt";
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so that damage done in one does not show up as a failure
        // in the next.
        std::ofstream(victim, std::ios::binary) << "victim";
        const fs::path folder = top.path() / "logfile";
        fs::create_directory(folder);
        const fs::path log = c.make(folder);
        EXPECT_EQ(platform::append_record(log.string(), "[2009-10-21 08:05:09] record\r\n"), c.answer);
        EXPECT_EQ(slurp(victim), "victim");
        EXPECT_FALSE(fs::exists(top.path() / "made-by-the-link"));
        if (c.answer == 0) {
            EXPECT_EQ(slurp(log), "[2009-10-21 08:05:09] record\r\n");
        } else {
            // symlink_status looks at the link itself. Following it would find the victim, a
            // regular file, and fail the check although nothing was written.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(log)));
        }
        fs::remove_all(folder);
        // The link lies outside the folder just removed. Most cases never make it, and removing a
        // name that is not there is no error.
        fs::remove(top.path() / "linked");
    }
    // Another user's folder, even one only that user may write.
    if (::geteuid() == 0 && other) {
        const fs::path theirs = top.path() / "theirs";
        fs::create_directory(theirs);
        // Giving a folder to another user needs root, hence the condition around this part.
        ASSERT_EQ(::chown(theirs.c_str(), other->uid, other->gid), 0);
        EXPECT_EQ(platform::append_record((theirs / "Receipt.txt").string(), "record\n"), EACCES);
        EXPECT_FALSE(fs::exists(theirs / "Receipt.txt"));

        // The user's folder that another group may write.
        const fs::path shared = top.path() / "shared";
        fs::create_directory(shared);
        // The mode is the 0775 accepted in the table above; only the group differs. A writable
        // group is thus accepted when it is the user's own and refused when it is another.
        ASSERT_EQ(::chown(shared.c_str(), ::geteuid(), other->gid), 0);
        ::chmod(shared.c_str(), 0775);
        EXPECT_EQ(platform::append_record((shared / "Receipt.txt").string(), "record\n"), EACCES);
        EXPECT_FALSE(fs::exists(shared / "Receipt.txt"));
    }
}

// Past the file-size limit a record is refused whole (EFBIG), the file is cut back to where it began, and
// the process goes on: SIGXFSZ would otherwise have ended it.
TEST(Files, ARecordPastTheFileSizeLimitIsLeftOutAndTheProcessGoesOn) {
    child_process::ReachableFolder top("append-limit");
    const std::string file = (top.path() / "LogRecord.log").string();
    const std::string failed = child_process::run([&](child_process::Checks& check) {
        child_process::limit_file_size(4096);
        check.expect_eq(platform::append_record(file, "first\n"), 0, "a record within the limit");
        // After the 6 bytes of "first\n" only 4090 of these 8001 fit below 4096. A part already
        // written has to be cut off again, or the third record would follow a torn one.
        check.expect_eq(platform::append_record(file, std::string(8000, 'x') + "\n"), EFBIG, "a record past it");
        check.expect_eq(platform::append_record(file, "third\n"), 0, "the next record");
    });
    // The checks report back as text, and an empty one means that none failed.
    EXPECT_EQ(failed, "");
    EXPECT_EQ(slurp(file), "first\nthird\n");
}

TEST(Files, CurrentDirectory) {
    char tmpl[] = "/tmp/platform-cwd-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    platform::LinuxSystem sys;
    const auto cwd = sys.current_directory();
    // The old directory is restored before the result is judged, so a failed check below does not
    // leave later tests in a folder that has been removed.
    ASSERT_EQ(chdir(before), 0);
    free(before);
    rmdir(dir.c_str());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(*cwd, dir);
}

TEST(Files, LogRootSetting) {
    const char* home = getenv("HOME");
    // A copy is kept because setenv may invalidate the pointer getenv gave; afterwards that
    // pointer only tells whether HOME was set.
    const std::string saved_home = home != nullptr ? home : "";
    setenv("PRINTING_LOG_DIR", "/var/tmp/receipts//", 1);
    EXPECT_EQ(platform::log_root_from_environment(), "/var/tmp/receipts");
    unsetenv("PRINTING_LOG_DIR");
    // The setting comes first, then "logfile" under HOME, then /tmp/logfile. Each step removes the
    // source before it to reach the next.
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform::log_root_from_environment(), "/home/someone/logfile");
    unsetenv("HOME");
    EXPECT_EQ(platform::log_root_from_environment(), "/tmp/logfile");
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST(Files, LocalTimeIsOneConsistentReading) {
    platform::LinuxSystem sys;
    const auto t = sys.local_time();
    // The clock is the machine's own, so only ranges can be checked, and the year needs a machine
    // whose date is set.
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
}

}  // namespace
