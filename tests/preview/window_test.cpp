/*
 * Checks the window as a whole: its controls and their stored state, its layout on resize, the
 * picture files behind its buttons, and how its events treat bad arguments. The picture tests
 * resolve names through pb::find_image and read the files byte by byte with read_bmp, so size,
 * depth and colours are taken from the file and not from the run time. The event test feeds a
 * table of calls to one open window and compares the report before and after, to show that a
 * rejected call has no effect.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "preview_support.h"
#include "runtime/person.h"

namespace printer::testing {
namespace {

using Window = PreviewTest;

std::vector<std::string> names_of(const std::vector<pb::WindowObject*>& list) {
  std::vector<std::string> out;
  for (auto* c : list) out.push_back(c->name());
  return out;
}

TEST_F(Window, CreateBuildsTheTwentyControlsInOrderWithTheirStoredState) {
  auto w = open_preview(pb::Value(host_report()));
  ASSERT_TRUE(w.valid());
  // The whole list is compared in order, so adding, removing or moving a control in the window's
  // creation fails here.
  EXPECT_EQ(names_of(w->control),
            (std::vector<std::string>{"pb_last", "pb_next", "pb_prior", "pb_first", "cb_modelmanage",
                                      "dw_reportsettingcolumn", "dw_reportsetting", "cbx_preview", "cb_rule",
                                      "cb_print", "cb_option", "cb_close", "st_page", "st_per", "st_scale",
                                      "sle_scale", "vsb_scale", "dw_temp", "dw_print", "cb_savemodel"}));
  EXPECT_EQ(w->title, "打印窗口");
  EXPECT_EQ(w->windowtype, pb::WindowType::Response);
  EXPECT_EQ(w->dw_temp->dataobject(), "dw_general_print");
  EXPECT_EQ(w->dw_reportsetting->dataobject(), "dw_report_setting");
  EXPECT_EQ(w->dw_reportsettingcolumn->dataobject(), "dw_report_setting_column");
  EXPECT_FALSE(w->dw_reportsetting->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_FALSE(w->st_per->enabled);
  EXPECT_EQ(w->st_page->backcolor, 12639424);
  EXPECT_EQ(w->sle_scale->limit, 3);
  EXPECT_EQ(w->cbx_preview->text, "预览");
  EXPECT_EQ(w->cbx_preview->font.facename, "宋体");
  EXPECT_EQ(w->cbx_preview->font.textsize, -9);
  EXPECT_EQ(w->cbx_preview->font.charset, 134);
  EXPECT_EQ(w->cb_savemodel->powertiptext, "将报表格式设置保存到模板");
  // picturename gives the name as stored, with its backslash and capitals; finding the file is a
  // separate step, tested through picture_file below.
  EXPECT_EQ(w->pb_first->picturename(), "bmp\\cb_PageFirst.bmp");
  EXPECT_EQ(w->dw_print->dragicon, "Application!");
}

TEST_F(Window, LayoutPutsReportAndPrintPageOnTheSameRectangleUnderTheButtons) {
  auto w = open_preview(pb::Value(host_report()));
  // The height is what remains below 180 units, never less than zero: 2000 gives 1820, 181 gives
  // 1, 180 gives 0, and 100 gives 0 instead of -80.
  struct Case {
    int width, height;
    int expected_height;
  } cases[] = {{3000, 2000, 1820}, {800, 181, 1}, {800, 180, 0}, {500, 100, 0}};
  for (auto& c : cases) {
    pb::person::resize(*w, c.width, c.height);
    // Both controls must match in every size, because one is shown in place of the other.
    for (pb::DataWindow* dw : {w->dw_print, w->dw_temp}) {
      EXPECT_EQ(dw->x, 0);
      EXPECT_EQ(dw->y, 160);
      EXPECT_EQ(dw->width, c.width);
      EXPECT_EQ(dw->height, c.expected_height) << c.width << "x" << c.height;
    }
    EXPECT_EQ(w->st_page->x, 3159);  // the toolbar stays where it is
  }
}

// A bitmap's header and the colours its pixels use (24-bit, or 8-bit through its palette).
struct Bitmap {
  // These defaults stay when read_bmp finds no usable header, so a broken file fails the size
  // checks of its caller.
  int width = 0, height = 0, bits = 0;
  bool uncompressed = false;
  std::set<std::uint32_t> colours;
};

// Returns an empty Bitmap for a file that is no BMP, and the header fields without colours when
// the pixels cannot be read.
Bitmap read_bmp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Bitmap out;
  // 54 bytes are the 14-byte file header and the 40-byte info header; with fewer, the fixed
  // offsets below would read past the end.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return out;
  // Reads n bytes with the lowest first, starting from the highest: 25 00 00 00 in hex gives 37,
  // the width of a page button.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v * 256 + b[at + static_cast<std::size_t>(i)];
    return v;
  };
  out.width = static_cast<int>(le(18, 4)), out.height = static_cast<int>(le(22, 4)), out.bits = static_cast<int>(le(28, 2));
  out.uncompressed = le(30, 4) == 0;
  // Rows are padded to a multiple of four bytes: 37 pixels of 24 bits take 111 bytes, and (111 +
  // 3) with the low two bits cleared is 112.
  const std::size_t offset = le(10, 4), stride = ((static_cast<std::size_t>(out.width) * out.bits / 8) + 3) & ~std::size_t{3};
  // Has to come before the loops: it limits them to the two depths they decode and to pixel data
  // that lies within the file.
  if (!out.uncompressed || (out.bits != 8 && out.bits != 24) || offset + stride * out.height > b.size()) return out;
  for (std::size_t y = 0; y < static_cast<std::size_t>(out.height); ++y)
    for (std::size_t x = 0; x < static_cast<std::size_t>(out.width); ++x) {
      // A 24-bit pixel is its own colour. An 8-bit pixel is an index into the palette of four-byte
      // entries after the headers, so index 5 is read at 54 + 20 = 74. Row order does not matter,
      // since only the set of colours is kept.
      const std::size_t at = out.bits == 24 ? offset + y * stride + 3 * x : 54 + 4 * b[offset + y * stride + x];
      out.colours.insert(le(at, 3));
    }
  return out;
}

TEST_F(Window, ImageSetHoldsEveryPictureWithItsSizeFoundWithoutRegardToCase) {
  // The buttons of the preview and of the print-setup dialog, each plain, pressed ("1") and disabled ("2").
  struct Image {
    const char* base;
    int width, height;
  } buttons[] = {{"cb_pagefirst", 37, 24}, {"cb_pageup", 37, 24},      {"cb_pagedown", 37, 24},
                 {"cb_pagelast", 37, 24},  {"cb_rule", 61, 24},        {"cb_hideruler", 61, 24},
                 {"fr_print", 61, 24},     {"fr_printset", 61, 24},    {"cb_modelmanage", 61, 24},
                 {"cb_savemodel", 61, 24}, {"cb_close", 61, 24},       {"cb_ok", 61, 24},
                 {"cb_cancel", 61, 24}};
  // Counts the pictures checked: 13 buttons in 3 states make 39, the five others 44, and the JPEG
  // 45.
  int count = 0;
  for (auto& b : buttons)
    for (const char* suffix : {"", "1", "2"}) {
      // The folder and extension are in capitals and the base name in lower case, so the lookup
      // has to ignore case and accept a backslash on a platform that uses slashes.
      std::string file = pb::find_image(std::string("BMP\\") + b.base + suffix + ".BMP");
      ASSERT_FALSE(file.empty()) << b.base << suffix;
      const Bitmap bmp = read_bmp(file);
      EXPECT_TRUE(bmp.uncompressed) << file;
      EXPECT_EQ(bmp.width, b.width) << file;
      EXPECT_EQ(bmp.height, b.height) << file;
      EXPECT_EQ(bmp.bits, 24) << file;
      EXPECT_GE(bmp.colours.size(), 3u) << file << ": a blank face";
      ++count;
    }
  // The dialog's pictures keep the few colours they are drawn in (0: any number).
  struct Other {
    const char* name;
    int width, height, bits;
    std::size_t colours;
  } others[] = {{"bmp\\duplicate.bmp", 41, 52, 24, 3},    {"bmp\\openfolder.bmp", 22, 22, 8, 12},
                {"bmp\\openfolder1.bmp", 21, 22, 24, 0}, {"bmp\\p_1.bmp", 44, 44, 24, 4},
                {"bmp\\p_2.bmp", 44, 44, 24, 4}};
  for (auto& o : others) {
    std::string file = pb::find_image(o.name);
    ASSERT_FALSE(file.empty()) << o.name;
    const Bitmap bmp = read_bmp(file);
    EXPECT_TRUE(bmp.uncompressed) << o.name;
    EXPECT_EQ(bmp.width, o.width) << o.name;
    EXPECT_EQ(bmp.height, o.height) << o.name;
    EXPECT_EQ(bmp.bits, o.bits) << o.name;
    if (o.colours) {
      EXPECT_EQ(bmp.colours.size(), o.colours) << o.name;
    }
    ++count;
  }
  // 44 pixels of 3 bytes make rows of 132 bytes without padding; 44 rows are 5808, and the 54
  // header bytes give 5862, so nothing follows the pixels.
  EXPECT_EQ(std::filesystem::file_size(pb::find_image("bmp\\p_1.bmp")), 5862u);
  std::string jpg = pb::find_image("bmp\\P_3.jpg");
  ASSERT_FALSE(jpg.empty());
  std::ifstream f(jpg, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4u);
  // FF D8 is the marker that opens a JPEG file.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  // The baseline frame header gives height, width and components.
  bool baseline = false;
  // Searches byte by byte after the opening marker and stops at the first FF C0. The bound i + 9
  // keeps the furthest read inside the file. Sizes here have the high byte first, unlike in a BMP.
  for (std::size_t i = 2; i + 9 < bytes.size() && !baseline; ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      baseline = true;
      EXPECT_EQ(bytes[i + 5] * 256 + bytes[i + 6], 130);
      EXPECT_EQ(bytes[i + 7] * 256 + bytes[i + 8], 99);
      EXPECT_EQ(bytes[i + 9], 3);
    }
  EXPECT_TRUE(baseline);
  ++count;
  EXPECT_EQ(count, 45);
  // The folder holds as many entries as were checked, so a picture added there must also be added
  // to the lists above, and both totals raised.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(source_dir() + "/bmp"),
                          std::filesystem::directory_iterator{}),
            45);
}

TEST_F(Window, ButtonsFindTheirPicturesWithoutRegardToCase) {
  auto w = open_preview(pb::Value(host_report()));
  EXPECT_EQ(w->cb_savemodel->picture_file(), pb::find_image("bmp\\cb_savemodel.bmp"));  // stored as cb_SaveModel
  EXPECT_NE(w->pb_last->picture_file(), "");
  EXPECT_EQ(w->cb_close->picture_file(), pb::find_image("bmp\\cb_close.bmp"));
  // Without this, the comparison above would also hold if both lookups returned an empty name.
  EXPECT_NE(w->cb_close->picture_file(), "");
}

TEST_F(Window, EventsCalledWithMissingOrWrongArgumentsEndAsRunTimeErrorsAndChangeNothing) {
  auto w = open_preview(pb::Value(host_report()));
  ASSERT_TRUE(w.valid());
  const pb::Value report(*w->dw_print);
  const pb::Value print_page(*w->dw_temp);
  // Two values of the report joined as a fingerprint, compared again after all the calls.
  const std::string layout = w->dw_print->describe("emp_name.x") + w->dw_print->describe("datawindow.print.copies");
  // The cases cover absent arguments, text where a number is expected (it is not converted), a
  // number out of range, a control of the wrong class, and a null object, which has its own
  // message. The one correct call shows that the checks do not reject everything.
  struct Case {
    const char* event;
    pb::Args args;
    const char* error;  // the start of the error reported; empty: the call is right
  } cases[] = {
      {"ue_loadmordal", {}, "Argument 1 (ai_mordaldwnum) missing"},
      {"ue_loadmordal", {1, 2, report}, ""},
      {"ue_applymordal", {1, 1}, "Argument 3 (adw_front) missing"},
      {"ue_applymordal", {1, 1, report}, "Argument 4 (adw_back) missing"},
      {"ue_applymordal", {"1", 1, report, print_page}, "Argument 1 (ai_reportid): a whole number in range expected"},
      {"ue_applymordal", {1, 1e12, report, print_page}, "Argument 2 (ai_reportnum): a whole number in range expected"},
      {"ue_applymordal", {1, 1, pb::Value(*w->cbx_preview), print_page}, "Argument 3 (adw_front): an object of the"},
      {"ue_applymordal", {1, 1, pb::Value(), print_page}, "Null object reference"},
      {"ue_savemordal", {1, 1, "名字"}, "Argument 4 (adw_front) missing"},
      {"ue_savemordal", {1, 1, 5, report, print_page}, "Argument 3 (as_reportname): a string expected"},
      {"ue_set_data_font", {}, "Argument 1 (as_columnname) missing"},
      {"resize", {0, 100}, "Argument 3 (newheight) missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.args.size()));
    // Emptied for each case, so that the count of one below refers to this call alone.
    ui->errors.clear();
    // The error must be reported to the person and must not leave step as an exception.
    EXPECT_NO_THROW(pb::app().step([&] { w->trigger_event(c.event, c.args); }));
    if (*c.error == '\0') {
      EXPECT_TRUE(ui->errors.empty());
      continue;
    }
    ASSERT_EQ(ui->errors.size(), 1u);
    // rfind from position 0 matches only at the start, so the message may go on after the expected
    // words.
    EXPECT_EQ(ui->errors[0].rfind(c.error, 0), 0u) << ui->errors[0];
    EXPECT_NE(ui->errors[0].find("(event " + std::string(c.event) + " of w_print_preview)"), std::string::npos);
  }
  // These errors were provoked on purpose; TearDown would fail the test if they were still in the
  // application's list.
  pb::app().clear_errors();
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_print->describe("emp_name.x") + w->dw_print->describe("datawindow.print.copies"), layout);
  EXPECT_EQ(w->dw_print->rowcount(), 5);
}

}  // namespace
}  // namespace printer::testing
