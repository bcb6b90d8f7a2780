// Printing the ledger's print page to a PDF print file:
// - a page costs no more in a report of 100,000 rows than in one of 1,000 (the whole report printed, time
//   per page);
// - memory stays flat in the number of pages: pages are drawn and written one at a time, so each page printed
//   past the 100th of the 100,000-row report adds to the peak resident size only a small part of what the
//   page takes in the file (a PDF writer keeps a few numbers per page for the file's index and page tree until
//   its end; a page kept whole would add at least its own size).
// The ratios and their goals are printed after the table.
//
//   build/release/bench/print_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "examples/preview/ledger_print_page.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/quote.h"
#include "runtime/print/pdf_page_printer.h"
#include "runtime/scripted_ui.h"

namespace {

std::string pdf_path() {
  return (std::filesystem::temp_directory_path() / ("print_bench_" + std::to_string(::getpid()) + ".pdf")).string();
}

// The print page around the ledger, as the preview builds it, printing to `path`.
std::unique_ptr<pb::DataStore> print_page(long rows, const std::string& path) {
  auto ui = std::make_shared<pb::ScriptedUi>();
  ui->set_progress_interval(pb::kProgressInterval);  // the sheets go by as on a screen
  pb::reset_application(ui);
  pb::dw::clear_search_directories();
  pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/examples/preview");
  pb::print::install();
  auto page = example::ledger_print_page(static_cast<int>(rows));
  page->modify("datawindow.print.filename=" + pb::quote(path));
  return page;
}

// The whole report printed; "s/page" is the time of one page.
void BM_PrintPdf(benchmark::State& state) {
  // What a process makes once, at its first print (the bold faces of the print page's titles), is made
  // before any page is timed.
  static const bool warm = [] {
    const std::string once = pdf_path() + ".once";
    const bool printed = print_page(1, once)->print() == 1;
    std::filesystem::remove(once);
    return printed;
  }();
  if (!warm) state.SkipWithError("the first print failed");
  const std::string path = pdf_path();
  auto page = print_page(state.range(0), path);
  const long pages = page->page_count();
  for (auto _ : state)
    if (page->print() != 1) state.SkipWithError(page->last_error().c_str());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["s/page"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MB/page"] = static_cast<double>(std::filesystem::file_size(path)) / pages / 1e6;
  std::filesystem::remove(path);
}

// The peak resident size, in MB, of a process that builds the 100,000-row report and prints its first
// `pages` pages (none: only builds it).
double peak_mb(long pages) {
  const std::string path = pdf_path();
  pid_t child = ::fork();
  if (child == 0) {
    auto page = print_page(100000, path);
    int rc = 1;
    if (pages > 0) {
      page->modify("datawindow.print.page.range='1-" + std::to_string(pages) + "'");
      rc = page->print();
    }
    ::_exit(rc == 1 ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  std::filesystem::remove(path);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<double>(usage.ru_maxrss) / 1024 : -1;
}

// "print MB": what printing 100 and 2,000 pages adds to the peak of a process that holds the report;
// "MB/extra page": what each page past the 100th adds.
void BM_PrintMemory(benchmark::State& state) {
  double at100 = 0, at2000 = 0;
  for (auto _ : state) {
    const double base = peak_mb(0);
    at100 = peak_mb(100) - base;
    at2000 = peak_mb(2000) - base;
  }
  if (at100 < -0.5 || at2000 < -0.5) state.SkipWithError("the printing process failed");
  state.counters["print MB 100"] = at100;
  state.counters["print MB 2000"] = at2000;
  state.counters["MB/extra page"] = (at2000 - at100) / 1900;
}

// The processes that measure memory are forked before this one starts Qt.
BENCHMARK(BM_PrintMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintPdf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv, {
      {"print a page to PDF, 100,000 / 1,000 rows", {"BM_PrintPdf/100000", "s/page"}, {"BM_PrintPdf/1000", "s/page"},
       "goal <= 1.2"},
      {"memory per page past the 100th / the page in the file", {"BM_PrintMemory", "MB/extra page"},
       {"BM_PrintPdf/100000", "MB/page"}, "goal <= 0.1"},
  });
}
