// print() on a machine short of faces: where no installed face draws a script of the report's text (an
// install without the Chinese fonts, or without any font), the print would show missing glyphs only and
// answers -1 saying so; a rare character no face has among text that is drawn prints as it is. Each case in
// a fresh process, whose fontconfig sees only the faces of the case (FONTCONFIG_FILE).
#include <cstdio>
#include <fstream>

#include "runtime/dw/quote.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_support.h"

namespace pb::printtest {
namespace {

namespace fs = std::filesystem;

// The folder of the font file fontconfig draws `face` with.
std::string folder_of(const std::string& face) {
  std::string file;
  if (FILE* p = ::popen(("fc-match -f '%{file}' '" + face + "'").c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) file += buf;
    ::pclose(p);
  }
  return fs::path(file).parent_path().string();
}

// A fontconfig configuration that knows the faces in `folders` and nothing else, in a folder "fonts" of
// `dir` with its cache.
fs::path fonts_conf(const fs::path& dir, const std::vector<std::string>& folders) {
  fs::create_directories(dir / "fonts");
  const fs::path conf = dir / "fonts" / "fonts.conf";
  std::ofstream out(conf);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  for (const std::string& f : folders) out << "  <dir>" << f << "</dir>\n";
  out << "  <cachedir>" << (dir / "fonts" / "cache").string() << "</cachedir>\n</fontconfig>\n";
  return conf;
}

using PrintWithFaces = PrintTest;

TEST_F(PrintWithFaces, AScriptNoInstalledFaceDrawsFailsThePrintSayingSo) {
  const std::string latin = folder_of("Liberation Sans"), chinese = folder_of("WenQuanYi Micro Hei");
  ASSERT_FALSE(latin.empty());
  ASSERT_FALSE(chinese.empty());
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    const char* drawn_with;  // what the reason says of the faces; null: the print is whole
  };
  const Case cases[] = {
      {"the Latin faces alone, as an install without recommends", {latin}, "face Liberation"},
      {"no face at all", {}, "no face is installed"},
      {"the Chinese sans face alone", {chinese}, nullptr},
  };
  auto report = ledger_page(60);
  const long pages = report->page_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    child_process::run_fresh([&](child_process::Checks& check) {
      ::setenv("FONTCONFIG_FILE", fonts_conf(dir, c.folders).c_str(), 1);
      std::ofstream(dir / "ledger.pdf") << "yesterday";
      report->modify("datawindow.print.filename='ledger.pdf'");
      if (c.drawn_with) expect_print_failed(*ui, *report);
      const int rc = report->print();
      if (c.drawn_with) {
        check.expect_eq(rc, -1, "the answer");
        // The first text of the first page that no face drew: the print date.
        const std::string reason = report->last_error();
        const std::string begins = "No installed face can draw the report's text \"打印日期";
        check.expect(reason.rfind(begins, 0) == 0, "the reason names the text: " + reason);
        check.expect(reason.find(c.drawn_with) != std::string::npos, "the reason names the faces: " + reason);
        check.expect_eq(file_faults::slurp(dir / "ledger.pdf"), std::string("yesterday"), "the earlier file");
      } else {
        check.expect_eq(rc, 1, "the answer");
        const testcups::PrintedPdf pdf = testcups::read_printed(dir / "ledger.pdf");
        check.expect_eq(pdf.pages, static_cast<int>(pages), "the pages");
        check.expect(!pdf.texts.empty() && testcups::squeeze(pdf.texts[0]).find("销售台账") != std::string::npos,
                     "the title printed");
      }
      check.expect(file_faults::names_in(dir) == std::vector<std::string>{"fonts", "ledger.pdf"},
                   "nothing else in the folder");
      fs::remove_all(dir);  // the child's own; its TearDown does not run
    });
  }
}

// A character no installed face has, among text whose other characters are drawn, is no reason to refuse a
// print: a rare Chinese character beside others, one alone in a text, a company's own (private-use)
// character. Missing glyphs show where they stand, as on the screen.
TEST_F(PrintWithFaces, ARareCharacterNoFaceHasPrintsAsItIs) {
  const struct Case {
    const char* what;
    const char* title;
  } cases[] = {
      {"a character of CJK extension G beside others", "销售台账\U00030000"},
      {"that character alone in the title", "\U00030000"},
      {"a private-use character", "销售台账\uE000"},
  };
  auto report = ledger_page(20);
  report->modify("datawindow.print.filename='ledger.pdf'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(report->modify("title_main.text=" + quote(c.title)), "");
    EXPECT_EQ(report->print(), 1) << report->last_error();
    EXPECT_EQ(testcups::read_printed(dir / "ledger.pdf").pages, report->page_count());
  }
}

}  // namespace
}  // namespace pb::printtest
