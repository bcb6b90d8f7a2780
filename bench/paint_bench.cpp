// Drawing a page costs what the rows on that page cost, whatever the report's length: one page of the
// ledger and of its print page, drawn at 100 % on an image, in reports of 1,000 and 100,000 rows.
// The ratios and their goals are printed after the table.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/paint_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "examples/preview/ledger.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/paint/page_painter.h"
#include "runtime/scripted_ui.h"

namespace {

struct Reports {
  explicit Reports(long rows) {
    pb::reset_application(std::make_shared<pb::ScriptedUi>());
    pb::dw::clear_search_directories();
    pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/examples/preview");
    const std::string text = example::ledger(static_cast<int>(rows));
    ledger.set_dataobject("d_sales_ledger");
    ledger.importstring(text);
    page.set_dataobject("dw_general_print");
    page.modify("rpt.dataobject='d_sales_ledger' title_main.text='销售台账'");
    pb::Ref<pb::DataWindowChild> rpt;
    page.getchild("rpt", rpt);
    rpt->importstring(text);
  }
  pb::DataStore ledger, page;
};

// One page from the middle of the report, drawn whole on an A4-sized image.
void draw(benchmark::State& state, bool print_page) {
  Reports r(state.range(0));
  const pb::DataWindowBase& report = print_page ? static_cast<pb::DataWindowBase&>(r.page) : r.ledger;
  const long n = report.page_count() / 2 + 1;
  QImage image(820, 1150, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    pb::paint::paint_page(p, report, n, {QPointF(10, 10), 1, {}});
  }
  state.counters["pages"] = static_cast<double>(report.page_count());
}

void BM_DrawPage_Report(benchmark::State& state) { draw(state, false); }
void BM_DrawPage_PrintPage(benchmark::State& state) { draw(state, true); }

BENCHMARK(BM_DrawPage_Report)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage_PrintPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios({
      {"draw a report page, 100,000 / 1,000 rows", {"BM_DrawPage_Report/100000", ""},
       {"BM_DrawPage_Report/1000", ""}, "goal <= 1.2"},
      {"draw a print page, 100,000 / 1,000 rows", {"BM_DrawPage_PrintPage/100000", ""},
       {"BM_DrawPage_PrintPage/1000", ""}, "goal <= 1.2"},
  });
  benchmark::Shutdown();
  return 0;
}
