// The preview window at the size of real reports:
// - opening it on 100,000 rows from a DataWindow control and from a DataStore, against a plain
//   getitemnumber scan of the same rows taken in turn with it, and the heap the open window adds against the
//   host's own rows;
// - the first opening from a DataStore in a freshly started process (a person opens a report's preview
//   once), on 10,000 and 100,000 rows, against a scan in the same process;
// - a step of the zoom's spin bar and a page turn on a grouped report of 10,000 and 1,000,000 rows, on the
//   report and on the print page;
// - opening it, ue_preview and the template save and apply on reports of 100 and 1,000 columns.
// Every figure a ratio is made of is the time the program spent on the processor, so that the other work
// of a shared machine does not land in one figure and not the other. The ratios and their goals are
// printed after the table; --benchmark_repetitions=5 gives each figure's spread as well.
//
//   build/release/bench/preview_bench
//   build/release/bench/preview_bench --benchmark_filter=Wide
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench/ratio_reporter.h"
#include "bench/wide_report.h"
#include "host/globals.h"
#include "host/w_main.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"
#include "runtime/sql/transaction.h"

namespace {

using printer::w_print_preview;

constexpr long kRows = 100000;
// The fewest rows at which the first opening is held to twice a scan.
constexpr long kFirstOpenRows = 10000;

// Bytes the program holds on the heap now.
double heap_in_use() { return static_cast<double>(mallinfo2().uordblks); }

// A ledger of ten columns (about 1 KB a row in the engine), with a header text over each.
std::string ledger_definition() {
  static const char* const kColumns[][2] = {
      {"id", "long"},        {"name", "char(40)"},  {"dept", "char(20)"}, {"amount", "number"},
      {"tax", "number"},     {"account", "char(20)"}, {"city", "char(20)"}, {"code", "char(10)"},
      {"qty", "long"},       {"note", "char(60)"}};
  std::string columns, objects;
  int x = 9;
  for (const auto& c : kColumns) {
    std::string n = c[0];
    if (!columns.empty()) columns += ",";
    columns += R"({"name":")" + n + R"(","type":")" + c[1] + R"("})";
    objects += R"({"name":")" + n + R"(_t","type":"text","band":"header","x":)" + std::to_string(x) +
               R"(,"y":8,"width":280,"height":60,"text":")" + n + R"("},)";
    objects += R"({"name":")" + n + R"(","type":"column","band":"detail","x":)" + std::to_string(x) +
               R"(,"y":4,"width":280,"height":72},)";
    x += 300;
  }
  objects += R"({"name":"total","type":"compute","band":"summary","x":9,"y":4,"width":800,"height":72,)"
             R"j("expression":"'Rows: ' + rowcount()"})j";
  return R"({"units":0,"processing":1,"bands":{"header":{"height":80},"detail":{"height":80},)"
         R"("footer":{"height":64},"summary":{"height":80}},"columns":[)" +
         columns + R"(],"objects":[)" + objects + "]}";
}

std::string ledger_rows(long n) {
  std::string s;
  for (long i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    s += k + "\tName " + k + "\tDept " + std::to_string(i % 7) + "\t" + std::to_string(i % 1000) + ".25\t" +
         std::to_string(i % 100) + ".5\tAC-" + k + "\tCity " + std::to_string(i % 13) + "\tC" +
         std::to_string(i % 97) + "\t" + std::to_string(i % 50) + "\tA note for row " + k + "\n";
  }
  return s;
}

std::string wide_rows(int columns, int rows) {
  std::string s;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) s += (c > 1 ? "\t" : "") + std::to_string(r * c);
    s += "\n";
  }
  return s;
}

// The run time as the host has it: a scripted person, a frame with a sheet, sqlca on a database of its own.
struct Session {
  Session() {
    ui = std::make_shared<pb::ScriptedUi>();
    pb::reset_application(ui);
    pb::app().set_image_root(PRINTING_SOURCE_DIR);
    pb::app().set_today(pb::Date{2024, 5, 7});
    pb::app().printers().set({{"HP LaserJet", "HPPCL", "LPT1:"}}, "HP LaserJet");
    dir = std::filesystem::temp_directory_path() / ("preview_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    host::gs_apppath = dir.string();
    host::gs_commname = "某某公司";
    host::connect_database((dir / "printing.db").string());
    ui->keep_open("w_print_preview");
    sheet = host::open_frame("w_ledger", "账簿")->getactivesheet();
  }
  ~Session() {
    pb::reset_application();
    host::sqlca.disconnect();
    std::filesystem::remove_all(dir);
  }

  pb::Ref<w_print_preview> open(const pb::Value& parm) {
    pb::Ref<w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<w_print_preview>(parm); });
    return w;
  }
  void close(pb::Ref<w_print_preview>& w) {
    if (w.valid()) pb::app().step([&] { pb::close(*w); });
  }

  std::shared_ptr<pb::ScriptedUi> ui;
  std::filesystem::path dir;
  pb::Window* sheet = nullptr;
};

