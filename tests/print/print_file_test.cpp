// The print file as a person opens it: a PDF holding the pages the preview shows, on their paper, with text
// (Chinese included) that a reader finds; and a file that cannot be written whole is not left behind.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QFontMetricsF>

#include "runtime/dw/quote.h"
#include "runtime/paint/fonts.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_support.h"

namespace pb::printtest {
namespace {

namespace fs = std::filesystem;

// The fonts pdffonts lists for a PDF, each with whether it is embedded.
std::vector<std::pair<std::string, bool>> fonts(const fs::path& pdf) {
  std::vector<std::pair<std::string, bool>> out;
  FILE* p = ::popen(("pdffonts '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char line[512];
  for (int n = 0; std::fgets(line, sizeof line, p); ++n) {
    if (n < 2) continue;  // the heading and its rule
    std::istringstream s(line);
    std::vector<std::string> fields;
    for (std::string f; s >> f;) fields.push_back(f);
    // name type [type...] encoding emb sub uni object ID: emb is the fifth field from the end.
    if (fields.size() >= 7) out.emplace_back(fields[0], fields[fields.size() - 5] == "yes");
  }
  ::pclose(p);
  return out;
}

using PrintFile = PrintTest;

TEST_F(PrintFile, HoldsThePagesThePreviewShowsOnTheirPaper) {
  struct Case {
    const char* what;
    bool print_page;  // the print page around the ledger, else the ledger itself
    int paper, orientation;
    double width, height;  // points
  };
  const Case cases[] = {
      {"print page, A4 portrait", true, 9, 2, 595.3, 841.9},
      {"print page, A4 landscape", true, 9, 1, 841.9, 595.3},
      {"print page, A3 portrait", true, 8, 2, 841.9, 1190.6},
      {"print page, Letter landscape", true, 1, 1, 792, 612},
      {"print page, the printer's paper and orientation", true, 0, 0, 595.3, 841.9},
      {"the ledger, B5 portrait", false, 13, 2, 515.9, 728.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<DataStore> report;
    if (c.print_page) {
      report = ledger_page(150);
    } else {
      report = std::make_unique<DataStore>();
      ASSERT_EQ(report->set_dataobject("d_sales_ledger"), 1);
      report->importstring(example::ledger(150));
    }
    ASSERT_EQ(report->modify("datawindow.print.filename='ledger.pdf' datawindow.print.paper.size=" +
                             std::to_string(c.paper) + " datawindow.print.orientation=" + std::to_string(c.orientation)),
              "");
    ASSERT_EQ(report->print(), 1) << report->last_error();
    const testcups::PrintedPdf pdf = testcups::read_printed(dir / "ledger.pdf");
    const long pages = report->page_count();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pdf.pages, pages);
    EXPECT_NEAR(pdf.width, c.width, 0.5);
    EXPECT_NEAR(pdf.height, c.height, 0.5);
    EXPECT_EQ(pdf.title, c.print_page ? "销售台账" : "d_sales_ledger");
    ASSERT_EQ(static_cast<long>(pdf.texts.size()), pages);
    for (long n = 1; n <= pages; ++n) expect_shows(pdf.texts[n - 1], *report, n);
    if (c.print_page) {
      const std::string first = testcups::squeeze(pdf.texts.front());
      for (const char* text : {"销售台账", "示范商贸有限公司", "打印日期：2024年5月7日", "华北机电有限公司", "XS20240001"})
        EXPECT_NE(first.find(text), std::string::npos) << text;
      EXPECT_NE(testcups::squeeze(pdf.texts.back()).find(footer(pages, pages)), std::string::npos);
    }
    for (const auto& [name, embedded] : fonts(dir / "ledger.pdf")) EXPECT_TRUE(embedded) << name;
    EXPECT_FALSE(fonts(dir / "ledger.pdf").empty());
  }
}

TEST_F(PrintFile, TheReportsMarginsPlaceItsPages) {
  auto report = ledger_page(20);
  auto left_of = [&](const std::string& word) {
    EXPECT_EQ(report->print(), 1) << report->last_error();
    for (const testcups::Word& w : testcups::words(dir / "ledger.pdf", 1))
      if (w.text == word) return w.left;
    ADD_FAILURE() << "no " << word;
    return -1.0;
  };
  report->modify("datawindow.print.filename='ledger.pdf'");
  const double before = left_of("单号");
  // The left margin 110 units wider: 24 pixels, 18 points.
  report->modify("datawindow.print.margin.left=220");
  const double after = left_of("单号");
  EXPECT_NEAR(after - before, 110 * 7.0 / 32 * 72 / 96, 1.0);
  // Where the page content puts the header's first column, in points.
  const dw::PageContent c = report->page_content(1);
  for (const auto& b : c.blocks)
    for (const auto& i : b.items)
      if (i.object->name == "bill_no_t") {
        EXPECT_NEAR(after, (c.geometry.left + i.x) * 72 / 96, 3.0);
      }
}

// A text's width on paper is its face's advances at its size: 10 points print as 10, not as the 13 whole
// pixels nearest to 13⅓ (9.75 points), in every face a report names and at sizes in pixels too.
TEST_F(PrintFile, FontSizesPrintExactly) {
  struct Case {
    const char* object;
    const char* face;
    int height;  // negative: points; positive: pixels
    const char* text;
    double points;
  };
  const Case cases[] = {
      {"bill_no_t", "宋体", -10, "单号", 10},          {"bill_date_t", "楷体_GB2312", -18, "日期", 18},
      {"customer_t", "黑体", -9, "客户", 9},          {"goods_t", "Arial", -10, "Goods", 10},
      {"qty_t", "Times New Roman", -11, "Quantity", 11}, {"amount_t", "宋体", 20, "金额", 15},
  };
  DataStore report;
  ASSERT_EQ(report.set_dataobject("d_sales_ledger"), 1);
  report.importstring(example::ledger(3));
  // Boxes that hold their texts whole, one under another.
  std::string settings = "datawindow.print.filename='sizes.pdf' datawindow.header.height=1400";
  int y = 0;
  for (const Case& c : cases) {
    const std::string o = c.object;
    settings += " " + o + ".font.face=" + dw::quote(c.face) + " " + o + ".font.height='" + std::to_string(c.height) +
                "' " + o + ".text=" + dw::quote(c.text) + " " + o + ".x=10 " + o + ".y=" + std::to_string(y) + " " + o +
                ".width=1000 " + o + ".height=200";
    y += 220;
  }
  ASSERT_EQ(report.modify(settings), "");
  ASSERT_EQ(report.print(), 1) << report.last_error();
  const std::vector<testcups::Word> words = testcups::words(dir / "sizes.pdf", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // The face's advances at 100 times the size, in hundredths of a point.
    QFont exact;
    exact.setFamilies(paint::face_families(QString::fromUtf8(c.face)));
    exact.setPixelSize(static_cast<int>(c.points * 100));
    exact.setHintingPreference(QFont::PreferNoHinting);
    const double width = QFontMetricsF(exact).horizontalAdvance(QString::fromUtf8(c.text)) / 100;
    const auto w = std::find_if(words.begin(), words.end(), [&](const testcups::Word& word) { return word.text == c.text; });
    ASSERT_NE(w, words.end());
    EXPECT_NEAR(w->width, width, 0.05);
  }
}

TEST_F(PrintFile, TheRangeCopiesAndCollationChooseTheSheets) {
  auto report = ledger_page(150);
  const long pages = report->page_count();
  ASSERT_GE(pages, 4);
  struct Case {
    const char* settings;
    std::vector<long> sheets;
  };
  const Case cases[] = {
      {"datawindow.print.page.range='2-3' datawindow.print.copies=2", {2, 3, 2, 3}},
      {"datawindow.print.page.range='2-3' datawindow.print.copies=2 datawindow.print.collate=no", {2, 2, 3, 3}},
      {"datawindow.print.page.range='1-4' datawindow.print.page.rangeinclude=2 datawindow.print.copies=1", {1, 3}},
      {"datawindow.print.page.range='4,1-2' datawindow.print.page.rangeinclude=1 datawindow.print.copies=3 "
       "datawindow.print.collate=no",
       {2, 2, 2, 4, 4, 4}},
  };
  report->modify("datawindow.print.filename='sheets.pdf'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_EQ(report->modify(c.settings), "");
    ASSERT_EQ(report->print(), 1) << report->last_error();
    const testcups::PrintedPdf pdf = testcups::read_printed(dir / "sheets.pdf");
    EXPECT_EQ(pdf.pages, static_cast<int>(c.sheets.size()));
    EXPECT_EQ(sheets_of(pdf, pages), c.sheets);
  }
}

TEST_F(PrintFile, ANumberTooWideForItsColumnPrintsAsMarksAndACutTextHoldsNoHiddenPart) {
  auto report = ledger_page(3);
  Ref<DataWindowChild> rpt;
  ASSERT_EQ(report->getchild("rpt", rpt), 1);
  // The quantity column is 48 pixels wide: nine digits do not fit, and neither does this amount.
  ASSERT_EQ(rpt->setitem(1, "qty", Value(123456790)), 1);
  ASSERT_EQ(rpt->setitem(2, "amount", Value(1234567890123.25)), 1);
  const std::string title = "销售台账（华北、东方、南城、西山、长江各分公司二〇二四年五月全部往来明细）";
  ASSERT_EQ(report->modify("title_main.text=" + dw::quote(title) + " datawindow.print.filename='cut.pdf'"), "");
  ASSERT_EQ(report->print(), 1) << report->last_error();

  const testcups::PrintedPdf pdf = testcups::read_printed(dir / "cut.pdf");
  ASSERT_EQ(pdf.pages, 1);
  const std::string page = testcups::squeeze(pdf.texts[0]);
  // Marks, never the number's last digits (which would read as a smaller amount) nor its hidden first ones.
  for (const char* digits : {"3456790", "1234", "0123", "890123", ".25"})
    EXPECT_EQ(page.find(digits), std::string::npos) << digits << " in " << page;
  std::size_t runs = 0;
  for (std::size_t at = page.find("####"); at != std::string::npos; at = page.find("####", at + 4)) {
    ++runs;
    while (at + 4 < page.size() && page[at + 4] == '#') ++at;
  }
  EXPECT_EQ(runs, 2u) << page;
  // The other rows' numbers print whole.
  EXPECT_NE(page.find("21.1"), std::string::npos) << page;
  // The title keeps its start, cut at a whole character (each of its characters is three bytes); its hidden
  // end is not in the file.
  std::size_t shown = 0;
  while (shown < title.size() && page.find(title.substr(0, shown + 3)) != std::string::npos) shown += 3;
  EXPECT_GE(shown, std::string("销售台账（华北").size()) << page;
  EXPECT_LT(shown, title.size()) << page;
  EXPECT_EQ(page.find("往来明细"), std::string::npos) << page;
}

// With wide margins the print date ran past the paper and read "打印日期：2026年12月1" (the first of December);
// the print page's texts now move in to end at the printable width, whole, on every paper.
TEST_F(PrintFile, ThePrintPagesTextsStayWholeWithinWideMargins) {
  auto report = ledger_page(3);
  const std::string date = "打印日期：2026年12月1日";
  ASSERT_EQ(report->modify("current_date.text=" + dw::quote(date) + " datawindow.print.filename='margins.pdf'"), "");
  struct Case {
    const char* what;
    int paper, orientation;
    double cm;  // the side margins the print-setup dialog was given
  } cases[] = {
      {"A4 upright, 2.5 cm", 9, 2, 2.5},
      {"A5 upright, 2.5 cm", 11, 2, 2.5},
      {"Letter lying, 1 cm", 1, 1, 1},
      {"envelope DL lying, 3 cm", 27, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog's centimetres through its whole pixels into the print page's units.
    const long margin = std::lround(std::lround(38 * c.cm) * 32.0 / 7);
    ASSERT_EQ(report->modify("datawindow.print.paper.size=" + std::to_string(c.paper) +
                             " datawindow.print.orientation=" + std::to_string(c.orientation) +
                             " datawindow.print.margin.left=" + std::to_string(margin) +
                             " datawindow.print.margin.right=" + std::to_string(margin)),
              "");
    ASSERT_EQ(report->print(), 1) << report->last_error();
    const testcups::PrintedPdf pdf = testcups::read_printed(dir / "margins.pdf");
    ASSERT_EQ(pdf.pages, 1);
    const std::string page = testcups::squeeze(pdf.texts[0]);
    for (const std::string& whole : {date, std::string("销售台账"), std::string("示范商贸有限公司"), footer(1, 1)})
      EXPECT_NE(page.find(whole), std::string::npos) << whole << " in " << page;
    // Nothing past the printable width's right end, in points.
    const double right = (report->page_content(1).geometry.paper_width -
                          report->page_content(1).geometry.right) * 72 / 96;
    for (const testcups::Word& w : testcups::words(dir / "margins.pdf", 1))
      EXPECT_LE(w.left + w.width, right + 0.5) << w.text;
  }
}

TEST_F(PrintFile, AFileFoundFromTheCurrentDirectoryWithWindowsSeparators) {
  fs::create_directories(dir / "out");
  auto report = ledger_page(10);
  report->object()["datawindow"]["print"]["filename"] = Value("out\\五月.prn");
  ASSERT_EQ(report->print(), 1) << report->last_error();
  EXPECT_EQ(testcups::read_printed(dir / "out" / "五月.prn").pages, 1);
}

TEST_F(PrintFile, APlaceThatCannotTakeTheWholeFileIsAFailureAndKeepsNothingHalfWritten) {
  std::ofstream(dir / "plain") << "a file";
  auto report = ledger_page(150);
  for (const fs::path& place : {dir / "missing" / "x.pdf", dir, dir / "plain" / "x.pdf", fs::path("/dev/full")}) {
    SCOPED_TRACE(place.string());
    report->modify("datawindow.print.filename=" + quote(place.string()));
    expect_print_failed(*ui, *report);
    EXPECT_EQ(report->print(), -1);
    EXPECT_EQ(report->last_error().rfind("Cannot write the print file", 0), 0u) << report->last_error();
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  // A disk that fills part way (a file size limit stands in for it): yesterday's file stays as it was.
  std::ofstream(dir / "ledger.pdf") << "yesterday";
  report->modify("datawindow.print.filename='ledger.pdf'");
  struct rlimit was {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = was;
  small.rlim_cur = 20000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  expect_print_failed(*ui, *report);
  const int rc = report->print();
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(file_faults::slurp(dir / "ledger.pdf"), "yesterday");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ledger.pdf", "plain"}));
}

// The person cancels the print at its first sheet, midway or at its last: the earlier print file keeps its
// bytes, nothing is left beside it, and print() answers -1 without a message; printed on, the file is whole.
TEST_F(PrintFile, ACancelledPrintLeavesTheEarlierFileByteForByte) {
  auto report = ledger_page(150);
  const long pages = report->page_count();
  ASSERT_GE(pages, 3);
  report->modify("datawindow.print.filename='ledger.pdf'");
  ASSERT_EQ(report->print(), 1) << report->last_error();
  const std::string yesterday = file_faults::slurp(dir / "ledger.pdf");
  report->modify("title_main.text='今天的台账'");
  for (const long at : {0L, pages / 2, pages - 1}) {
    SCOPED_TRACE("cancelled at sheet " + std::to_string(at + 1) + " of " + std::to_string(pages));
    ui->progress_shown.clear();
    ui->cancel_progress_at(at);
    EXPECT_EQ(report->print(), -1);
    EXPECT_EQ(report->last_error(), "The print was cancelled");
    EXPECT_EQ(file_faults::slurp(dir / "ledger.pdf"), yesterday);
    EXPECT_EQ(file_faults::names_in(dir), std::vector<std::string>{"ledger.pdf"});
    ASSERT_EQ(ui->progress_shown.size(), 1u);
    EXPECT_EQ(static_cast<long>(ui->progress_shown[0].steps.size()), at + 1);
    EXPECT_TRUE(ui->progress_shown[0].cancelled);
  }
  EXPECT_TRUE(ui->messages.empty());
  ASSERT_EQ(report->print(), 1) << report->last_error();
  const testcups::PrintedPdf pdf = testcups::read_printed(dir / "ledger.pdf");
  EXPECT_EQ(pdf.pages, pages);
  ASSERT_FALSE(pdf.texts.empty());
  EXPECT_NE(testcups::squeeze(pdf.texts.front()).find("今天的台账"), std::string::npos);
}

// Under a file-size limit (ulimit -f) a print file that would pass it fails the print and the host goes on:
// SIGXFSZ, which would end it, is held while the PDF writer's document is written, and yesterday's file
// keeps its bytes. In a child process of its own, a fresh one (Qt's threads do not survive a plain fork),
// where the limit and the signal's default action stay.
TEST_F(PrintFile, AFileSizeLimitFailsThePrintAndTheHostGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto report = ledger_page(150);
  EXPECT_EXIT(
      {
        std::ofstream(dir / "ledger.pdf") << "yesterday";
        report->modify("datawindow.print.filename='ledger.pdf'");
        child_process::limit_file_size(20000);
        expect_print_failed(*ui, *report);
        const int rc = report->print();
        const bool kept = file_faults::slurp(dir / "ledger.pdf") == "yesterday" &&
                          file_faults::names_in(dir) == std::vector<std::string>{"ledger.pdf"};
        std::fprintf(stderr, "answer %d, reason \"%s\", earlier file %s\n", rc, report->last_error().c_str(),
                     kept ? "kept" : "changed");
        fs::remove_all(dir);  // the child's own; TearDown does not run after the exit
        std::_Exit(rc == -1 && kept &&
                           report->last_error() == "Cannot write the print file \"" + (dir / "ledger.pdf").string() +
                                                       "\": File too large"
                       ? 0
                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Under an address-space limit (ulimit -v) that the pages outgrow, Qt's PDF writer throws bad_alloc part
// way: the print answers -1 saying so, yesterday's file keeps its bytes, and the host goes on; a second
// print fails the same way, and once the limit is lifted the print is whole. In a fresh child, whose Qt
// application and faces are made before the limit.
TEST_F(PrintFile, AMemoryLimitFailsThePrintKeepsTheEarlierFileAndTheHostGoesOn) {
  SKIP_ADDRESS_SPACE_LIMIT_UNDER_SANITIZERS();
  auto small = ledger_page(5);
  auto big = ledger_page(3000);
  const long pages = big->page_count();
  child_process::run_fresh([&](child_process::Checks& check) {
    small->modify("datawindow.print.filename=" + quote((dir / "small.pdf").string()));
    check.expect_eq(small->print(), 1, "a print before the limit");
    fs::remove(dir / "small.pdf");
    std::ofstream(dir / "ledger.pdf") << "yesterday";
    big->modify("datawindow.print.filename='ledger.pdf'");
    // Room for a page or two beyond the 16 MB the writer keeps for ending its document.
    child_process::take_free_heap();
    child_process::limit_address_space(24u << 20);
    for (int attempt = 1; attempt <= 2; ++attempt) {
      expect_print_failed(*ui, *big);
      const int rc = big->print();
      check.expect_eq(rc, -1, "the answer under the limit, attempt " + std::to_string(attempt));
      check.expect_eq(big->last_error(), std::string("Not enough memory to print: Cannot allocate memory"),
                      "the reason");
      check.expect_eq(file_faults::slurp(dir / "ledger.pdf"), std::string("yesterday"), "the earlier file");
      check.expect(file_faults::names_in(dir) == std::vector<std::string>{"ledger.pdf"}, "nothing beside it");
    }
    child_process::lift_address_space_limit();
    check.expect_eq(big->print(), 1, "the answer without the limit");
    check.expect_eq(testcups::read_printed(dir / "ledger.pdf").pages, static_cast<int>(pages), "the pages");
    fs::remove_all(dir);  // the child's own; its TearDown does not run
  }, child_process::kOneHeap);
}

// A name as long as a folder takes (81 Chinese characters and more; 250 bytes here) is printed to and
// replaced like any other: the temporary's name does not make it too long.
TEST_F(PrintFile, ANameOfTwoHundredFiftyBytesIsPrintedTo) {
  std::string name;
  for (int i = 0; i < 82; ++i) name += "账";
  name += ".pdf";
  ASSERT_EQ(name.size(), 250u);
  auto report = ledger_page(20);
  report->object()["datawindow"]["print"]["filename"] = Value(name);
  for (const char* range : {"", "1"}) {
    report->object()["datawindow"]["print"]["page"]["range"] = Value(range);
    ASSERT_EQ(report->print(), 1) << report->last_error();
    EXPECT_EQ(testcups::read_printed(dir / name).pages, 1);
  }
  EXPECT_EQ(file_faults::names_in(dir), std::vector<std::string>{name});
}

// A print file that names a FIFO: the bytes go to its reader as they come, and no reader, or one that goes
// away, is a failure that comes back, never a print held for ever or a host killed by SIGPIPE.
TEST_F(PrintFile, APipeItNamesTakesTheDocumentOrFailsWithoutHoldingOrKillingTheHost) {
  auto report = ledger_page(3000);  // a document far larger than a pipe holds
  struct Case {
    const char* what;
    int reader;  // -1 none, 0 reads everything, n reads n bytes and goes away
    int answer;
    const char* reason;
  };
  const Case cases[] = {
      {"a reader that reads it all", 0, 1, ""},
      {"no reader", -1, -1, "no one reads the pipe"},
      {"a reader that goes away after 100 bytes", 100, -1, "the reader of the pipe went away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file_faults::Fifo fifo(dir / "printer.pipe");
    if (c.reader >= 0) fifo.read(c.reader == 0 ? std::string::npos : static_cast<std::size_t>(c.reader));
    report->modify("datawindow.print.filename=" + quote(fifo.path().string()));
    int rc = 0;
    if (c.answer == -1) expect_print_failed(*ui, *report);
    EXPECT_LT(file_faults::seconds_taken([&] { rc = report->print(); }), file_faults::kComesBackWithin);
    EXPECT_EQ(rc, c.answer) << report->last_error();
    if (c.answer == -1) {
      EXPECT_EQ(report->last_error(), "Cannot write the print file \"" + fifo.path().string() + "\": " + c.reason);
    }
    EXPECT_TRUE(file_faults::sigpipe_untouched());
    EXPECT_TRUE(fs::is_fifo(fifo.path()));
    const std::string got = fifo.received();
    if (c.reader == 0) {
      EXPECT_EQ(got.rfind("%PDF-", 0), 0u);
      EXPECT_NE(got.find("%%EOF", got.size() - 16), std::string::npos);
    }
    if (c.reader > 0) {
      EXPECT_EQ(got.size(), static_cast<std::size_t>(c.reader));
    }
  }
}

// A disk that fills while the document is written: yesterday's file stays byte for byte, and nothing
// half-written is left beside it; with room again the print is whole.
TEST_F(PrintFile, AFullDiskKeepsTheEarlierFileByteForByte) {
  file_faults::SmallDisk disk(1 << 20);
  REQUIRE_SMALL_DISK(disk);
  auto report = ledger_page(150);
  report->modify("datawindow.print.filename=" + quote((disk.path() / "ledger.pdf").string()));
  ASSERT_EQ(report->print(), 1) << report->last_error();
  const std::string yesterday = file_faults::slurp(disk.path() / "ledger.pdf");
  ASSERT_GT(yesterday.size(), 4096u);

  disk.fill();
  disk.free(yesterday.size() / 2);  // room for half a document
  expect_print_failed(*ui, *report);
  EXPECT_EQ(report->print(), -1);
  EXPECT_EQ(report->last_error(), "Cannot write the print file \"" + (disk.path() / "ledger.pdf").string() +
                                      "\": No space left on device");
  EXPECT_EQ(file_faults::slurp(disk.path() / "ledger.pdf"), yesterday);
  EXPECT_EQ(file_faults::names_in(disk.path()), (std::vector<std::string>{".filler", "ledger.pdf"}));

  disk.empty();
  report->modify("datawindow.print.page.range='1'");
  ASSERT_EQ(report->print(), 1) << report->last_error();
  EXPECT_EQ(testcups::read_printed(disk.path() / "ledger.pdf").pages, 1);
  EXPECT_EQ(file_faults::names_in(disk.path()), (std::vector<std::string>{"ledger.pdf"}));
}

// A print file named in a folder open to all with the sticky bit (as /tmp), where a link by that name leads
// to a file of the user's: another user's link is refused, the user's own followed.
TEST_F(PrintFile, AnotherUsersLinkInAFolderOpenToAllIsNotFollowed) {
  REQUIRE_ANOTHER_USER();
  const fs::path link = dir / "shared" / "ledger.pdf";
  auto report = ledger_page(20);
  report->modify("datawindow.print.filename=" + quote(link.string()));
  for (const child_process::LinkCase& c : child_process::kLinkCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(child_process::plant_link(c, link, dir / "ledger.pdf", "yesterday"), "");
    if (c.others) expect_print_failed(*ui, "Cannot write the print file \"" + link.string() + "\": Permission denied");
    EXPECT_EQ(report->print(), c.others ? -1 : 1) << report->last_error();
    if (c.others) {
      EXPECT_EQ(report->last_error(), "Cannot write the print file \"" + link.string() + "\": Permission denied");
      EXPECT_EQ(file_faults::slurp(dir / "ledger.pdf"), "yesterday");
    } else {
      EXPECT_EQ(testcups::read_printed(dir / "ledger.pdf").pages, 1);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_faults::names_in(link.parent_path()), std::vector<std::string>{"ledger.pdf"});
  }
}

}  // namespace
}  // namespace pb::printtest
