// Rows are held packed, each in one piece (runtime/dw/row_values.h): items of every column type, nulls and
// texts on both sides of the length a row keeps inside an item must read back as they were set, whatever
// their neighbours become, through full states both ways and while copies share the rows.
#include <bit>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <variant>

#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

// One column of each type: texts, whole numbers and fractional numbers.
struct Column {
  const char* name;
  const char* type;
  bool text;
};
constexpr Column kColumns[] = {
    {"code", "char(12)", true}, {"qty", "long", false},  {"note", "string", true},  {"amount", "number", false},
    {"small", "int", false},    {"memo", "char(80)", true}, {"price", "decimal(2)", false}, {"rate", "real", false},
    {"big", "ulong", false},    {"ratio", "double", false},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

std::string kinds_definition() {
  std::string columns;
  for (const Column& c : kColumns)
    columns += std::string(columns.empty() ? "" : ",") + R"({"name":")" + c.name + R"(","type":")" + c.type + "\"}";
  return R"({"columns":[)" + columns + "]}";
}

// Texts around the longest a row keeps inside an item (8 bytes), and others that must travel byte for byte.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = {"",
                                             "a",
                                             "1234567",
                                             "12345678",
                                             "123456789",
                                             "打印日期：2024年5月7日",
                                             std::string("a\0b", 3),
                                             std::string(9, '\0'),
                                             "\xff\xfe\x84",
                                             std::string(70000, 'x') + "尾"};
  return t;
}

// Numbers a column of each kind holds exactly.
const std::vector<double>& wholes() {
  static const std::vector<double> n = {0, -1, 7, 4503599627370496.0, -9007199254740992.0};
  return n;
}
const std::vector<double>& fractions() {
  static const std::vector<double> n = {0.1, -0.0, 5e-324, std::numeric_limits<double>::max(), -2.5, 1e15 + 0.5};
  return n;
}

std::string hex_bits(double d) {
  std::ostringstream out;
  out << std::hex << std::bit_cast<std::uint64_t>(d);
  return out.str();
}

// A text as its bytes, readable.
std::string shown(const std::string& t) {
  std::ostringstream out;
  out << '"';
  for (unsigned char ch : t) {
    if (ch >= 0x20 && ch < 0x7f) out << ch;
    else out << "\\" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(ch) << std::dec;
  }
  out << '"';
  return out.str();
}

// An item as a script reads it: a text as its bytes, a number to the bit, "<null>".
std::string item(const DataWindowBase& dw, long row, int column, DwBuffer buffer, bool original) {
  if (kColumns[column - 1].text) {
    auto t = dw.getitemstring(row, column, buffer, original);
    return t ? shown(*t) : "<null>";
  }
  auto n = dw.getitemnumber(row, column, buffer, original);
  return n ? hex_bits(*n) : "<null>";
}

// Everything a script can read of the rows of both buffers: statuses, items and their original values.
std::string snapshot(const DataWindowBase& dw) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Column& c : kColumns) v.emplace_back(c.name);
    return v;
  }();
  return dwtest::rows_seen(dw, names, [](const DataWindowBase& d, long row, std::size_t column, DwBuffer b,
                                         bool original) {
    return item(d, row, static_cast<int>(column) + 1, b, original);
  });
}

class RowStorage : public DwTest {
 protected:
  void SetUp() override {
    DwTest::SetUp();
    dw::define("d_kinds", kinds_definition());
  }
  void TearDown() override {
    dw::undefine("d_kinds");
    DwTest::TearDown();
  }

  // The values each column takes in turn, null last.
  static std::vector<Value> values_for(int column) {
    std::vector<Value> out;
    if (kColumns[column - 1].text) {
      for (const std::string& t : texts()) out.emplace_back(t);
    } else {
      const bool whole = std::string_view(kColumns[column - 1].type).find("long") != std::string_view::npos ||
                         std::string_view(kColumns[column - 1].type) == "int";
      for (double d : whole ? wholes() : fractions()) out.emplace_back(d);
    }
    out.emplace_back();
    return out;
  }
  // What a script reads back of a value set in its column.
  static std::string expected(int column, const Value& v) {
    if (v.is_null()) return "<null>";
    return kColumns[column - 1].text ? shown(v.to_string()) : hex_bits(v.to_double());
  }