pb::DataWindow& ledger_control(Session& s, long rows) {
  pb::dw::define("bench_ledger", ledger_definition());
  auto* dw = s.sheet->create_control<pb::DataWindow>("dw_list");
  dw->set_dataobject("bench_ledger");
  dw->title = "Ledger";
  dw->importstring(ledger_rows(rows));
  return *dw;
}

// The plain scan the opening is measured against: one getitemnumber per row.
double scan(const pb::DataWindowBase& dw) {
  double sum = 0;
  for (long r = 1, n = dw.rowcount(); r <= n; ++r) sum += *dw.getitemnumber(r, "amount");
  return sum;
}

// The scan alone, again and again (its rows stay warm in the caches).
void BM_Scan(benchmark::State& state) {
  Session s;
  pb::DataWindow& dw = ledger_control(s, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(scan(dw));
}

// The time this thread has spent on the processor, in milliseconds.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Opens the preview on the host's report again and again, each time beside a scan of the same rows, so that
// both meet the same load on the machine; and the heap the open window holds, per row, beside the host's rows.
void open_preview(benchmark::State& state, Session& s, pb::DataWindowBase& host, const pb::Value& parm,
                  double host_bytes) {
  double added = 0, scan_ms = 0, open_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    double t = cpu_ms();
    benchmark::DoNotOptimize(scan(host));
    scan_ms += cpu_ms() - t;
    const double before = heap_in_use();
    state.ResumeTiming();
    t = cpu_ms();
    auto w = s.open(parm);
    open_ms += cpu_ms() - t;
    state.PauseTiming();
    added = heap_in_use() - before;
    if (!w.valid() || w->dw_temp->page_count() < 2) state.SkipWithError("the preview did not open");
    s.close(w);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scan_s"] = scan_ms / n / 1000;
  state.counters["open_s"] = open_ms / n / 1000;
  state.counters["host_B_row"] = host_bytes / static_cast<double>(state.range(0));
  state.counters["added_B_row"] = added / static_cast<double>(state.range(0));
}

void BM_OpenPreview_DataWindow(benchmark::State& state) {
  Session s;
  const double before_rows = heap_in_use();
  pb::DataWindow& dw = ledger_control(s, state.range(0));
  open_preview(state, s, dw, pb::Value(dw), heap_in_use() - before_rows);
}

void BM_OpenPreview_DataStore(benchmark::State& state) {
  Session s;
  pb::dw::define("bench_ledger", ledger_definition());
  const double before_rows = heap_in_use();
  pb::DataStore ds;
  ds.set_dataobject("bench_ledger");
  ds.importstring(ledger_rows(state.range(0)));
  open_preview(state, s, ds, pb::Value(ds), heap_in_use() - before_rows);
}

// The first opening from a DataStore, in a process of its own started afresh (this program run again with
// kFirstOpenChild): the host's DataStore made, its rows scanned, then the preview opened on it; the process
// sends the two times back through a pipe. A forked copy of this process would start with this one's caches
// and with every page it writes to be copied first: neither is a fresh process.
constexpr const char* kFirstOpenChild = "--first-open-child";

// In the fresh process: the scan and the opening, in milliseconds of processor time, to `fd`.
int first_open_child(long rows, int fd) {
  double times[2] = {-1, -1};
  {
    Session s;
    pb::dw::define("bench_ledger", ledger_definition());
    pb::DataStore ds;
    ds.set_dataobject("bench_ledger");
    ds.importstring(ledger_rows(rows));
    double t = cpu_ms();
    benchmark::DoNotOptimize(scan(ds));
    times[0] = cpu_ms() - t;
    t = cpu_ms();
    auto w = s.open(pb::Value(ds));
    times[1] = cpu_ms() - t;
    if (!w.valid() || w->dw_temp->page_count() < 2) times[1] = -1;
    s.close(w);
  }
  return write(fd, times, sizeof times) == static_cast<ssize_t>(sizeof times) ? 0 : 1;
}

void BM_FirstOpenPreview_DataStore(benchmark::State& state) {
  double scan_ms = 0, open_ms = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const std::string rows = std::to_string(state.range(0)), fd = std::to_string(fds[1]);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      execl("/proc/self/exe", "preview_bench", kFirstOpenChild, rows.c_str(), fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    double times[2] = {-1, -1};
    const bool read_all = child > 0 && read(fds[0], times, sizeof times) == static_cast<ssize_t>(sizeof times);
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (!read_all || times[1] < 0) {
      state.SkipWithError("the preview did not open");
      break;
    }
    scan_ms += times[0];
    open_ms += times[1];
    state.SetIterationTime(times[1] / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scan_s"] = scan_ms / n / 1000;
  state.counters["open_s"] = open_ms / n / 1000;
}

// ---- a grouped report: a zoom step and a page turn

// Rows grouped by department, ten to a department; a group header and trailer around each.
std::string grouped_definition() {
  return R"j({"units":0,"processing":1,"bands":{"header":{"height":80},"detail":{"height":80},)j"
         R"j("footer":{"height":64},"summary":{"height":0}},)j"
         R"j("groups":[{"by":["dept"],"header":{"height":80},"trailer":{"height":80}}],)j"
         R"j("columns":[{"name":"dept","type":"char(20)"},{"name":"name","type":"char(40)"},)j"
         R"j({"name":"amount","type":"number"}],"objects":[)j"
         R"j({"name":"dept_t","type":"text","band":"header","x":9,"y":8,"width":500,"height":60,"text":"Dept"},)j"
         R"j({"name":"dept","type":"column","band":"header.1","x":9,"y":4,"width":500,"height":72},)j"
         R"j({"name":"name","type":"column","band":"detail","x":9,"y":4,"width":800,"height":72},)j"
         R"j({"name":"amount","type":"column","band":"detail","x":820,"y":4,"width":300,"height":72},)j"
         R"j({"name":"dept_total","type":"compute","band":"trailer.1","x":820,"y":4,"width":300,"height":72,)j"
         R"j("expression":"'End ' + dept"}]})j";
}

std::string grouped_rows(long n) {
  std::string s;
  s.reserve(static_cast<std::size_t>(n) * 32);
  for (long i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    s += "Dept " + std::to_string((i - 1) / 10) + "\tName " + k + "\t" + std::to_string(i % 1000) + ".25\n";
  }
  return s;
}

// The preview open on the grouped report, showing the report (0) or the print page (1); each iteration a
// step of the zoom's spin bar, up or down in turn, then the next page (or the first after the last).
void BM_ZoomAndTurn_Grouped(benchmark::State& state) {
  Session s;
  pb::dw::define("bench_grouped", grouped_definition());
  auto* dw = s.sheet->create_control<pb::DataWindow>("dw_grouped");
  dw->set_dataobject("bench_grouped");
  dw->title = "Grouped";
  dw->importstring(grouped_rows(state.range(0)));
  auto w = s.open(pb::Value(*dw));
  if (!w.valid()) {
    state.SkipWithError("the preview did not open");
    return;
  }
  if (state.range(1) == 1)
    pb::app().step([&] {
      w->cbx_preview->checked = true;
      w->cbx_preview->trigger_event("clicked");
    });
  pb::DataWindow& shown = state.range(1) == 1 ? *w->dw_temp : *w->dw_print;
  const long pages = shown.page_count();
  long step = 0;
  for (auto _ : state) {
    pb::app().step([&] {
      w->vsb_scale->trigger_event(step++ % 2 == 0 ? "lineup" : "linedown");
      if (shown.current_page() < pages) w->pb_next->trigger_event("clicked");
      else w->pb_first->trigger_event("clicked");
    });
  }
  state.counters["pages"] = static_cast<double>(pages);
  s.close(w);
}

// ---- wide reports

constexpr int kWideRows = 20;

pb::DataWindow& wide_control(Session& s, int columns) {
  const std::string name = "bench_wide_" + std::to_string(columns);
  pb::dw::define(name, bench::wide_definition(columns));
  auto* dw = s.sheet->create_control<pb::DataWindow>("dw_wide");
  dw->set_dataobject(name);
  dw->title = "Wide";
  dw->importstring(wide_rows(columns, kWideRows));
  return *dw;
}

void BM_Wide_OpenPreview(benchmark::State& state) {
  Session s;
  pb::DataWindow& dw = wide_control(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto w = s.open(pb::Value(dw));
    state.PauseTiming();
    if (!w.valid()) state.SkipWithError("the preview did not open");
    s.close(w);
    state.ResumeTiming();
  }
}

void BM_Wide_UePreview(benchmark::State& state) {
  Session s;
  pb::DataWindow& dw = wide_control(s, static_cast<int>(state.range(0)));
  auto w = s.open(pb::Value(dw));
  for (auto _ : state) pb::app().step([&] { w->trigger_event("ue_preview"); });
  s.close(w);
}

void save(Session& s, w_print_preview& w) {
  s.ui->answer_message(1, "保存成功！");
  pb::app().step([&] {
    w.trigger_event("ue_savemordal", {1, 1, pb::Value("bench"), pb::Value(*w.dw_print), pb::Value(*w.dw_temp)});
  });
}

void BM_Wide_TemplateSave(benchmark::State& state) {
  Session s;
  pb::DataWindow& dw = wide_control(s, static_cast<int>(state.range(0)));
  auto w = s.open(pb::Value(dw));
  for (auto _ : state) save(s, *w);
  s.close(w);
}

void BM_Wide_TemplateApply(benchmark::State& state) {
  Session s;
  pb::DataWindow& dw = wide_control(s, static_cast<int>(state.range(0)));
  auto w = s.open(pb::Value(dw));
  save(s, *w);
  for (auto _ : state)
    pb::app().step([&] {
      w->trigger_event("ue_applymordal", {1, 1, pb::Value(*w->dw_print), pb::Value(*w->dw_temp)});
    });
  s.close(w);
}

BENCHMARK(BM_Scan)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPreview_DataWindow)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenPreview_DataStore)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstOpenPreview_DataStore)
    ->Arg(kFirstOpenRows)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK(BM_ZoomAndTurn_Grouped)->Args({10000, 0})->Args({1000000, 0})->Args({10000, 1})->Args({1000000, 1});
