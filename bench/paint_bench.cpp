// Drawing a page costs what the rows on that page cost, whatever the report's length: one page of the
// ledger and of its print page, drawn at 100 % on an image, in reports of 1,000 and 100,000 rows. A screen
// keeps the report's fonts and shaped texts (paint::TextCache) from one drawing to the next: a page turned to
// shapes only the texts the pages before did not show, and a page drawn again (exposed, scrolled) none. And
// the screen adds little to opening the preview window on 100,000 rows: opened with the screen (the windows
// shown and drawn) against opened with the scripted person alone. And a long line with missing glyphs
// shapes in a few times what one without them takes.
// The ratios and their goals are printed after the table.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/paint_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "examples/preview/ledger.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/paint/fonts.h"
#include "runtime/paint/page_painter.h"
#include "runtime/paint/shaped_lines.h"
#include "runtime/paint/text_cache.h"
#include "host/globals.h"
#include "preview/w_print_preview.h"
#include "runtime/screen/qt_ui.h"
#include "runtime/screen/screen.h"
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

// The print page drawn as the preview's view draws it, with the texts it kept: each iteration the next page
// (turning through the report from its middle), or the same page again.
void draw_kept(benchmark::State& state, bool turn) {
  Reports r(state.range(0));
  const long middle = r.page.page_count() / 2 + 1;
  QImage image(820, 1150, QImage::Format_RGB32);
  pb::paint::TextCache texts;
  auto draw_page = [&](long n) {
    QPainter p(&image);
    pb::paint::paint_page(p, r.page, n, {QPointF(10, 10), 1, {}}, &texts);
  };
  draw_page(middle - 1);
  long n = middle;
  for (auto _ : state) {
    draw_page(n);
    if (turn && ++n > r.page.page_count()) n = 1;
  }
}

void BM_TurnPage_PrintPage(benchmark::State& state) { draw_kept(state, true); }
void BM_DrawPageAgain_PrintPage(benchmark::State& state) { draw_kept(state, false); }

// A long memo line shaped for paper, with a character here and there that no face has (CJK extension G)
// or without: finding which scripts came out asks for the line's glyphs once a stretch of one script, not
// once a character, so a line with missing glyphs costs a few times what one without does, not its square.
void BM_ShapeLongLine(benchmark::State& state) {
  pb::dw::FontLayout song;
  song.face = "宋体";
  song.height = -12;
  const QFont font = pb::paint::report_font(song, pb::paint::kPaperFontScale);
  const QString piece = QString::fromUtf8(state.range(1) ? "华北机电销售台账 2024 \U00030000" : "华北机电销售台账 2024 X");
  QString line;
  while (line.size() < state.range(0)) line += piece;
  for (auto _ : state) benchmark::DoNotOptimize(pb::paint::shape_line(font, line));
}

// Opening the preview window on the ledger, then closing it; with the screen, until its windows are shown
// and drawn.
void open_preview(benchmark::State& state, bool with_screen) {
  Reports r(state.range(0));
  std::unique_ptr<pb::screen::Screen> screen;
  if (with_screen) {
    screen = std::make_unique<pb::screen::Screen>();
    screen->install();
    screen->ui().keep_open("w_print_preview");
  } else {
    auto ui = std::make_shared<pb::ScriptedUi>();
    pb::app().set_ui(ui);
    ui->keep_open("w_print_preview");
  }
  host::gs_apppath = PRINTING_SOURCE_DIR;
  auto settle = [&] {
    if (with_screen)
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  for (auto _ : state) {
    pb::Ref<printer::w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(r.ledger)); });
    settle();
    state.PauseTiming();
    if (!w.valid()) state.SkipWithError("the preview did not open");
    else pb::app().step([&] { pb::close(*w); });
    settle();
    state.ResumeTiming();
  }
}

void BM_OpenPreview_Scripted(benchmark::State& state) { open_preview(state, false); }
void BM_OpenPreview_Screen(benchmark::State& state) { open_preview(state, true); }

BENCHMARK(BM_OpenPreview_Scripted)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPreview_Screen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage_Report)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage_PrintPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnPage_PrintPage)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageAgain_PrintPage)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeLongLine)
    ->ArgNames({"chars", "missing"})
    ->ArgsProduct({{2000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  return bench::run(argc, argv, {
      {"draw a report page, 100,000 / 1,000 rows", {"BM_DrawPage_Report/100000", ""},
       {"BM_DrawPage_Report/1000", ""}, "goal <= 1.2"},
      {"draw a print page, 100,000 / 1,000 rows", {"BM_DrawPage_PrintPage/100000", ""},
       {"BM_DrawPage_PrintPage/1000", ""}, "goal <= 1.2"},
      {"a print page turned to on screen, its texts kept / drawn afresh", {"BM_TurnPage_PrintPage/100000", ""},
       {"BM_DrawPage_PrintPage/100000", ""}, "goal < 1"},
      {"a print page drawn again on screen / drawn afresh", {"BM_DrawPageAgain_PrintPage/100000", ""},
       {"BM_DrawPage_PrintPage/100000", ""}, "goal < 1"},
      {"open the preview on 100,000 rows, with / without the screen", {"BM_OpenPreview_Screen/100000", ""},
       {"BM_OpenPreview_Scripted/100000", ""}, "goal <= 1.5"},
  });
}