  // Rows of every status, with long and short texts: stored, stored and changed, new, new and set, deleted.
  static void worked_rows(DataStore& ds) {
    ASSERT_EQ(ds.set_dataobject("d_kinds"), 1);
    for (int r = 0; r < 4; ++r) {
      const long row = ds.insertrow(0);
      for (int c = 1; c <= kColumnCount; ++c) {
        const auto values = values_for(c);
        ASSERT_EQ(ds.setitem(row, c, values[static_cast<std::size_t>(r * 3 + c) % values.size()]), 1);
      }
    }
    ds.resetupdate();
    ds.setitem(2, "memo", Value(texts().back()));
    ds.setitem(2, "code", Value("short"));
    ds.setitem(2, "amount", Value());
    ds.deleterow(3);
    ds.insertrow(0);
    ds.setitem(ds.insertrow(0), "note", Value("123456789"));
  }
};

// Each item takes every value of its column in turn while the others hold theirs: a text that grows past
// the length kept inside its item, or shrinks below it, moves the longer texts of the row, never their bytes.
TEST_F(RowStorage, EveryItemReadsBackAsSetWhateverItsNeighboursBecome) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_kinds"), 1);
  ASSERT_EQ(ds.insertrow(0), 1);
  std::vector<std::string> want(kColumnCount + 1);
  // Every column starts with a long text or a number, so that the row has texts on both sides of each item.
  for (int c = 1; c <= kColumnCount; ++c) {
    const Value first = kColumns[c - 1].text ? Value(texts().back() + std::to_string(c)) : values_for(c)[1];
    ASSERT_EQ(ds.setitem(1, c, first), 1);
    want[static_cast<std::size_t>(c)] = expected(c, first);
  }
  for (int c = 1; c <= kColumnCount; ++c) {
    for (const Value& v : values_for(c)) {
      SCOPED_TRACE(std::string(kColumns[c - 1].name) + " set to " + expected(c, v).substr(0, 40));
      ASSERT_EQ(ds.setitem(1, c, v), 1);
      want[static_cast<std::size_t>(c)] = expected(c, v);
      for (int other = 1; other <= kColumnCount; ++other)
        ASSERT_EQ(item(ds, 1, other, DwBuffer::Primary, false), want[static_cast<std::size_t>(other)])
            << kColumns[other - 1].name;
    }
  }
  // A value of another kind goes in as the column's kind, or not at all.
  EXPECT_EQ(ds.setitem(1, "qty", Value("12.9")), 1);
  EXPECT_EQ(ds.getitemnumber(1, "qty"), 12);
  EXPECT_EQ(ds.setitem(1, "code", Value(2.5)), 1);
  EXPECT_EQ(ds.getitemstring(1, "code"), "2.5");
  EXPECT_EQ(ds.setitem(1, "amount", Value("1e3")), 1);
  EXPECT_EQ(ds.getitemnumber(1, "amount"), 1000);
  EXPECT_EQ(ds.getitemstring(1, "amount"), "1000");
  EXPECT_EQ(ds.setitem(1, "amount", Value("a lot")), -1);
  EXPECT_EQ(ds.getitemnumber(1, "amount"), 1000);
  EXPECT_EQ(ds.setitem(1, "memo", Value("no number")), 1);
  EXPECT_THROW(ds.getitemnumber(1, "memo"), RuntimeError);
  EXPECT_EQ(ds.setitem(1, "memo", Value("42")), 1);
  EXPECT_EQ(ds.getitemnumber(1, "memo"), 42);
}

