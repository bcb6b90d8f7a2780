// Reading PrinterInfo.ini-style files the way the bill printer relies on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ini.h"

namespace {

namespace fs = std::filesystem;

// Checks INI lookups against real files: a test writes bytes into a fresh temporary directory,
// then asks platform::ini_read or ini_read_string for a key. The first answers an optional, so a
// missing key and an empty value stay distinct; the second turns a missing key into a default. The
// fixture makes the directory before a test and removes it afterwards, so tests share no files.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer. dir_ is set only after it succeeds; a failure here also keeps the test body from
    // running.
    std::string pattern = (fs::temp_directory_path() / "ini_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call replaces the same file, so one test can run many contents in turn. The unnamed
  // stream is destroyed at the end of its statement, which flushes and closes the file before the
  // path is returned for reading.
  fs::path write(const std::string& bytes) {
    const fs::path file = dir_ / "PrinterInfo.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }

  fs::path dir_;
};

// One file content and the answer expected for it. In port, nullopt means the key was not found,
// while "" means it was found with nothing after the equals sign.
struct Case {
  const char* what;
  std::string content;
  std::optional<std::string> port;  // value of [Printer] Port
};

TEST_F(IniFile, ReadsPortWithTheWindowsRules) {
  const Case cases[] = {
      {"plain", "[Printer]\nPort=COM1\n", "COM1"},
      {"section and key in other case", "[PRINTER]\nport=com2\n", "com2"},
      {"blanks around names and value", "  [ Printer ]  \n\t Port \t=  LPT1 \t\n", "LPT1"},
      {"CRLF line ends", "[Printer]\r\nPort=COM1\r\n", "COM1"},
      {"no final line end", "[Printer]\nPort=COM3", "COM3"},
      {"double quotes removed", "[Printer]\nPort=\" COM1 \"\n", " COM1 "},
      {"single quotes removed", "[Printer]\nPort='LPT2'\r\n", "LPT2"},
      {"unmatched quote kept", "[Printer]\nPort=\"COM1\n", "\"COM1"},
      {"empty value", "[Printer]\nPort=\n", ""},
      {"blank value", "[Printer]\nPort=   \r\n", ""},
      {"equals sign inside the value", "[Printer]\nPort=a=b\n", "a=b"},
      {"semicolon inside the value kept", "[Printer]\nPort=COM1 ; main\n", "COM1 ; main"},
      {"comment line skipped", "[Printer]\n; Port=COM9\nPort=COM1\n", "COM1"},
      {"line without equals skipped", "[Printer]\nnonsense\nPort=COM1\n", "COM1"},
      {"first key wins", "[Printer]\nPort=COM1\nPort=COM2\n", "COM1"},
      {"other sections around", "[Other]\nPort=COM7\n[Printer]\nBaud=9600\nPort=LPT1\n[Last]\nPort=COM8\n", "LPT1"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Printer]\nPort=COM1\n", "COM1"},
      {"GBK bytes pass through", "[Printer]\nPort=\xB4\xF2\xD3\xA1\n", "\xB4\xF2\xD3\xA1"},
      {"longer key name is another key", "[Printer]\nPorts=COM1\n", std::nullopt},
      {"key only in another section", "[Other]\nPort=COM1\n", std::nullopt},
      {"key before any section", "Port=COM1\n[Printer]\n", std::nullopt},
      {"key after the section ended", "[Printer]\n[Other]\nPort=COM1\n", std::nullopt},
      {"only the first section of the name", "[Printer]\nBaud=1\n[Printer]\nPort=COM2\n", std::nullopt},
      {"no section", "", std::nullopt},
      {"broken header is no section", "[Printer\nPort=COM1\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::ini_read(write(c.content), "Printer", "Port"), c.port);
  }
}

TEST_F(IniFile, MissingFileOrDirectoryGivesTheDefault) {
  EXPECT_EQ(platform::ini_read(dir_ / "absent.ini", "Printer", "Port"), std::nullopt);
  // The directory itself stands in for a file that exists but cannot be read as one; it must
  // answer like an absent file.
  EXPECT_EQ(platform::ini_read(dir_, "Printer", "Port"), std::nullopt);
  EXPECT_EQ(platform::ini_read_string(dir_ / "absent.ini", "Printer", "Port"), "");
  EXPECT_EQ(platform::ini_read_string(dir_ / "absent.ini", "Printer", "Port", "LPT1"), "LPT1");
}

TEST_F(IniFile, ReadStringAnswersTheValueEvenWhenEmpty) {
  const fs::path file = write("[Printer]\nPort=\nName=Bill\n");
  // The default X is for absent keys only: Port is present, so its empty value wins.
  EXPECT_EQ(platform::ini_read_string(file, "printer", "port", "X"), "");
  EXPECT_EQ(platform::ini_read_string(file, "printer", "NAME", "X"), "Bill");
  EXPECT_EQ(platform::ini_read_string(file, "printer", "Absent", "X"), "X");
}

TEST_F(IniFile, LongValuesAreNotCut) {
  // 605 bytes in all, long enough to show up a small fixed-size read buffer.
  const std::string device = "/dev/" + std::string(600, 'p');
  EXPECT_EQ(platform::ini_read(write("[Printer]\nPort=" + device + "\n"), "Printer", "Port"), device);
}

}  // namespace
