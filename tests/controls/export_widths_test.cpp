// The room an export's columns give their texts, checked against the faces a reader puts in place of the
// files' SimSun when it does not have it; the texts' widths are read from the font files.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "controls_support.h"
#include "face_widths.h"
#include "runtime/utf8.h"

namespace printer::testing {
namespace {

struct Face {
  const char* family;
  bool bold;
};
// LibreOffice's own faces for text whose face is missing (DejaVu), the faces with the metrics of Arial and
// Times New Roman, and the Chinese faces of a Debian desktop.
constexpr Face kSubstitutes[] = {
    {"DejaVu Sans", false},     {"DejaVu Sans", true},      {"DejaVu Serif", false},       {"DejaVu Serif", true},
    {"Liberation Sans", false}, {"Liberation Sans", true},  {"Liberation Serif", false},   {"Liberation Serif", true},
    {"WenQuanYi Micro Hei", false}, {"AR PL SungtiL GB", false},
};

// The pieces of a text a word processor does not break: its words, and each Chinese character.
std::vector<std::string> pieces(const std::string& text) {
  std::vector<std::string> out(1);
  for (char32_t cp : pb::utf8_decode(text)) {
    if (cp == ' ' || cp == '\n' || cp >= 0x2E80) out.emplace_back();
    if (cp >= 0x2E80) {
      pb::utf8_append(out.back(), cp);
      out.emplace_back();
    } else if (cp != ' ' && cp != '\n') {
      pb::utf8_append(out.back(), cp);
    }
  }
  std::erase(out, std::string());
  return out;
}

// The texts of `texts` wider than `room` in one of the faces at `points`, one line each ("" when none).
template <class Room>
std::string too_wide(const std::vector<std::string>& texts, double points, Room&& room, const std::string& where) {
  std::ostringstream out;
  for (const std::string& text : texts)
    for (const Face& f : kSubstitutes)
      if (std::optional<long> w = text_width(f.family, f.bold, text, points); w && *w > room)
        out << where << " \"" << text << "\" in " << f.family << (f.bold ? " Bold" : "") << ": " << *w << " > "
            << room << "\n";
  return out.str();
}

// A report of text columns c1, c2 … of those widths (pixels) holding those rows, under headers of those texts.
std::unique_ptr<pb::DataStore> report(const std::vector<int>& widths, const std::vector<std::string>& headers,
                                      const std::vector<std::vector<std::string>>& rows) {
  nlohmann::json d = {{"units", 1}, {"columns", nlohmann::json::array()}, {"objects", nlohmann::json::array()}};
  int x = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::string name = "c" + std::to_string(i + 1);
    d["columns"].push_back({{"name", name}, {"type", "char(400)"}});
    d["objects"].push_back(
        {{"name", name + "_t"}, {"type", "text"}, {"band", "header"}, {"x", x}, {"width", widths[i]}, {"text", headers.at(i)}});
    d["objects"].push_back({{"name", name}, {"type", "column"}, {"band", "detail"}, {"x", x}, {"width", widths[i]}});
    x += widths[i];
  }
  pb::dw::undefine("d_widths");
  pb::dw::define("d_widths", d.dump());
  auto ds = std::make_unique<pb::DataStore>();
  EXPECT_EQ(ds->set_dataobject("d_widths"), 1);
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += "\n";
  }
  EXPECT_EQ(ds->importstring(text), static_cast<long>(rows.size()));
  return ds;
}

using ExportWidths = ControlsTest;

TEST_F(ExportWidths, TheFacesTheCellsAreMeasuredAgainstAreInstalled) {
  for (const Face& f : kSubstitutes) EXPECT_TRUE(face_installed(f.family, f.bold)) << f.family << (f.bold ? " Bold" : "");
}

