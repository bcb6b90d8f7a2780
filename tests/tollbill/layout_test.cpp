// The bill's byte layout: the test bill byte for byte, vehicle classes, centring.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "tollbill/bill_layout.h"
#include "platform/gbk.h"
#include "tollbill/texts.h"

namespace {

using tollbill::Bill;

// Pins the bill's bytes: compose_bill lays three 39-column lines among line feeds, and PutCentered
// places each text inside its columns. Columns are counted in GBK bytes, two for a Chinese
// character, so expected texts are either written as raw bytes or converted from UTF-8 by this
// helper. Tests cut single lines out of a composed bill with line_of and compare column ranges. A
// failed conversion is reported and yields an empty string, so the caller's comparison still runs.
std::string gbk(std::string_view utf8) {
  auto r = platform::utf8_to_gbk(utf8);
  EXPECT_TRUE(r.ok()) << r.status().message;
  return r.ok() ? r.value() : std::string();
}
using tollbill::compose_bill;
using tollbill::PutCentered;

// GBK bytes of the texts the tests place.
const std::string kXiangHe = "\xCF\xE3\xBA\xD3";                       // 香河
const std::string kShanHaiGuan = "\xC9\xBD\xBA\xA3\xB9\xD8";           // 山海关
const std::string kKeYiXing = "\xBF\xCD\xD2\xBB\xD0\xCD";              // 客一型
const std::string kSheBeiCeShi = "\xC9\xE8\xB1\xB8\xB2\xE2\xCA\xD4";   // 设备测试
const std::string kTime = "2024-03-05 08:09:10";

std::string line_of(const std::string& bill, int n) {  // n = 1..3
  const std::size_t starts[] = {6, 6 + 39 + 5, 6 + 39 + 5 + 39 + 3};
  return bill.substr(starts[n - 1], 39);
}

TEST(BillLayout, TestBillIsExactlyTheseBytes) {
  const Bill test{"\xCF\xE3\xBA\xD3", "\xC9\xBD\xBA\xA3\xB9\xD8", 1, "007", 100, "\xC9\xE8\xB1\xB8\xB2\xE2\xCA\xD4"};
  // The remark shows the rounding: columns 8 to 38 are 31 wide, the text takes 8, and the 23 spare
  // bytes split into 11 on the left and 12 on the right.
  const std::string expected =
      std::string(6, '\n') +
      // col 0, 1-3 blank, 4-7 香河, 8-12 blank, 13-18 山海关, 19-22 blank, 23-28 客一型,
      // 29-32 blank, 33-35 007, 36-38 blank
      " " "   " + kXiangHe + "   " "  " + kShanHaiGuan + "  " "  " + kKeYiXing + "  " "  " "007" "   " + "\n" +
      std::string(4, '\n') +
      // 6-8 the amount, 17-35 the time
      " " "     " "100" "     " " " "  " + kTime + "   " + "\n" +
      std::string(2, '\n') +
      // 19-26 设备测试
      std::string(8 + 11, ' ') + kSheBeiCeShi + std::string(12, ' ') + "\n" +
      std::string(6, '\n');
  const std::string bill = compose_bill(test, kTime);
  EXPECT_EQ(bill, expected);
  // Three lines of 39 bytes make 117, and the line feeds 6 + 1 + 4 + 1 + 2 + 1 + 6 make 21,
  // together 138.
  EXPECT_EQ(bill.size(), 138u);
  EXPECT_EQ(std::count(bill.begin(), bill.end(), '\n'), 21);
  EXPECT_EQ(bill.find('\r'), std::string::npos);
}

TEST(BillLayout, LinesFallOnTheSeventhTwelfthAndFifteenthLine) {
  const std::string bill = compose_bill(Bill{"A", "B", 2, "C", 5, "D"}, kTime);
  std::size_t line = 1;
  for (std::size_t i = 0; i < bill.size(); ++i) {
    if (bill[i] == '\n') {
      ++line;
      continue;
    }
    // Blanks count as well: a padding space on any other line fails just as a letter would.
    EXPECT_TRUE(line == 7 || line == 12 || line == 15) << "byte " << i << " on line " << line;
  }
  // Column 0 belongs to no field and stays blank even when the station names are filled in.
  EXPECT_EQ(line_of(bill, 1).substr(0, 1), " ");
}

TEST(BillLayout, BillIsAlways138BytesWithTwentyOneLineFeeds) {
  const std::string wide(100, 'W');
  const std::string gbk_wide(100, '\xB0');  // a run of lead bytes
  // The contents range from a default bill to texts far wider than their columns and a class
  // outside the table. The size must not move, because line_of and the paper position both rest on
  // fixed offsets.
  const Bill bills[] = {
      {},
      {wide, wide, 15, wide, INT_MAX, wide},
      {gbk_wide, gbk_wide, 11, gbk_wide, 1, gbk_wide},
      {"", "", 99, "", 1, ""},
  };
  for (const Bill& b : bills) {
    const std::string text = compose_bill(b, kTime);
    EXPECT_EQ(text.size(), 138u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
  }
}

TEST(BillLayout, VehicleClassTable) {
  // Classes 1 to 5 and 11 to 15 have a name; 0 and 6 to 10 lie inside the table but are empty, so
  // they print as blanks.
  const char* const names[16] = {"",       "客一型", "客二型", "客三型", "客四型", "客五型", "", "", "", "", "",
                                 "货一型", "货二型", "货三型", "货四型", "货五型"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tollbill::vehicle_class_text(i), gbk(names[i]));
    const std::string line = line_of(compose_bill(Bill{"", "", i, "", 1, ""}, kTime), 1);
    // Each name is three characters, so 6 bytes, and fills columns 23 to 28 exactly. An empty name
    // must leave six spaces there.
    EXPECT_EQ(line.substr(23, 6), names[i][0] ? gbk(names[i]) : std::string(6, ' '));
  }
  // Compared with literal bytes as well, so that the table check does not rest on the gbk
  // conversion alone.
  EXPECT_EQ(tollbill::vehicle_class_text(1), kKeYiXing);
  EXPECT_EQ(tollbill::vehicle_class_text(15), "\xBB\xF5\xCE\xE5\xD0\xCD");  // 货五型
}

TEST(BillLayout, VehicleClassOutsideTheTableLeavesItsColumnsBlank) {
  // -1 and 16 are the nearest values on either side of the table, and the int limits catch index
  // arithmetic that overflows. With the other texts empty, the whole first line must be blank.
  for (int index : {-1, 16, 17, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(tollbill::vehicle_class_text(index), "");
    EXPECT_EQ(line_of(compose_bill(Bill{"", "", index, "", 1, ""}, kTime), 1), std::string(39, ' '));
  }
}

// One call of PutCentered on a blank line. start is the first column of the field and end the one
// after its last, so 31 and 39 give 8 columns. The text begins at start plus half the spare bytes,
// rounded down: "007" leaves 5 spare, so it lands on 31 + 2 = 33.
struct Centring {
  const char* what;
  std::string text;
  int start, end;
  int at;                  // first column the text lands on
  std::string placed;      // the bytes that land there
};

TEST(BillLayout, CentringAtByteAndCharacterLimits) {
  // In a 10-byte field this is cut after five whole characters. With an "a" in front, the tenth
  // byte would be the first half of a character, so only 9 bytes are placed.
  const std::string twelve = kShanHaiGuan + kShanHaiGuan;  // 6 characters, 12 bytes
  const std::string a = "a";
  const Centring cases[] = {
      {"odd spare byte goes right", "007", 31, 39, 33, "007"},
      {"even spare", "100", 1, 14, 6, "100"},
      {"exactly the width", "ABCDEFGHIJ", 1, 11, 1, "ABCDEFGHIJ"},
      {"one byte too wide is cut at the end", "ABCDEFGHIJK", 1, 11, 1, "ABCDEFGHIJ"},
      {"12-byte GBK name keeps its first 10 bytes", twelve, 1, 11, 1, twelve.substr(0, 10)},
      {"cut never splits a character", a + twelve, 1, 11, 1, a + twelve.substr(0, 8)},
      {"class column with a straddling character", a + kKeYiXing, 23, 29, 23, a + kKeYiXing.substr(0, 4)},
      {"GBK text that fits", kXiangHe, 1, 11, 4, kXiangHe},
      {"mixed bytes, whole characters", a + "b" + kXiangHe, 11, 21, 13, a + "b" + kXiangHe},
      {"empty text", "", 8, 39, 8, ""},
      {"lone lead byte at the end counts as one byte", "A\xB0", 31, 39, 34, "A\xB0"},
      {"remark of the full width", std::string(31, 'r'), 8, 39, 8, std::string(31, 'r')},
  };
  for (const Centring& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line(39, ' ');
    PutCentered(line, c.text, c.start, c.end);
    std::string expected(39, ' ');
    // Only the placed bytes differ from blanks, so this also catches writes outside the field. For
    // the empty text the replacement has length zero and changes nothing.
    expected.replace(static_cast<std::size_t>(c.at), c.placed.size(), c.placed);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.size(), 39u);
  }
}

TEST(BillLayout, CutStationNameLeavesItsLastColumnBlank) {
  // An 11-byte name whose tenth byte would be half a character: the line keeps only
  // whole characters and column 10 stays a space rather than a stray lead byte.
  const std::string name = "a" + kShanHaiGuan + kXiangHe;  // 1 + 6 + 4 bytes
  const std::string line = line_of(compose_bill(Bill{name, "", 0, "", 1, ""}, kTime), 1);
  EXPECT_EQ(line.substr(1, 10), "a" + kShanHaiGuan + "\xCF\xE3" " ");
  // Converting the nine kept bytes back shows that they form whole characters.
  EXPECT_EQ(platform::gbk_to_utf8(line.substr(1, 9)).value(), "a山海关香");
}

TEST(BillLayout, NewLines) {
  EXPECT_EQ(tollbill::NewLines(0), "");
  EXPECT_EQ(tollbill::NewLines(6), "\n\n\n\n\n\n");
  // A negative count must give nothing; turned into an unsigned size unchecked, it would become a
  // huge length.
  EXPECT_EQ(tollbill::NewLines(-3), "");
}

TEST(BillLayout, PreambleBytes) {
  // The length is given explicitly, so a missing or additional byte fails too.
  EXPECT_EQ(tollbill::kPreamble, std::string_view("\x18\x1B\x7A\x01\x1B\x43\x15", 7));
}

TEST(Texts, AreTheGbkBytesOfTheirChineseTexts) {
  namespace texts = tollbill::texts;
  const struct {
    std::string_view bytes;
    const char* utf8;
  } cases[] = {
      {texts::kPortHeading, "**Printer : 打印机端口"},
      {texts::kIniError, "**Printer : 读 ini 文件 出错!"},
      {texts::kCannotOpen, "**Printer : 打印机故障:无法打开端口["},
      {texts::kPrinted, "**Printer : 发票已打印"},
      {texts::kNotPrinted, "**Printer : 发票打印失败"},
      {texts::kTestStation1, "香河"},
      {texts::kTestStation2, "山海关"},
      {texts::kTestRemark, "设备测试"},
  };
  // The UTF-8 text is printed on failure because the GBK bytes would not be readable in most
  // terminals.
  for (const auto& c : cases) EXPECT_EQ(c.bytes, gbk(c.utf8)) << c.utf8;
}

}  // namespace
