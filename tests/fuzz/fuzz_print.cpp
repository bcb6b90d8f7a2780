// print() of a report changed by an outside modify text (page ranges, copies, paper, margins, the print
// file's name): it answers 1 or -1 and never leaves a half-written print file behind.
#include <unistd.h>

#include <filesystem>

#include "runtime/print/pdf_page_printer.h"
#include "tests/fuzz/engine.h"
#include "tests/fuzz/font_caches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/fuzz-print-XXXXXX";
    return fs::path(mkdtemp(tmpl));
  }();
  static const bool installed = [] {
    pb::print::install();
    return true;
  }();
  (void)installed;
  fuzz::start_engine();
  pb::app().printers().clear();  // no print server is ever asked
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  ds.importstring("1\tA\tD1\t10\n2\tB\tD1\t20\n3\tC\tD2\t30\n");
  (void)ds.modify(fuzz::text_of(data, size));
  // Into the fuzzer's folder whatever file name the text gave.
  (void)ds.modify("datawindow.print.filename='" + (dir / "out.pdf").string() + "'");
  // A print that fails tells the person, who reads it and goes on.
  auto& person = static_cast<pb::ScriptedUi&>(pb::app().ui());
  person.on_unexpected = [](const std::string&) {};
  person.messages.clear();
  const int answer = ds.print();
  fuzz::check(answer == 1 || answer == -1, "print answers 1 or -1");
  fuzz::check(person.messages.size() == (answer == 1 ? 0u : 1u), "a failed print, and only one, is told");
  for (const auto& entry : fs::directory_iterator(dir))
    fuzz::check(entry.path().filename() == "out.pdf", "no temporary file is left beside the print file");
  std::error_code ignored;
  fs::remove(dir / "out.pdf", ignored);
  return 0;
}
