// The Excel and Word exports of a ledger at 10,000 and 1,000,000 rows, with every option the column menu
// sets. Goals, printed as ratios at the end of the run:
//   - time per row at 1,000,000 rows within 1.2 times that at 10,000 (the export is linear);
//   - peak heap above the open report under 64 MB at 1,000,000 rows (the file is streamed, not held).
// Heap is counted by this program's own operator new: "peak_MB" is the highest heap in use during one
// export less what was in use when it began.
//
//   build/release/bench/export_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "bench/ratio_reporter.h"
#include "host/dw_export.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"

// ---- Heap counting

namespace {
// Bytes in use on the heap, as malloc_usable_size gives them, not as callers asked for them: a
// plain delete is not told the size, and both sides must count a block alike.
std::atomic<long long> g_live{0};
// High-water mark of g_live. counted() only raises it; run_export sets it back to the current
// level before each export.
std::atomic<long long> g_peak{0};

// Takes a fresh malloc result, adds it to the count and hands it on; a null becomes the bad_alloc
// that operator new owes its caller.
void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  // fetch_add returns the count before the addition, so the size is added once more to get the
  // level this block brings it to.
  const long long now = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak with the value found there, so the loop ends once this level is
  // stored or another thread has stored one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}
void uncounted(void* p) {
  if (!p) return;
  // The size must be read before free, after which the block may no longer be asked about.
  g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

// malloc(0) may return null, which counted() would take for exhausted memory, so an empty request
// asks for one byte.
void* operator new(std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
// The size passed in is ignored: the usable size added by counted() can be larger, and subtracting
// the smaller one would make g_live creep upward.
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

// The order of "columns" is the order of the TAB-separated fields ledger_rows writes; change both
// together. The computed total gives each detail row an expression to evaluate as well.
constexpr const char* kLedger = R"j({
  "units": 0, "processing": 1,
  "bands": { "header": { "height": 84 }, "detail": { "height": 76 }, "footer": { "height": 0 },
             "summary": { "height": 80 } },
  "columns": [ { "name": "bill_no", "type": "char(12)" }, { "name": "bill_date", "type": "char(10)" },
               { "name": "customer", "type": "char(40)" }, { "name": "goods", "type": "char(40)" },
               { "name": "qty", "type": "long" }, { "name": "amount", "type": "number" } ],
  "objects": [
    { "name": "bill_no_t", "type": "text", "band": "header", "x": 9, "y": 8, "width": 380, "height": 64, "text": "单号" },
    { "name": "customer_t", "type": "text", "band": "header", "x": 770, "y": 8, "width": 700, "height": 64, "text": "客户" },
    { "name": "amount_t", "type": "text", "band": "header", "x": 2280, "y": 8, "width": 360, "height": 64, "text": "金额" },
    { "name": "bill_no", "type": "column", "band": "detail", "x": 9, "y": 4, "width": 380, "height": 68 },
    { "name": "bill_date", "type": "column", "band": "detail", "x": 400, "y": 4, "width": 360, "height": 68 },
    { "name": "customer", "type": "column", "band": "detail", "x": 770, "y": 4, "width": 700, "height": 68 },
    { "name": "goods", "type": "column", "band": "detail", "x": 1480, "y": 4, "width": 560, "height": 68 },
    { "name": "qty", "type": "column", "band": "detail", "x": 2050, "y": 4, "width": 220, "height": 68 },
    { "name": "amount", "type": "column", "band": "detail", "x": 2280, "y": 4, "width": 360, "height": 68 },
    { "name": "total", "type": "compute", "band": "detail", "x": 2650, "y": 4, "width": 360, "height": 68,
      "expression": "amount + qty" },
    { "name": "count_t", "type": "compute", "band": "summary", "x": 9, "y": 8, "width": 1000, "height": 64,
      "expression": "'共 ' + rowcount() + ' 笔'" } ]
})j";

// Rows depend on the row number alone, so every run exports the same data. Row 1 is XS20240001,
// 2024-02-02, the second customer and second goods, quantity 7 + 1 = 8, and (37 + 100) tenths =
// 13.7. Days stop at 28, which every month has.
std::string ledger_rows(long n) {
  static const char* const kCustomers[] = {"华北机电有限公司", "东方纺织厂", "南城百货商店", "西山煤矿", "长江航运公司"};
  static const char* const kGoods[] = {"轴承", "棉布", "电缆", "水泥", "钢管", "油漆"};
  std::string s;
  char line[160];
  for (long i = 1; i <= n; ++i) {
    int len = std::snprintf(line, sizeof line, "XS%ld\t2024-%02ld-%02ld\t%s\t%s\t%ld\t%ld.%ld\n", 20240000 + i,
                            i % 12 + 1, i % 28 + 1, kCustomers[i % 5], kGoods[i % 6], (i * 7) % 50 + 1,
                            ((i * 37) % 9000 + 100) / 10, ((i * 37) % 9000 + 100) % 10);
    // snprintf returns the length the full line needs, so a line must fit the buffer for this
    // length to be right; longer names in the tables above call for checking its size.
    s.append(line, static_cast<std::size_t>(len));
  }
  return s;
}

// One open report per size, kept for the whole run (building a million rows is slow).
pb::DataStore& report(long rows) {
  // The map owns the stores through pointers, so a reference handed out stays good when another
  // size is added. Excel and Word runs of one size share a store.
  static std::map<long, std::unique_ptr<pb::DataStore>> reports;
  auto& ds = reports[rows];
  if (!ds) {
    ds = std::make_unique<pb::DataStore>();
    ds->set_dataobject("bench_ledger");
    ds->importstring(ledger_rows(rows));
  }
  return *ds;
}

// The process id keeps two benchmarks running at once from writing to the same file.
std::string out_path(const char* ext) {
  return (std::filesystem::temp_directory_path() / ("export_bench_" + std::to_string(::getpid()) + ext)).string();
}

// Parm is the option object of one export; do_export receives the store, the path and the
// unique_ptr holding the options, and returns 1 on success. The report is fetched before the loop,
// so building it enters neither the time nor the peak.
template <class Parm, class Export>
void run_export(benchmark::State& state, const char* ext, Export&& do_export) {
  const long rows = state.range(0);
  pb::DataStore& ds = report(rows);
  const std::string path = out_path(ext);
  long long peak = 0;
  for (auto _ : state) {
    auto parm = std::make_unique<Parm>();
    parm->ib_detail = parm->ib_footer = parm->ib_group_header = parm->ib_group_trailer = parm->ib_header =
        parm->ib_show_progress = parm->ib_summary = true;
    // Taken after the options are allocated, so they and the open report belong to the baseline.
    const long long before = g_live.load();
    g_peak.store(before);
    if (do_export(ds, path, parm) != 1) state.SkipWithError("export failed");
    peak = std::max(peak, g_peak.load() - before);
    // Deleting the file is kept out of the measured time.
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  // The rate is rows * 1e-9 * iterations / seconds, and kInvert turns it over into nanoseconds per
  // row: 10,000 rows in 0.05 s give 1e-5 / 0.05 = 0.0002, inverted 5,000 ns.
  state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(rows) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ExportExcel(benchmark::State& state) {
  run_export<host::n_excel_parm>(state, ".xls", [](pb::DataStore& ds, const std::string& p, auto& parm) {
    return host::gf_dw_to_excel_parm(ds, p, parm);
  });
}

void BM_ExportWord(benchmark::State& state) {
  run_export<host::n_word_parm>(state, ".doc", [](pb::DataStore& ds, const std::string& p, auto& parm) {
    // The Word export takes a plain pointer, where the Excel one is passed the unique_ptr itself.
    return host::gf_dw_to_word_parm(ds, p, parm.get());
  });
}

BENCHMARK(BM_ExportExcel)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// One pass is enough at this size; the small report is repeated for at least a second to steady
// its figure.
BENCHMARK(BM_ExportExcel)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportWord)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExportWord)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  auto ui = std::make_shared<pb::ScriptedUi>();
  ui->set_progress_interval(pb::kProgressInterval);  // the rows go by as on a screen
  pb::reset_application(ui);
  // Must come before bench::run, since report() refers to the definition by name.
  pb::dw::define("bench_ledger", kLedger);
  return bench::run(argc, argv, [](const bench::RatioReporter& reporter) {
    std::printf("\n");
    for (const char* name : {"BM_ExportExcel", "BM_ExportWord"}) {
      // Registered names go on after the size, with the minimum time or the iteration count. The
      // closing slash matters: without it the small name would also be the beginning of the large
      // one, /10000 of /1000000.
      const std::string small = std::string(name) + "/10000/";
      const std::string large = std::string(name) + "/1000000/";
      std::string label = std::string(name) + " time per row, 1,000,000 / 10,000";
      bench::RatioReporter::print_ratio(label.c_str(), reporter.counter(large, "ns_per_row"),
                                        reporter.counter(small, "ns_per_row"), "goal <= 1.2");
      // With no such figure, as when a filter leaves the large run out, the heap line is not
      // printed.
      if (const double* mb = reporter.counter(large, "peak_MB"))
        std::printf("%-58s %10.1f MB  (goal < 64)\n", (std::string(name) + " peak above the report, 1,000,000").c_str(),
                    *mb);
    }
  });
}