// A changed item keeps the value it had as its original, of every kind, long texts included, and only the
// items set count as changed.
TEST_F(RowStorage, OriginalValuesAndChangedFlagsFollowEachItem) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_kinds"), 1);
  const std::string long_text = texts().back();
  ASSERT_EQ(ds.importstring("AB-1\t7\t" + long_text + "\t12.5\t3\t\t9.99\t0.5\t8\t-2.25\n"), 1);
  ASSERT_EQ(ds.resetupdate(), 1);
  ASSERT_EQ(ds.setitem(1, "note", Value("short")), 1);
  ASSERT_EQ(ds.setitem(1, "memo", Value(long_text)), 1);
  ASSERT_EQ(ds.setitem(1, "code", Value("123456789")), 1);
  ASSERT_EQ(ds.setitem(1, "amount", Value()), 1);
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::DataModified);
  struct Expect {
    const char* column;
    std::optional<std::string> now, original;
    DwItemStatus status;
  };
  const Expect expects[] = {
      {"code", "123456789", "AB-1", DwItemStatus::DataModified},
      {"qty", "7", "7", DwItemStatus::NotModified},
      {"note", "short", long_text, DwItemStatus::DataModified},
      {"amount", std::nullopt, "12.5", DwItemStatus::DataModified},
      {"memo", long_text, "", DwItemStatus::DataModified},
      {"price", "9.99", "9.99", DwItemStatus::NotModified},
      {"ratio", "-2.25", "-2.25", DwItemStatus::NotModified},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.column);
    EXPECT_EQ(ds.getitemstring(1, e.column), e.now);
    EXPECT_EQ(ds.getitemstring(1, e.column, DwBuffer::Primary, true), e.original);
    EXPECT_EQ(ds.getitemstatus(1, e.column), e.status);
  }
  // Written back, the row is stored as it now is.
  ASSERT_EQ(ds.resetupdate(), 1);
  EXPECT_EQ(ds.getitemstring(1, "note", DwBuffer::Primary, true), "short");
  EXPECT_EQ(ds.getitemstring(1, "memo", DwBuffer::Primary, true), long_text);
  EXPECT_EQ(ds.getitemnumber(1, "amount", DwBuffer::Primary, true), std::nullopt);
  EXPECT_EQ(ds.getitemstatus(1, "note"), DwItemStatus::NotModified);
}

// A full state carries every item, original value and flag of every kind, from the blob as taken (its rows
// shared) and from its bytes; and the rows set so stay apart from their source.
TEST_F(RowStorage, AFullStateCarriesEveryKindBothWays) {
  DataStore ds;
  worked_rows(ds);
  const std::string before = snapshot(ds);
  Blob taken;
  ASSERT_EQ(ds.getfullstate(taken), 1) << ds.last_error();
  for (auto& [way, blob] : std::vector<std::pair<const char*, Blob>>{{"as taken", taken}, {"from its bytes", Blob(taken.bytes())}}) {
    SCOPED_TRACE(way);
    DataWindow copy("dw_copy");
    ASSERT_EQ(copy.setfullstate(blob), 1) << copy.last_error();
    EXPECT_EQ(snapshot(copy), before);
    copy.setitem(1, "memo", Value(std::string(20, 'c')));
    copy.setitem(4, "note", Value("n"));
    EXPECT_EQ(snapshot(ds), before);
    // Taken again and read from its bytes, the copy's state is the copy's.
    Blob again;
    ASSERT_EQ(copy.getfullstate(again), 1);
    DataStore third;
    ASSERT_EQ(third.setfullstate(Blob(again.bytes())), 1) << third.last_error();
    EXPECT_EQ(snapshot(third), snapshot(copy));
  }
}

