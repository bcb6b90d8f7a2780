// retrieve() and update() of a database-backed report at 100,000 rows, each beside the same work done on
// SQLite directly with one prepared statement reused. Goal, printed as ratios at the end of the run: the
// engine within 1.5 times SQLite driven directly.
//
//   build/release/bench/sql_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/sql/transaction.h"

namespace {

// Both sides of each comparison work on one shared database file: the engine through a transaction
// object and DataStores, the direct side through its own SQLite connection and a prepared
// statement. The table is filled once before any benchmark runs, and every update benchmark rolls
// its changes back, so each iteration starts from the same kRows rows. Preparation, commits,
// rollbacks and clean-up are mostly kept off the clock, and the engine-to-direct time ratios are
// printed when all runs are over.
constexpr long kRows = 100000;

// A report over table bench_rows, every row or (`keyed`) one row picked by an argument, the shape of a
// template's retrieve.
std::string report(bool keyed) {
  // The raw strings need the j delimiter because "char(40)" contains a parenthesis followed by a
  // quote, which would end a plain raw string. The first piece stops inside the "table" object, so
  // the keyed part can add its members there before the last piece closes both objects.
  return std::string(R"j({
  "units": 0, "processing": 1,
  "bands": { "header": { "height": 0 }, "detail": { "height": 80 }, "footer": { "height": 0 },
             "summary": { "height": 0 } },
  "columns": [ { "name": "id", "type": "long" }, { "name": "name", "type": "char(40)" },
               { "name": "amount", "type": "number" } ],
  "objects": [
    { "name": "id", "type": "column", "band": "detail", "x": 9, "y": 4, "width": 200, "height": 72 },
    { "name": "name", "type": "column", "band": "detail", "x": 220, "y": 4, "width": 600, "height": 72 },
    { "name": "amount", "type": "column", "band": "detail", "x": 840, "y": 4, "width": 300, "height": 72 } ],
  "table": { "name": "bench_rows", "key": "rowid", "order": [ "rowid" ])j") +
         (keyed ? R"j(, "arguments": [ { "name": "a_id", "type": "number" } ],
             "where": [ { "column": "id", "argument": "a_id" } ])j"
                : "") +
         " }\n}";
}

std::string name_of(long i) { return "Name " + std::to_string(i); }
// Row 1 gets 1.25, row 999 gets 999.25 and row 1000 starts again at 0.25. The quarter is exact in
// binary, so the value also survives being written as decimal text.
double amount_of(long i) { return static_cast<double>(i % 1000) + 0.25; }

// A database file with kRows committed rows, the engine's connection and a direct one on the same file.
struct Db {
  Db() {
    path = (std::filesystem::temp_directory_path() / ("sql_bench_" + std::to_string(::getpid()) + ".db")).string();
    // A file left under the same name would make CREATE TABLE fail.
    std::filesystem::remove(path);
    sqlca.Database = path;
    sqlca.BusyTimeout = 0;
    sqlca.connect();
    sqlite3_open(path.c_str(), &direct);
    exec("CREATE TABLE bench_rows (id INTEGER, name TEXT, amount REAL)");
    // The keyed retrieves look up by id, which is an ordinary column and not the rowid; without
    // the index each of them would scan the whole table.
    exec("CREATE INDEX bench_rows_id ON bench_rows (id)");
    // One transaction around the inserts; otherwise each row would be committed on its own, which
    // is far slower.
    exec("BEGIN");
    sqlite3_stmt* s = prepare("INSERT INTO bench_rows (id, name, amount) VALUES (?, ?, ?)");
    // Inserted in order into an empty table, row i gets rowid i, equal to its id. The direct
    // UPDATE and DELETE count on this when they bind i as the rowid.
    for (long i = 1; i <= kRows; ++i) {
      const std::string name = name_of(i);
      sqlite3_bind_int64(s, 1, i);
      // SQLITE_TRANSIENT makes SQLite copy the text, as the string dies at the end of this pass.
      sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 3, amount_of(i));
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    exec("COMMIT");
  }
  ~Db() {
    sqlca.disconnect();
    sqlite3_close(direct);
    std::filesystem::remove(path);
  }
  void exec(const char* sql) { sqlite3_exec(direct, sql, nullptr, nullptr, nullptr); }
  // The caller owns the statement and must finalize it before the connection is closed, since
  // sqlite3_close refuses while statements remain.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(direct, sql, -1, &s, nullptr);
    return s;
  }

