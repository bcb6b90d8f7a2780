// print() in a host whose environment names a display Qt cannot reach, or that has only a file descriptor
// or two free: the print goes on on Qt's offscreen platform, or answers -1 saying why, and never ends the
// host. Each case runs in a fresh process, where that print makes the Qt application.
#include <QGuiApplication>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/dw/quote.h"
#include "runtime/print/gui_application.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_support.h"
#include "tests/print/qt_environments.h"

namespace pb::printtest {
namespace {

namespace fs = std::filesystem;

class PrintIn : public PrintTest {
 protected:
  // In the child: the report printed whole to its print file, drawn offscreen.
  void expect_printed_offscreen(child_process::Checks& check, DataStore& report, const fs::path& file) {
    check.expect_eq(report.print(), 1, "the answer");
    check.expect_eq(QGuiApplication::platformName().toStdString(), std::string("offscreen"), "Qt's platform");
    const testcups::PrintedPdf pdf = testcups::read_printed(file);
    const long pages = report.page_count();
    check.expect_eq(pdf.pages, static_cast<int>(pages), "the pages printed");
    check.expect(!pdf.texts.empty() &&
                     testcups::squeeze(pdf.texts.back()).find(footer(pages, pages)) != std::string::npos,
                 "the last page shows its footer");
  }
};

TEST_F(PrintIn, EachDisplayThatCannotBeReachedPrintsOffscreen) {
  auto report = ledger_page(60);
  for (const qt_environments::Environment& e : qt_environments::unreachable_displays()) {
    SCOPED_TRACE(e.what);
    child_process::run_fresh([&](child_process::Checks& check) {
      qt_environments::set_variables(e);
      report->modify("datawindow.print.filename=" + quote((dir / "ledger.pdf").string()));
      expect_printed_offscreen(check, *report, dir / "ledger.pdf");
      fs::remove_all(dir);  // the child's own; its TearDown does not run
    });
  }
}

// Neither Qt nor the print file can start with a descriptor or two free: the print answers -1 saying so and
// leaves nothing, and once descriptors are free again the next print makes the application and prints.
TEST_F(PrintIn, ADescriptorOrTwoFreeFailsThePrintSayingWhyUntilMoreAreFree) {
  SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS();
  auto report = ledger_page(60);
  for (const int free : qt_environments::kFewDescriptors) {
    SCOPED_TRACE(std::to_string(free) + " free");
    child_process::run_fresh([&](child_process::Checks& check) {
      qt_environments::set_variables({"no display", {}});
      report->modify("datawindow.print.filename=" + quote((dir / "ledger.pdf").string()));
      int rc = 0;
      expect_print_failed(*ui, *report);
      {
        child_process::FreeDescriptors few(free);
        rc = report->print();
      }
      check.expect_eq(rc, -1, "the answer with few descriptors free");
      // Whichever needs a descriptor first says so: the print file, or Qt's application.
      const std::string reason = report->last_error();
      check.expect(reason.ends_with(": Too many open files") &&
                       (reason.starts_with("Cannot start Qt to print: fewer than 16 file descriptors are free") ||
                        reason.starts_with("Cannot write the print file")),
                   "the reason: " + reason);
      check.expect(file_faults::names_in(dir).empty(), "nothing is left in the folder");
      expect_printed_offscreen(check, *report, dir / "ledger.pdf");
      fs::remove_all(dir);  // the child's own; its TearDown does not run
    });
  }
}

// The platforms Qt's application tries: what the host set, else the displays the environment names, and
// offscreen last, once.
TEST(QtPlatforms, TheHostsChoiceOrTheDisplaysNamedComeFirstAndOffscreenLast) {
  const struct Case {
    qt_environments::Environment environment;
    const char* platforms;
  } cases[] = {
      {{"no display", {}}, "offscreen"},
      {{"DISPLAY", {{"DISPLAY", ":0"}}}, "xcb;offscreen"},
      {{"both displays, an X session", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}}, "xcb;wayland;offscreen"},
      {{"both displays, a Wayland session",
        {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}},
       "wayland;xcb;offscreen"},
      {{"the host's own platform", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}}, "xcb;offscreen"},
      {{"the host's own list, offscreen in it", {{"QT_QPA_PLATFORM", "vnc:size=800x600;OffScreen;xcb"}}},
       "vnc:size=800x600;OffScreen;xcb"},
  };
  std::vector<std::pair<std::string, std::optional<std::string>>> was;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(name);
    was.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.what);
    qt_environments::set_variables(c.environment);
    EXPECT_EQ(print::qt_platforms(), c.platforms);
  }
  for (const auto& [name, value] : was)
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

}  // namespace
}  // namespace pb::printtest
