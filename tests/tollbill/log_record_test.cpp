// The logging library's stand-in: one record per call, the text as data.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log_record.h"
#include "tests/platform/file_faults.h"
#include "tests/tollbill/time_text.h"

namespace {

namespace fs = std::filesystem;

using file_faults::slurp;

// Follows a record from LogRecord_Write to where it ends up: a sink function if one is set,
// otherwise a line appended to the record file. The return value is 1 when the file took the
// record and 0 when it did not. Sink, file setting and environment variable belong to the whole
// process, so the fixture resets them after each test. Full disks, FIFOs, links and unwritable
// places check that a record that cannot be stored is dropped without harm to what is already
// there.
class LogRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "log_record_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // The sinks capture locals of the test body by reference, and those are gone by now, so the sink
  // has to be cleared before anything else could write a record. The file settings go too, since
  // they point into the directory removed last.
  void TearDown() override {
    platform::set_log_record_sink({});
    platform::set_log_record_file({});
    unsetenv("PRINTING_LOG_RECORD_FILE");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LogRecord, SinkReceivesEachTextExactlyAsPassed) {
  std::vector<std::string> seen;
  // The sink gets a string_view, so the text is copied here to outlive the call.
  platform::set_log_record_sink([&](std::string_view text) { seen.emplace_back(text); });
  platform::LogRecord_Write("**Printer : \xB7\xA2\xC6\xB1\xD2\xD1\xB4\xF2\xD3\xA1");
  platform::LogRecord_Write("%s%n%d [COM1]");
  platform::LogRecord_Write("");
  // A null pointer arrives as an empty text, the same as the call before it. The percent signs
  // above must come through unchanged, since the text is never used as a format.
  platform::LogRecord_Write(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"**Printer : \xB7\xA2\xC6\xB1\xD2\xD1\xB4\xF2\xD3\xA1", "%s%n%d [COM1]", "",
                                            ""}));
  EXPECT_FALSE(fs::exists(dir_ / "LogRecord.log"));
}

TEST_F(LogRecord, FileGetsOneStampedLinePerRecordAppended) {
  const fs::path file = dir_ / "records.log";
  std::ofstream(file, std::ios::binary) << "earlier\n";
  platform::set_log_record_file(file);
  EXPECT_EQ(platform::log_record_file(), file);
  EXPECT_EQ(platform::LogRecord_Write("first %s"), 1);
  EXPECT_EQ(platform::LogRecord_Write("\xB4\xF2\xD3\xA1"), 1);

  const std::string text = slurp(file);
  // A line is a 19-byte time, a space, the text and a line feed. "first %s" thus takes 20 + 9
  // bytes after the 8 already in the file, and the second record starts at 37. This is an ASSERT
  // because the substr offsets below depend on the size.
  ASSERT_EQ(text.size(), 8u + (20 + 9) + (20 + 5)) << text;
  EXPECT_EQ(text.substr(0, 8), "earlier\n");
  EXPECT_TRUE(is_time_text(text.substr(8, 19))) << text;
  EXPECT_EQ(text.substr(27, 10), " first %s\n");
  EXPECT_TRUE(is_time_text(text.substr(37, 19))) << text;
  EXPECT_EQ(text.substr(56), " \xB4\xF2\xD3\xA1\n");
}

TEST_F(LogRecord, FileComesFromSettingThenEnvironmentThenCurrentDirectory) {
  // Holds only if the variable is not already set in the environment the tests run in. No record
  // is written at this point, so nothing lands in the current directory.
  EXPECT_EQ(platform::log_record_file(), fs::path("LogRecord.log"));

  const fs::path from_env = dir_ / "env.log";
  setenv("PRINTING_LOG_RECORD_FILE", from_env.c_str(), 1);
  EXPECT_EQ(platform::log_record_file(), from_env);
  platform::LogRecord_Write("via environment");
  EXPECT_NE(slurp(from_env).find("via environment\n"), std::string::npos);

  const fs::path fixed = dir_ / "fixed.log";
  platform::set_log_record_file(fixed);
  EXPECT_EQ(platform::log_record_file(), fixed);
  // An empty path withdraws the setting, and the variable, still set, counts again.
  platform::set_log_record_file({});
  EXPECT_EQ(platform::log_record_file(), from_env);
}