  std::string path;
  pb::Transaction sqlca;
  sqlite3* direct = nullptr;
};

// Built on the first call, which main makes before the benchmarks start, so filling the table is
// never timed.
Db& db() {
  static Db d;
  return d;
}

std::unique_ptr<pb::DataStore> store(const char* dataobject) {
  auto ds = std::make_unique<pb::DataStore>();
  ds->set_dataobject(dataobject);
  ds->settransobject(db().sqlca);
  return ds;
}

// The rows as a program keeps them when it reads them itself.
struct Item {
  std::int64_t rowid, id;
  std::string name;
  double amount;
};

// Expects rowid, id, name and amount in that column order, and appends to `out`. SQLite's text
// pointer lasts only until the next step, so the name is copied; the final reset lets the caller
// bind and run the statement again.
void read_items(sqlite3_stmt* s, std::vector<Item>& out) {
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                   std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2))), sqlite3_column_double(s, 3)});
  }
  sqlite3_reset(s);
}

// ---- retrieve: every row at once

// The engine's retrieves of one iteration; the transaction they began is ended outside the timing.
template <class Retrieve>
void engine_retrieve(benchmark::State& state, const char* dataobject, Retrieve&& retrieve) {
  auto ds = store(dataobject);
  for (auto _ : state) {
    if (!retrieve(*ds)) state.SkipWithError("retrieve failed");
    state.PauseTiming();
    // Also releases the engine's hold on the file, which could otherwise block the direct
    // connection's later writes.
    db().sqlca.commit();
    state.ResumeTiming();
  }
}

void BM_RetrieveAll_Engine(benchmark::State& state) {
  engine_retrieve(state, "bench_rows", [](pb::DataStore& ds) { return ds.retrieve() == kRows; });
}

void BM_RetrieveAll_Direct(benchmark::State& state) {
  sqlite3_stmt* s = db().prepare("SELECT rowid, id, name, amount FROM bench_rows ORDER BY rowid");
  for (auto _ : state) {
    // A new vector each iteration, so growing it is part of the direct side's time.
    std::vector<Item> items;
    read_items(s, items);
    benchmark::DoNotOptimize(items.data());
  }
  sqlite3_finalize(s);
}

// ---- retrieve: one row at a time by an argument, kRows times

void BM_RetrieveEach_Engine(benchmark::State& state) {
  engine_retrieve(state, "bench_rows_keyed", [](pb::DataStore& ds) {
    bool all = true;
    // The retrieve stands left of && so that it runs for every i, even after one has failed.
    for (long i = 1; i <= kRows; ++i) all = ds.retrieve({pb::Value(i)}) == 1 && all;
    return all;
  });
}

void BM_RetrieveEach_Direct(benchmark::State& state) {
  sqlite3_stmt* s = db().prepare("SELECT rowid, id, name, amount FROM bench_rows WHERE id = ? ORDER BY rowid");
  for (auto _ : state) {
    db().exec("BEGIN");  // as the engine's transaction object keeps one open
    for (long i = 1; i <= kRows; ++i) {
      std::vector<Item> items;
      sqlite3_bind_int64(s, 1, i);
      read_items(s, items);
      benchmark::DoNotOptimize(items.data());
    }
    state.PauseTiming();
    db().exec("COMMIT");
    state.ResumeTiming();
  }
  sqlite3_finalize(s);
}

// ---- update: kRows new rows, kRows changed rows, kRows deleted rows; each rolled back afterwards

template <class Prepare>
void engine_update(benchmark::State& state, Prepare&& prepare) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ds = store("bench_rows");
    prepare(*ds);
    state.ResumeTiming();
    if (ds->update() != 1) state.SkipWithError(ds->last_error().c_str());
    state.PauseTiming();
    db().sqlca.rollback();
    // Freed while the timer is paused; left to the end of the scope, its destruction would be
    // timed.
    ds.reset();
    state.ResumeTiming();
  }
}