// Word: every text keeps the room it needs in every face a reader may put in SimSun's place: on one line
// where the page holds the columns so, else broken only between words; the table stays within its page.
TEST_F(ExportWidths, WordCellsHoldTheirTextsInTheFacesReadersSubstitute) {
  enum Holds { Whole, Words, OnlyThePage };
  const std::string remark =
      "Delivered to the north gate warehouse after the second inspection 第二次检验后送到北门仓库 and signed by the "
      "duty officer on the evening of the fifteenth, with two cases of bearings held back for replacement";
  struct Case {
    const char* what;
    std::vector<int> widths;  // the report's, pixels
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    bool landscape;
    Holds holds;
    bool report_widths;  // the cells are as wide as the report's columns
  } cases[] = {
      {"a ledger's narrow columns: bill numbers, dates, names, amounts",
       {83, 79, 122, 48, 79},
       {"单号", "日期", "商品", "数量", "金额"},
       {{"XS20240001", "2024-05-01", "棉布", "8", "137.5"},
        {"XS20249999", "2024-12-31", "华北机电有限公司设备", "1234", "99999.50"}},
       false, Whole, false},
      {"columns wider than their texts", {200, 200, 200}, {"A", "B", "C"}, {{"XS20240001", "2024-05-01", "棉布"}},
       false, Whole, true},
      {"seven codes: more than portrait holds on one line",
       std::vector<int>(7, 60),
       {"一", "二", "三", "四", "五", "六", "七"},
       {{"XS20240001", "WWWWWWWW", "MMMMMMMM", "2024-05-01", "99999999.99", "@@@@@@", "XS20240002"}},
       true, Whole, false},
      {"a long remark beside a code", {83, 300}, {"单号", "备注"}, {{"XS20240001", remark}}, true, Words, false},
      {"twenty codes: wider than any page", std::vector<int>(20, 60), std::vector<std::string>(20, "单号"),
       {std::vector<std::string>(20, "XS20240001")}, true, OnlyThePage, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::n_word_parm word;
    word.ib_header = word.ib_detail = true;
    ASSERT_EQ(host::gf_dw_to_word_parm(*report(c.widths, c.headers, c.rows), path("widths.doc"), &word), 1);
    std::string error;
    const std::optional<RtfDocument> doc = read_rtf(read_file(path("widths.doc")), &error);
    ASSERT_TRUE(doc.has_value()) << error;
    ASSERT_EQ(doc->rows.size(), 1 + c.rows.size());
    EXPECT_EQ(doc->paper_width > doc->paper_height, c.landscape);
    const long page = doc->paper_width - doc->margin_left - doc->margin_right;
    for (std::size_t r = 0; r < doc->rows.size(); ++r) {
      const RtfRow& row = doc->rows[r];
      EXPECT_LE(row.edges.back(), page) << "row " << r;
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        if (c.report_widths) {
          EXPECT_EQ(row.width(i), c.widths[i] * 15) << "row " << r << " cell " << i;
        }
        if (c.holds == OnlyThePage) continue;
        // The text's room: the cell less the gap each side and the borders.
        const long room = row.width(i) - 2 * row.gap - 20;
        const std::vector<std::string> texts =
            c.holds == Whole ? std::vector<std::string>{row.cells[i]} : pieces(row.cells[i]);
        EXPECT_EQ(too_wide(texts, 10.5, room, "row " + std::to_string(r) + " cell " + std::to_string(i)), "");
      }
    }
  }
  pb::dw::undefine("d_widths");
}

// Excel: a column is as wide as the report's, and as its title and values need in the faces a reader
// substitutes (a text a spreadsheet cannot show whole is cut at its cell's edge). A group's title runs on
// into the empty cells of its line and widens no column.
TEST_F(ExportWidths, ExcelColumnsHoldTheirTextsInTheFacesReadersSubstitute) {
  pb::dw::add_search_directory(source_dir() + "/tests/fixtures/datawindows");
  pb::DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_ledger"), 1);
  ASSERT_EQ(ds.importstring("华北机电有限公司\tXS20240001\t2024-05-01\t轴承\t12\t1234.5\n"
                            "华北机电有限公司\tXS20249999\t2024-12-31\t电缆\t1500\t99999.5\n"),
            2);
  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_header = excel->ib_detail = excel->ib_group_header = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("widths.xls"), excel), 1);
  std::string error;
  const std::optional<Workbook> wb = read_workbook(path("widths.xls"), &error);
  ASSERT_TRUE(wb.has_value()) << error;
  ASSERT_EQ(wb->column_widths.size(), 6u);
  const double report_points[] = {380 * 7.0 / 32 * 0.75, 360 * 7.0 / 32 * 0.75, 560 * 7.0 / 32 * 0.75,
                                  220 * 7.0 / 32 * 0.75, 360 * 7.0 / 32 * 0.75, 360 * 7.0 / 32 * 0.75};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_GE(wb->column_widths[i], std::floor(report_points[i])) << i;

  ASSERT_EQ(wb->rows.size(), 4u);  // the header, the group's title, two rows
  EXPECT_EQ(wb->rows[1][0].text, "客户：华北机电有限公司");
  for (std::size_t r : {0u, 2u, 3u})
    for (std::size_t i = 0; i < wb->rows[r].size(); ++i) {
      // Text widths in twips against the column's points, less a cell's margins.
      const long room = std::lround((wb->column_widths[i] - 4) * 20);
      EXPECT_EQ(too_wide({wb->rows[r][i].text}, 11, room, "row " + std::to_string(r) + " cell " + std::to_string(i)), "");
    }
  const std::optional<long> title = text_width("AR PL SungtiL GB", false, wb->rows[1][0].text, 11);
  ASSERT_TRUE(title.has_value());
  EXPECT_LT(wb->column_widths[0] * 20, static_cast<double>(*title));
}

}  // namespace
}  // namespace printer::testing