// The print page's copy of every row and a state set from its blob share the report's rows until one side
// changes; a secondary of sharedata sees the one buffer. Long texts changed on either side stay there.
TEST_F(RowStorage, SharedRowsStayApartWhenEitherSideChangesALongText) {
  struct Case {
    const char* what;
    bool on_copies;
    long row;
    const char* column;
    Value value;
  };
  const Case cases[] = {
      {"a long text longer", false, 1, "memo", Value(texts().back() + texts().back())},
      {"a long text short", false, 2, "note", Value("tiny")},
      {"a short text long", true, 1, "code", Value(std::string(300, 'q'))},
      {"a long text null", true, 2, "memo", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.on_copies ? " on the copies" : " on the report"));
    DataStore report, reference;
    worked_rows(report);
    worked_rows(reference);
    DataWindow secondary("dw_secondary");
    ASSERT_EQ(secondary.set_dataobject("d_kinds"), 1);
    ASSERT_EQ(report.sharedata(secondary), 1);

    DataStore page;
    ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
    ASSERT_EQ(page.modify("rpt.dataobject='d_kinds'"), "");
    Ref<DataWindowChild> nested;
    ASSERT_EQ(page.getchild("rpt", nested), 1);
    ASSERT_EQ(report.rowscopy(1, report.rowcount(), DwBuffer::Primary, *nested, 1, DwBuffer::Primary), 1);
    Blob blob;
    ASSERT_EQ(report.getfullstate(blob), 1);
    DataWindow state("dw_state");
    ASSERT_EQ(state.setfullstate(blob), 1) << state.last_error();
    // What copies of their own would read: the same rows copied one by one, and the state from its bytes.
    DataStore own_nested, own_state;
    ASSERT_EQ(own_nested.set_dataobject("d_kinds"), 1);
    for (long r = 1; r <= reference.rowcount(); ++r)
      ASSERT_EQ(reference.rowscopy(r, r, DwBuffer::Primary, own_nested, r, DwBuffer::Primary), 1);
    Blob reference_blob;
    ASSERT_EQ(reference.getfullstate(reference_blob), 1);
    ASSERT_EQ(own_state.setfullstate(Blob(reference_blob.bytes())), 1);

    if (c.on_copies) {
      ASSERT_EQ(nested->setitem(c.row, c.column, c.value), 1);
      ASSERT_EQ(own_nested.setitem(c.row, c.column, c.value), 1);
      ASSERT_EQ(state.setitem(c.row, c.column, c.value), 1);
      ASSERT_EQ(own_state.setitem(c.row, c.column, c.value), 1);
    } else {
      ASSERT_EQ(report.setitem(c.row, c.column, c.value), 1);
      ASSERT_EQ(reference.setitem(c.row, c.column, c.value), 1);
    }
    EXPECT_EQ(snapshot(report), snapshot(reference));
    EXPECT_EQ(snapshot(secondary), snapshot(report));
    EXPECT_EQ(snapshot(*nested), snapshot(own_nested));
    EXPECT_EQ(snapshot(state), snapshot(own_state));
  }
}

// Items are found by their place in constant time: a row of many columns reads back each of them, and one
// set far along moves no other.
TEST_F(RowStorage, AWideRowReadsBackEveryItem) {
  constexpr int kWide = 700;
  std::string columns, line;
  for (int c = 1; c <= kWide; ++c) {
    const char* type = c % 3 == 0 ? "long" : c % 3 == 1 ? "char(40)" : "number";
    columns += std::string(c > 1 ? "," : "") + R"({"name":"c)" + std::to_string(c) + R"(","type":")" + type + "\"}";
    line += (c > 1 ? "\t" : "") + (c % 3 == 1 ? "text number " + std::to_string(c) : std::to_string(c));
  }
  dw::define("d_wide_row", R"({"columns":[)" + columns + "]}");
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_wide_row"), 1);
  ASSERT_EQ(ds.importstring(line + "\n"), 1);
  ASSERT_EQ(ds.setitem(1, kWide - 3, Value(std::string(1000, 'z'))), 1);
  for (int c = 1; c <= kWide; ++c) {
    SCOPED_TRACE(c);
    if (c == kWide - 3) EXPECT_EQ(ds.getitemstring(1, c), std::string(1000, 'z'));
    else if (c % 3 == 1) EXPECT_EQ(ds.getitemstring(1, c), "text number " + std::to_string(c));
    else EXPECT_EQ(ds.getitemnumber(1, c), c);
  }
  dw::undefine("d_wide_row");
}

}  // namespace
}  // namespace pb::dwtest
