// The report engine at the size of real reports:
// - page turns on reports of 1,000 and 100,000 rows in print preview: a turn must not cost more on the large
//   report than twice what it costs on the small one (no whole-report work per turn);
// - describe and modify on reports of 100 and 1,000 columns: a call costs the same on both;
// The ratios and their goals are printed after the table.
//
//   build/release/bench/dw_bench --benchmark_filter=PageTurn
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/wide_report.h"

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

// ---- describe and modify on wide reports: 1,000 calls an iteration, over every column in turn.

std::unique_ptr<pb::DataStore> wide_store(int columns) {
  const std::string name = "bench_wide_" + std::to_string(columns);
  pb::dw::define(name, bench::wide_definition(columns));
  auto ds = std::make_unique<pb::DataStore>();
  ds->set_dataobject(name);
  return ds;
}

constexpr int kCalls = 1000;

void BM_Describe(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto ds = wide_store(n);
  std::vector<std::string> texts;
  for (int i = 0; i < kCalls; ++i) texts.push_back("C" + std::to_string(i % n + 1) + ".X");
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(ds->describe(t));
}

void BM_Modify(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto ds = wide_store(n);
  std::vector<std::string> texts;
  for (int i = 0; i < kCalls; ++i) texts.push_back("C" + std::to_string(i % n + 1) + ".Width = " + std::to_string(20 + i % 9));
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(ds->modify(t));
}

BENCHMARK(BM_Describe)->Arg(100)->Arg(1000);
BENCHMARK(BM_Modify)->Arg(100)->Arg(1000);

BENCHMARK(BM_PageTurn_Report)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PageTurn_PrintPage)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ScrollNextPage)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Open)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pb::reset_application();
  return bench::run(argc, argv, {
      {"page turn on the report, 100,000 / 1,000 rows", {"BM_PageTurn_Report/100000", ""},
       {"BM_PageTurn_Report/1000", ""}, "goal <= 2"},
      {"page turn on the print page, 100,000 / 1,000 rows", {"BM_PageTurn_PrintPage/100000", ""},
       {"BM_PageTurn_PrintPage/1000", ""}, "goal <= 2"},
      {"describe, 1,000 / 100 columns", {"BM_Describe/1000", ""}, {"BM_Describe/100", ""}, "goal: about 1"},
      {"modify, 1,000 / 100 columns", {"BM_Modify/1000", ""}, {"BM_Modify/100", ""}, "goal: about 1"},
  });
}
