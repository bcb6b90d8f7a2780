// print() in a host whose environment names a display Qt cannot reach, or that has only a file descriptor
// or two free: the print goes on on Qt's offscreen platform, or answers -1 saying why, and never ends the
// host. Each case runs in a fresh process, where that print makes the Qt application.
#include <QGuiApplication>

#include "runtime/dw/quote.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_support.h"
#include "tests/print/qt_environments.h"

namespace pb::printtest {
namespace {

namespace fs = std::filesystem;

using PrintIn = PrintTest;

TEST_F(PrintIn, EachEnvironmentPrintsOffscreenOrSaysWhyWithoutEndingTheHost) {
  auto report = ledger_page(60);
  const long pages = report->page_count();
  for (const qt_environments::Environment& e : qt_environments::environments()) {
    SCOPED_TRACE(e.what);
    child_process::run_fresh([&](child_process::Checks& check) {
      qt_environments::set_variables(e);
      const fs::path file = dir / "ledger.pdf";
      report->modify("datawindow.print.filename=" + quote(file.string()));
      if (e.free_descriptors >= 0) {
        int rc = 0;
        {
          qt_environments::FreeDescriptors few(e.free_descriptors);
          rc = report->print();
        }
        check.expect_eq(rc, -1, "the answer with few descriptors free");
        check.expect_eq(report->last_error(),
                        std::string("Cannot start Qt to print: fewer than 16 file descriptors are free: "
                                    "Too many open files"),
                        "the reason");
        check.expect(file_faults::names_in(dir).empty(), "nothing is left in the folder");
      }
      // With descriptors free the print is whole, drawn offscreen.
      check.expect_eq(report->print(), 1, "the answer");
      check.expect_eq(QGuiApplication::platformName().toStdString(), std::string("offscreen"), "Qt's platform");
      const testcups::PrintedPdf pdf = testcups::read_printed(file);
      check.expect_eq(pdf.pages, static_cast<int>(pages), "the pages printed");
      check.expect(!pdf.texts.empty() && testcups::squeeze(pdf.texts.back()).find(footer(pages, pages)) !=
                                             std::string::npos,
                   "the last page shows its footer");
      fs::remove_all(dir);  // the child's own; its TearDown does not run
    });
  }
}

}  // namespace
}  // namespace pb::printtest