template <class Bind>
void direct_update(benchmark::State& state, const char* sql, Bind&& bind) {
  sqlite3_stmt* s = db().prepare(sql);
  for (auto _ : state) {
    db().exec("BEGIN");
    for (long i = 1; i <= kRows; ++i) {
      bind(s, i);
      // An UPDATE or DELETE that matches no row also ends with SQLITE_DONE, so the count of
      // changed rows is checked too.
      if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(db().direct) != 1) state.SkipWithError("step failed");
      sqlite3_reset(s);
      benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db().direct));
    }
    state.PauseTiming();
    db().exec("ROLLBACK");
    state.ResumeTiming();
  }
  sqlite3_finalize(s);
}

void BM_UpdateInsert_Engine(benchmark::State& state) {
  std::string text;
  // Fields follow the report's column order; the first line is "1", "Name 1" and "1.250000",
  // separated by TABs.
  for (long i = 1; i <= kRows; ++i) text += std::to_string(i) + "\t" + name_of(i) + "\t" + std::to_string(amount_of(i)) + "\n";
  engine_update(state, [&](pb::DataStore& ds) { ds.importstring(text); });
}

void BM_UpdateInsert_Direct(benchmark::State& state) {
  direct_update(state, "INSERT INTO bench_rows (id, name, amount) VALUES (?, ?, ?)", [](sqlite3_stmt* s, long i) {
    const std::string name = name_of(i);
    sqlite3_bind_int64(s, 1, i);
    sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 3, amount_of(i));
  });
}

void BM_UpdateChange_Engine(benchmark::State& state) {
  engine_update(state, [](pb::DataStore& ds) {
    ds.retrieve();
    // Adding 1 makes every amount differ from the stored one: row 1 goes from 1.25 to 2.25.
    for (long i = 1; i <= kRows; ++i) ds.setitem(i, "amount", pb::Value(amount_of(i) + 1));
  });
}

void BM_UpdateChange_Direct(benchmark::State& state) {
  direct_update(state, "UPDATE bench_rows SET amount = ? WHERE rowid = ?", [](sqlite3_stmt* s, long i) {
    sqlite3_bind_double(s, 1, amount_of(i) + 1);
    sqlite3_bind_int64(s, 2, i);
  });
}

void BM_UpdateDelete_Engine(benchmark::State& state) {
  engine_update(state, [](pb::DataStore& ds) {
    ds.retrieve();
    // From the last row up, so the rows still to be deleted keep their numbers.
    for (long i = kRows; i >= 1; --i) ds.deleterow(i);
  });
}

void BM_UpdateDelete_Direct(benchmark::State& state) {
  direct_update(state, "DELETE FROM bench_rows WHERE rowid = ?",
                [](sqlite3_stmt* s, long i) { sqlite3_bind_int64(s, 1, i); });
}

// MinTime adds a "/min_time:" part to the run's name, which is why main looks names up with a
// trailing slash.
#define PAIR(name)                                                                  \
  BENCHMARK(BM_##name##_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);       \
  BENCHMARK(BM_##name##_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
PAIR(RetrieveAll)
PAIR(RetrieveEach)
PAIR(UpdateInsert)
PAIR(UpdateChange)
PAIR(UpdateDelete)

}  // namespace

int main(int argc, char** argv) {
  pb::reset_application();
  pb::dw::define("bench_rows", report(false));
  pb::dw::define("bench_rows_keyed", report(true));
  db();
  return bench::run(argc, argv, [](const bench::RatioReporter& reporter) {
    std::printf("\nengine / SQLite with one prepared statement, 100,000 rows:\n");
    // These names must match the PAIR lines; a pair filtered out on the command line yields null
    // figures, and print_ratio skips it.
    for (const char* name : {"RetrieveAll", "RetrieveEach", "UpdateInsert", "UpdateChange", "UpdateDelete"}) {
      const std::string n = name;
      bench::RatioReporter::print_ratio(name, reporter.seconds("BM_" + n + "_Engine/"),
                                        reporter.seconds("BM_" + n + "_Direct/"), "goal <= 1.5");
    }
  });
}