BENCHMARK(BM_Wide_OpenPreview)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_UePreview)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_TemplateSave)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_TemplateApply)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == kFirstOpenChild) return first_open_child(std::atol(argv[2]), std::atoi(argv[3]));
  const std::string rows = "/" + std::to_string(kRows);
  const std::string from_dw = "BM_OpenPreview_DataWindow" + rows, from_ds = "BM_OpenPreview_DataStore" + rows;
  const std::string first_ds = "BM_FirstOpenPreview_DataStore" + rows;
  const std::string first_ds_few = "BM_FirstOpenPreview_DataStore/" + std::to_string(kFirstOpenRows) + "/";
  return bench::run(argc, argv, {
      {"open from a DataWindow control / scan", {from_dw, "open_s"}, {from_dw, "scan_s"}, "goal <= 2"},
      {"open from a DataStore / scan", {from_ds, "open_s"}, {from_ds, "scan_s"}, "goal <= 4"},
      {"first open from a DataStore in a fresh process / scan, 10,000 rows", {first_ds_few, "open_s"},
       {first_ds_few, "scan_s"}, "goal <= 2"},
      {"first open from a DataStore in a fresh process / scan", {first_ds, "open_s"}, {first_ds, "scan_s"},
       "goal <= 2"},
      {"open from a DataWindow control / scan alone (warm)", {from_dw, "open_s"}, {"BM_Scan" + rows, "cpu_s"}, "-"},
      {"open from a DataStore / scan alone (warm)", {from_ds, "open_s"}, {"BM_Scan" + rows, "cpu_s"}, "-"},
      {"heap added by the open window / host rows, DataWindow", {from_dw, "added_B_row"}, {from_dw, "host_B_row"},
       "goal <= 0.5"},
      {"heap added by the open window / host rows, DataStore", {from_ds, "added_B_row"}, {from_ds, "host_B_row"},
       "goal <= 0.5"},
      {"zoom step and page turn, grouped report, 1,000,000 / 10,000 rows",
       {"BM_ZoomAndTurn_Grouped/1000000/0", "cpu_s"}, {"BM_ZoomAndTurn_Grouped/10000/0", "cpu_s"}, "goal <= 1.2"},
      {"zoom step and page turn, grouped print page, 1,000,000 / 10,000 rows",
       {"BM_ZoomAndTurn_Grouped/1000000/1", "cpu_s"}, {"BM_ZoomAndTurn_Grouped/10000/1", "cpu_s"}, "goal <= 1.2"},
      {"open, 1,000 / 100 columns", {"BM_Wide_OpenPreview/1000", "cpu_s"}, {"BM_Wide_OpenPreview/100", "cpu_s"}, "goal <= 12"},
      {"ue_preview, 1,000 / 100 columns", {"BM_Wide_UePreview/1000", "cpu_s"}, {"BM_Wide_UePreview/100", "cpu_s"}, "goal <= 12"},
      {"template save, 1,000 / 100 columns", {"BM_Wide_TemplateSave/1000", "cpu_s"}, {"BM_Wide_TemplateSave/100", "cpu_s"},
       "goal <= 12"},
      {"template apply, 1,000 / 100 columns", {"BM_Wide_TemplateApply/1000", "cpu_s"}, {"BM_Wide_TemplateApply/100", "cpu_s"},
       "goal <= 12"},
  });
}
