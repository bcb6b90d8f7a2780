// Page turns on reports of 1,000 and 100,000 rows in print preview: a turn must not cost more on the large
// report than twice what it costs on the small one (no whole-report work per turn).
//
//   build/bench/dw_bench --benchmark_filter=PageTurn
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"

namespace {

constexpr const char* kReport = R"j({
  "units": 0, "processing": 1,
  "bands": { "header": { "height": 76 }, "detail": { "height": 80 }, "footer": { "height": 64 },
             "summary": { "height": 80 } },
  "columns": [ { "name": "id", "type": "long" }, { "name": "name", "type": "char(40)" },
               { "name": "amount", "type": "number" } ],
  "objects": [
    { "name": "id", "type": "column", "band": "detail", "x": 9, "y": 4, "width": 200, "height": 72 },
    { "name": "name", "type": "column", "band": "detail", "x": 220, "y": 4, "width": 600, "height": 72 },
    { "name": "amount", "type": "column", "band": "detail", "x": 840, "y": 4, "width": 300, "height": 72 },
    { "name": "page_no", "type": "compute", "band": "footer", "x": 9, "y": 4, "width": 800, "height": 56,
      "expression": "'Page ' + page() + ' of ' + pageCount()" } ]
})j";

std::string rows(long n) {
  std::string s;
  s.reserve(static_cast<std::size_t>(n) * 24);
  for (long i = 1; i <= n; ++i) {
    s += std::to_string(i);
    s += "\tName ";
    s += std::to_string(i);
    s += '\t';
    s += std::to_string(i % 1000);
    s += ".25\n";
  }
  return s;
}

// A report in preview with n rows, and the print page around a copy of them.
struct Fixture {
  explicit Fixture(long n) {
    pb::dw::define("bench_report", kReport);
    report = std::make_unique<pb::DataWindow>("dw_print");
    report->set_dataobject("bench_report");
    report->importstring(rows(n));
    report->modify("datawindow.print.preview=yes");
    page = std::make_unique<pb::DataWindow>("dw_temp");
    page->set_dataobject("dw_general_print");
    page->modify("rpt.dataobject='bench_report'");
    pb::Ref<pb::DataWindowChild> child;
    page->getchild("rpt", child);
    report->rowscopy(1, report->rowcount(), pb::DwBuffer::Primary, *child, 1, pb::DwBuffer::Primary);
  }
  std::unique_ptr<pb::DataWindow> report, page;
};

void turn(benchmark::State& state, pb::DataWindow& dw, long last_row) {
  for (auto _ : state) {
    dw.scrolltorow(last_row);  // to the last page
    benchmark::DoNotOptimize(dw.describe("Datawindow.FirstRowOnPage"));
    dw.scrolltorow(1);  // and back
    benchmark::DoNotOptimize(dw.describe("evaluate('pagecount()',1)"));
    benchmark::DoNotOptimize(dw.describe("Evaluate('page()'," + std::to_string(last_row) + ")"));
  }
}

void BM_PageTurn_Report(benchmark::State& state) {
  Fixture f(state.range(0));
  turn(state, *f.report, f.report->rowcount());
  state.counters["pages"] = static_cast<double>(f.report->page_count());
}

void BM_PageTurn_PrintPage(benchmark::State& state) {
  Fixture f(state.range(0));
  turn(state, *f.page, f.report->rowcount());
  state.counters["pages"] = static_cast<double>(f.page->page_count());
}

void BM_ScrollNextPage(benchmark::State& state) {
  Fixture f(state.range(0));
  for (auto _ : state) {
    if (f.report->scrollnextpage() == f.report->first_row_on_page() && f.report->current_page() == f.report->page_count())
      f.report->scrolltorow(1);
  }
}

// Opening: loading the rows and paging them once, for comparison (this one grows with the rows).
void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    Fixture f(state.range(0));
    benchmark::DoNotOptimize(f.report->page_count());
  }
}

BENCHMARK(BM_PageTurn_Report)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PageTurn_PrintPage)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ScrollNextPage)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Open)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pb::reset_application();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
