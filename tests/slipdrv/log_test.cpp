// The daily log file: name, stamp, CR LF, GBK texts, levels, and what may go wrong.
#include <sys/stat.h>

#include <algorithm>

#include "platform/gbk.h"
#include "slipdrv/internal.h"
#include "tests/slipdrv/fixture.h"

namespace slipdrv_test {
namespace {

TEST(LogTexts, AreTheGbkBytesOfTheirChineseTexts) {
    namespace msg = slipdrv::msg;
    const struct {
        const char* gbk;
        const char* utf8;
    } cases[] = {
        {msg::parallel_port, "pcPortName:%s 并口\n"},
        {msg::odd_status, "获取打印机异常状态:%d\n"},
        {msg::bmp_open_failed, "PrtLoadBmp打开文件:%s 失败\n"},
        {msg::bmp_convert_failed, "转换打印数据失败 FilePath:%s \n"},
        {msg::load_select_failed, "PrtLoadBmp选择位图号失败\n"},
        {msg::load_download_failed, "PrtLoadBmp下载位图失败\n"},
        {msg::bmp_load_failed, "加载位图失败 FilePath:%s \n"},
        {msg::print_select_failed, "PrtPrintBmp选择位图号失败\n"},
        {msg::print_bitmap_failed, "PrtPrintBmp打印位图失败\n"},
    };
    for (const auto& c : cases) {
        const auto converted = platform::utf8_to_gbk(c.utf8);
        ASSERT_TRUE(converted.ok()) << c.utf8;
        EXPECT_EQ(std::string(c.gbk), *converted) << c.utf8;
    }
}

TEST_F(Receipt, RecordGoesToTheDaysFileWithItsStampAndCrLf) {
    fake.set_time({2009, 1, 2, 3, 4, 5, 0});
    open("LPT1");
    fake.advance_ms(61'000);
    slipdrv::WriteLog(0, "second %d\n", 2);
    EXPECT_EQ(slurp(dir + "/logfile/Receipt20090102.txt"),
              "[2009-01-02 03:04:05] pcPortName:LPT1 \xb2\xa2\xbf\xda\r\n"
              "[2009-01-02 03:05:06] second 2\r\n");
}

TEST_F(Receipt, LevelsAboveTwoAreDropped) {
    for (int level : {-1, 0, 1, 2, 3, 100}) slipdrv::WriteLog(level, "level %d\n", level);
    EXPECT_EQ(log(),
              "[2009-10-21 08:05:09] level -1\r\n[2009-10-21 08:05:09] level 0\r\n"
              "[2009-10-21 08:05:09] level 1\r\n[2009-10-21 08:05:09] level 2\r\n");
}

TEST_F(Receipt, EveryLineFeedIsStoredAsCrLfAndNoLineEndIsAdded) {
    slipdrv::WriteLog(0, "a\nb\r\nc");
    EXPECT_EQ(log(), "[2009-10-21 08:05:09] a\r\nb\r\r\nc");
}

TEST_F(Receipt, OneClockReadingStampsTheLineAndNamesTheFile) {
    fake.set_time({2009, 10, 21, 23, 59, 59, 500});
    fake.set_clock_step(1000);  // a second reading would already be the next day
    const int before = fake.clock_readings();
    slipdrv::WriteLog(2, "late\n");
    slipdrv::WriteLog(2, "early\n");
    EXPECT_EQ(fake.clock_readings() - before, 2);
    EXPECT_EQ(log("20091021"), "[2009-10-21 23:59:59] late\r\n");
    EXPECT_EQ(log("20091022"), "[2009-10-22 00:00:00] early\r\n");
}

TEST_F(Receipt, ALongMessageIsCutAtTenThousandTwoHundredFortyBytesAndKeepsItsLineEnd) {
    // "pcPortName:" + the name + " 并口\n" is the name's length + 18 bytes.
    const struct {
        std::size_t name_length;
        bool cut;
    } cases[] = {{20000, true}, {10223, true}, {10222, false}};
    std::string expected;
    for (const auto& c : cases) {
        std::string name(c.name_length, 'x');
        name.replace(0, 3, "LPT");  // logged, and no such device
        HANDLE h = nullptr;
        EXPECT_EQ(OpenPort(name.c_str(), &h), -1);
        std::string message = "pcPortName:" + name + " \xb2\xa2\xbf\xda";
        if (c.cut) message.resize(10239);
        expected += "[2009-10-21 08:05:09] " + message + "\r\n";
    }
    slipdrv::WriteLog(0, "next\n");
    expected += "[2009-10-21 08:05:09] next\r\n";
    const std::string written = log();
    // Compared without printing: the records are tens of thousands of bytes.
    EXPECT_TRUE(written == expected) << "log of " << written.size() << " bytes, " << expected.size() << " expected";
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4);
}

TEST_F(Receipt, TheLogDirectoryIsCreatedByTheNextRecord) {
    struct stat st{};
    ASSERT_NE(stat((dir + "/logfile").c_str(), &st), 0);
    open("LPT1");
    ASSERT_EQ(stat((dir + "/logfile").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The log folder is made private to the user: no one else may put a name into it.
TEST_F(Receipt, TheLogDirectoryIsTheUsersAlone) {
    open("LPT1");
    struct stat st{};
    ASSERT_EQ(stat((dir + "/logfile").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
}

// Another local user who made the log folder first (as /tmp/logfile can be, without a home) with a link
// named as the day's file would have a root program append its records to any file: the record is lost
// instead, and the file the link names keeps its bytes.
TEST_F(Receipt, ALinkedOrForeignLogPathTakesNoRecord) {
    namespace fs = std::filesystem;
    const fs::path victim = fs::path(dir) / "victim";
    const fs::path folder = fs::path(dir) / "logfile";
    const fs::path day = folder / "Receipt20091021.txt";
    struct Case {
        const char* what;
        mode_t folder_mode;
    };
    const Case cases[] = {
        {"a folder open to all holding a link named as the day's file", 0777},
        {"the user's own folder holding a link named as the day's file", 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(victim, std::ios::binary) << "victim";
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        fs::create_symlink(victim, day);
        ClosePort(open("LPT1"));  // writes the port's record
        EXPECT_EQ(slurp(victim.string()), "victim");
        EXPECT_TRUE(fs::is_symlink(day));
        fs::remove_all(folder);
    }
    // A folder open to all without any link is refused all the same: a link could come at any time.
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ClosePort(open("LPT1"));
    EXPECT_FALSE(fs::exists(day));
}

TEST_F(Receipt, ALogThatCannotBeWrittenChangesNoResult) {
    fake.log_dir = dir + "/missing/logfile";  // only one level is created
    lpt1->status = 0xDF;
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPort("LPT1", &h), 0);
    int status = 0;
    EXPECT_EQ(PrtState(h, &status), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(PrtPrintBmp(h, (dir + "/none.bmp").c_str(), 0), -1);
    EXPECT_EQ(ClosePort(h), 0);
    struct stat st{};
    EXPECT_NE(stat((dir + "/missing").c_str(), &st), 0);
}

// On a full disk a record is in the day's file whole or not at all: the part that went in is taken back,
// so the next record starts on a line of its own.
TEST_F(Receipt, ARecordThatDoesNotFitIsLeftOutWholeAndTheNextStartsItsOwnLine) {
    file_faults::SmallDisk disk(64 * 1024);
    REQUIRE_SMALL_DISK(disk);
    fake.log_dir = (disk.path() / "logfile").string();
    const std::string file = fake.log_dir + "/Receipt20091021.txt";
    slipdrv::WriteLog(0, "one\n");
    disk.fill();
    disk.free(4096);  // room for part of the next record
    slipdrv::WriteLog(0, "%s\n", std::string(10000, 'x').c_str());
    EXPECT_EQ(slurp(file), "[2009-10-21 08:05:09] one\r\n");
    disk.empty();
    slipdrv::WriteLog(0, "three\n");
    EXPECT_EQ(slurp(file), "[2009-10-21 08:05:09] one\r\n[2009-10-21 08:05:09] three\r\n");
}

TEST(LogNames, DateStampAndFileName) {
    const platform::LocalTime t{2009, 10, 21, 8, 5, 9, 999};
    EXPECT_EQ(slipdrv::DateString(t), "20091021");
    EXPECT_EQ(slipdrv::TimeStamp(t), "[2009-10-21 08:05:09] ");
    EXPECT_EQ(slipdrv::LogFileName("/var/log/receipts", t), "/var/log/receipts/Receipt20091021.txt");
    const platform::LocalTime u{2010, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(slipdrv::DateString(u), "20100101");
    EXPECT_EQ(slipdrv::TimeStamp(u), "[2010-01-01 00:00:00] ");
}

}  // namespace
}  // namespace slipdrv_test
