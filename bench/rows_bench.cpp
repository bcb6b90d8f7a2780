// The memory a report's rows take: the sample sales ledger (six columns: bill number, date, customer, goods,
// quantity, amount) imported as importstring takes it, at 100,000 and 1,000,000 rows, each size in a process
// of its own:
// - "rows_B_row": the heap the rows hold once imported, per row, against "text_B_row", the TAB-separated
//   text they came from;
// - "peak_MB": the peak resident size of the process that makes the text and imports it, less that of one
//   that only makes the text: what holding the rows adds to the peak, the import's own lists included.
// Before rows were packed (a run-time value per item, each text over 15 bytes allocated apart) the rows held
// 342 bytes a row against 56 of text, 6.12 times, and added 350 bytes a row to the peak, 6.26 times.
// The ratios and their goals are printed after the table.
//
//   build/release/bench/rows_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "examples/preview/ledger.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"

namespace {

// Bytes the program holds on the heap now, large blocks (mapped apart) included.
double heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

struct Figures {
  double text_bytes = -1;  // the ledger's text
  double rows_heap = -1;   // the heap the imported rows hold
  double peak_kb = -1;     // the process's peak resident size
};

// In a process of its own: the ledger's text made, then, with `import`, its rows imported into a report and
// the text freed.
Figures measure(long rows, bool import) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Figures f;
    pb::reset_application(std::make_shared<pb::ScriptedUi>());
    pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/examples/preview");
    auto report = std::make_unique<pb::DataStore>();
    const bool loaded = report->set_dataobject("d_sales_ledger") == 1;
    const double before = heap_in_use();
    {
      const std::string text = example::ledger(static_cast<int>(rows));
      f.text_bytes = static_cast<double>(text.size());
      if (import && (!loaded || report->importstring(text) != rows)) _exit(1);
    }
    f.rows_heap = heap_in_use() - before;
    const bool sent = write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Figures f;
  const bool got = child > 0 && read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  if (child > 0) wait4(child, &status, 0, &usage);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  f.peak_kb = static_cast<double>(usage.ru_maxrss);
  return f;
}

void BM_LedgerRows_Memory(benchmark::State& state) {
  const long rows = state.range(0);
  Figures text_only, imported;
  for (auto _ : state) {
    text_only = measure(rows, false);
    imported = measure(rows, true);
  }
  if (text_only.peak_kb < 0 || imported.peak_kb < 0) {
    state.SkipWithError("the measuring process failed");
    return;
  }
  const double n = static_cast<double>(rows);
  state.counters["rows_B_row"] = imported.rows_heap / n;
  state.counters["text_B_row"] = imported.text_bytes / n;
  state.counters["peak_MB"] = (imported.peak_kb - text_only.peak_kb) / 1024;
  state.counters["peak_B_row"] = (imported.peak_kb - text_only.peak_kb) * 1024 / n;
}

// The processes that measure are forked before anything else runs in this one.
BENCHMARK(BM_LedgerRows_Memory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv, {
      {"rows' heap / their text, 1,000,000 ledger rows", {"BM_LedgerRows_Memory/1000000", "rows_B_row"},
       {"BM_LedgerRows_Memory/1000000", "text_B_row"}, "goal <= 3.06, half of 6.12 before"},
      {"peak added by the rows / their text, 1,000,000 ledger rows", {"BM_LedgerRows_Memory/1000000", "peak_B_row"},
       {"BM_LedgerRows_Memory/1000000", "text_B_row"}, "goal <= 3.13, half of 6.26 before"},
      {"rows' heap per row, 1,000,000 / 100,000 ledger rows", {"BM_LedgerRows_Memory/1000000", "rows_B_row"},
       {"BM_LedgerRows_Memory/100000", "rows_B_row"}, "goal <= 1.1"},
  });
}
