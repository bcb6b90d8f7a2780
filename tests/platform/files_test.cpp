#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/linux.h"
#include "tests/platform/file_faults.h"

namespace {

using platform::Errc;

using file_faults::slurp;

TEST(Files, MakeDirectoryCreatesOneLevelOnly) {
    char tmpl[] = "/tmp/platform-files-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    platform::LinuxSystem sys;
    EXPECT_TRUE(sys.make_directory(dir + "/logfile").ok());
    EXPECT_EQ(sys.make_directory(dir + "/logfile").code, Errc::exists);
    EXPECT_EQ(sys.make_directory(dir + "/a/b").code, Errc::not_found);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Files, AppendWritesBytesAsTheyAre) {
    char tmpl[] = "/tmp/platform-files-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/log.txt";
    platform::LinuxSystem sys;
    ASSERT_TRUE(sys.append_file(file, std::string("one\r\n\0x", 7)).ok());
    ASSERT_TRUE(sys.append_file(file, "two\n").ok());
    EXPECT_EQ(slurp(file), std::string("one\r\n\0xtwo\n", 11));
    EXPECT_FALSE(sys.append_file(dir + "/missing/log.txt", "x").ok());
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Files, CurrentDirectory) {
    char tmpl[] = "/tmp/platform-cwd-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    platform::LinuxSystem sys;
    const auto cwd = sys.current_directory();
    ASSERT_EQ(chdir(before), 0);
    free(before);
    rmdir(dir.c_str());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(*cwd, dir);
}

TEST(Files, LogRootSetting) {
    const char* home = getenv("HOME");
    const std::string saved_home = home != nullptr ? home : "";
    setenv("PRINTING_LOG_DIR", "/var/tmp/receipts//", 1);
    EXPECT_EQ(platform::log_root_from_environment(), "/var/tmp/receipts");
    unsetenv("PRINTING_LOG_DIR");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform::log_root_from_environment(), "/home/someone/logfile");
    unsetenv("HOME");
    EXPECT_EQ(platform::log_root_from_environment(), "/tmp/logfile");
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST(Files, LocalTimeIsOneConsistentReading) {
    platform::LinuxSystem sys;
    const auto t = sys.local_time();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
}

}  // namespace
