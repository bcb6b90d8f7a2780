#pragma once
// A console reporter that keeps every run's figures, so that a program can print ratios between runs of the
// same invocation at the end (goals are stated as ratios measured side by side, not as absolute times).
// With --benchmark_repetitions=N a ratio is that of the medians, followed by the lowest and highest of the
// ratios of each repetition (the i-th of one run against the i-th of the other).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
        Runs& all = figures_[r.run_name.str()];
        Figures f;
        f.seconds = r.GetAdjustedRealTime() * unit_seconds(r.time_unit);
        for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
        // The processor time of an iteration, as a counter a ratio may name.
        f.counters["cpu_s"] = r.GetAdjustedCPUTime() * unit_seconds(r.time_unit);
        if (r.run_type == Run::RT_Iteration) all.each.push_back(f);
        all.median = f;
      }
    ConsoleReporter::ReportRuns(runs);
  }

  // Real time of one iteration in seconds, or a counter, of the first run whose name starts with `run`
  // ("BM_Export/10000/" finds "BM_Export/10000/min_time:1.000"); nullptr when there is none (filtered out).
  // `repetition` picks one repetition's figure instead of the median (nullptr past the last).
  const double* seconds(const std::string& run, int repetition = -1) const {
    const Figures* f = find(run, repetition);
    return f ? &f->seconds : nullptr;
  }
  const double* counter(const std::string& run, const std::string& name, int repetition = -1) const {
    const Figures* f = find(run, repetition);
    if (!f) return nullptr;
    auto c = f->counters.find(name);
    return c == f->counters.end() ? nullptr : &c->second;
  }

  // "label: a / b = ratio (goal)" for two figures, skipped when either is missing or b is zero; `spread`,
  // when given, goes before the goal.
  static void print_ratio(const char* label, const double* a, const double* b, const char* goal,
                          const std::string& spread = "") {
    if (!a || !b || *b == 0) return;
    std::printf("%-58s %10.3g / %-10.3g = %6.2f%s  (%s)\n", label, *a, *b, *a / *b, spread.c_str(), goal);
  }

  // The same for a table of figures of runs (name prefixes), each a counter ("cpu_s": the processor time of
  // an iteration) or, without a counter's name, the real time.
  struct Figure {
    std::string run, counter;
  };
  struct Ratio {
    std::string label;
    Figure figure, base;
    std::string goal;
  };
  void print_ratios(const std::vector<Ratio>& ratios) const {
    std::printf("\n");
    auto value = [&](const Figure& f, int repetition) {
      return f.counter.empty() ? seconds(f.run, repetition) : counter(f.run, f.counter, repetition);
    };
    for (const Ratio& r : ratios) {
      std::vector<double> each;
      for (int i = 0;; ++i) {
        const double *ai = value(r.figure, i), *bi = value(r.base, i);
        if (!ai || !bi) break;
        if (*bi != 0) each.push_back(*ai / *bi);
      }
      std::string spread;
      if (each.size() > 1) {
        auto [lo, hi] = std::minmax_element(each.begin(), each.end());
        const char* format = "  [%.2f to %.2f in %zu]";
        spread.resize(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, *lo, *hi, each.size())));
        std::snprintf(spread.data(), spread.size() + 1, format, *lo, *hi, each.size());
      }
      print_ratio(r.label.c_str(), value(r.figure, -1), value(r.base, -1), r.goal.c_str(), spread);
    }
  }

 private:
  struct Figures {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  // A run's median (its only figure without repetitions) and each repetition's figure.
  struct Runs {
    Figures median;
    std::vector<Figures> each;
  };
  const Figures* find(const std::string& prefix, int repetition) const {
    auto it = figures_.lower_bound(prefix);
    if (it == figures_.end() || it->first.compare(0, prefix.size(), prefix) != 0) return nullptr;
    if (repetition < 0) return &it->second.median;
    const auto& each = it->second.each;
    return static_cast<std::size_t>(repetition) < each.size() ? &each[static_cast<std::size_t>(repetition)] : nullptr;
  }
  static double unit_seconds(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      case benchmark::kSecond: return 1;
    }
    return 1;
  }
  std::map<std::string, Runs> figures_;
};

// The body of every benchmark program: runs the benchmarks the command line selects, then `report` prints
// what it makes of their figures.
inline int run(int argc, char** argv, const std::function<void(const RatioReporter&)>& report) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report(reporter);
  benchmark::Shutdown();
  return 0;
}

inline int run(int argc, char** argv, const std::vector<RatioReporter::Ratio>& ratios) {
  return run(argc, argv, [&](const RatioReporter& r) { r.print_ratios(ratios); });
}

}  // namespace bench