// On a full disk a record is in the file whole or not at all: the next record is a line of its own.
TEST_F(LogRecord, ARecordThatDoesNotFitIsLeftOutWhole) {
  file_faults::SmallDisk disk(64 * 1024);
  REQUIRE_SMALL_DISK(disk);
  const fs::path file = disk.path() / "records.log";
  platform::set_log_record_file(file);
  EXPECT_EQ(platform::LogRecord_Write("one"), 1);
  disk.fill();
  // The next record needs 20 + 10000 + 1 bytes, more than the 4096 given back, so a write may get
  // partly through before space runs out.
  disk.free(4096);
  EXPECT_EQ(platform::LogRecord_Write(std::string(10000, 'x').c_str()), 0);
  // Still just the first record, 20 bytes of time and space plus "one" and its line feed; no part
  // of the long one may remain.
  EXPECT_EQ(slurp(file).size(), 20u + 4);
  disk.empty();
  EXPECT_EQ(platform::LogRecord_Write("three"), 1);
  const std::string text = slurp(file);
  ASSERT_EQ(text.size(), 2 * 20u + 4 + 6) << text;
  EXPECT_EQ(text.substr(19, 5), " one\n");
  // The third record starts at byte 24, directly after the first, and its text follows the 19-byte
  // time at 43.
  EXPECT_EQ(text.substr(43), " three\n");
}

// A FIFO as the record file: no reader loses the record at once, a reader gets the line.
TEST_F(LogRecord, AFifoAsTheFileNeverHoldsTheCaller) {
  file_faults::Fifo fifo(dir_ / "records.log");
  platform::set_log_record_file(fifo.path());
  int rc = 0;
  // Opening a FIFO for writing normally waits until a reader appears, which would stall the
  // program that only wanted to log. The call must come back in time and answer 0.
  EXPECT_LT(file_faults::seconds_taken([&] { rc = platform::LogRecord_Write("lost"); }), file_faults::kComesBackWithin);
  EXPECT_EQ(rc, 0);
  fifo.read();
  EXPECT_EQ(platform::LogRecord_Write("kept"), 1);
  // Everything after the time is compared, so the record lost earlier must not turn up here
  // either.
  EXPECT_EQ(fifo.received().substr(19), " kept\n");
  // Writing to a pipe without a reader raises SIGPIPE, and how that signal is handled is a setting
  // of the whole process, which a logging call must leave alone.
  EXPECT_TRUE(file_faults::sigpipe_untouched());
}

// The record file is never followed as a link, and a folder others may write is refused: no one else can
// have the records appended to a file of their choice.
TEST_F(LogRecord, ALinkOrAFolderOpenToAllTakesNoRecord) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim, std::ios::binary) << "victim";
  fs::create_symlink(victim, dir_ / "LogRecord.log");
  platform::set_log_record_file(dir_ / "LogRecord.log");
  EXPECT_EQ(platform::LogRecord_Write("**Printer : 发票已打印"), 0);
  EXPECT_EQ(slurp(victim), "victim");

  const fs::path open_to_all = dir_ / "shared";
  fs::create_directory(open_to_all);
  // Set explicitly because the umask usually takes write permission away from a newly created
  // directory.
  fs::permissions(open_to_all, fs::perms(0777));
  platform::set_log_record_file(open_to_all / "LogRecord.log");
  EXPECT_EQ(platform::LogRecord_Write("**Printer : 发票已打印"), 0);
  // The refusal must come before the file is created, so not even an empty one is left.
  EXPECT_FALSE(fs::exists(open_to_all / "LogRecord.log"));
}

TEST_F(LogRecord, UnwritableFileAnswersZero) {
  // Missing parent directories are not created; the record is dropped and the caller is told by
  // the 0.
  platform::set_log_record_file(dir_ / "no" / "such" / "dir" / "records.log");
  EXPECT_EQ(platform::LogRecord_Write("lost"), 0);
}

TEST_F(LogRecord, SettingASinkHandsBackThePreviousOne) {
  int first = 0;
  int second = 0;
  platform::set_log_record_sink([&](std::string_view) { ++first; });
  // The record "x" reaches only the new sink. The old one comes back still callable, so a caller
  // can put it back or pass texts on to it, as "y" shows.
  platform::LogRecordSink previous = platform::set_log_record_sink([&](std::string_view) { ++second; });
  platform::LogRecord_Write("x");
  ASSERT_TRUE(previous);
  previous("y");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
