#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/sql/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

// Result of a row query: column names in select-list order, then the rows.
struct SqlRows {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;
};

// The run time's transaction object (sqlca) over an SQLite database file.
//
// Every call reports through SQLCode, SQLDBCode, SQLErrText and SQLNRows and
// answers SQLCode; nothing throws. A transaction begins by itself at the first
// statement after connect, COMMIT or ROLLBACK, so a rollback undoes all work
// since then. Values reach SQL only as bound parameters (`?` or `:name`).
class Transaction {
public:
    // Settings, read by connect().
    std::string Database;    // path of the database file; created when missing
    int BusyTimeout = 5000;  // ms to wait on another connection's lock; 0 fails at once

    // Outcome of the last call.
    long SQLCode = 0;     // 0 success, 100 no row found, -1 error
    long SQLDBCode = 0;   // SQLite's primary result code of a failure; 0 when SQLite
                          // was not reached (not connected, wrong number of values)
    std::string SQLErrText;
    long SQLNRows = 0;    // rows changed (execute) or returned (select_into, query)

    Transaction() = default;
    // Disconnects; like disconnect(), commits pending work first.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    long connect();
    // Commits pending work (the run time's default on disconnect), rolls back
    // when that commit fails, and closes the file either way.
    long disconnect();
    bool connected() const { return db_ != nullptr; }
    // True while work since the last COMMIT/ROLLBACK is pending.
    bool in_transaction() const;

    // Nothing pending is a success. A failing COMMIT leaves the transaction
    // open, so the caller can retry or roll back.
    long commit();
    long rollback();

    // One INSERT, UPDATE, DELETE or DDL statement. SQLNRows: rows changed.
    long execute(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Singleton SELECT ... INTO: one row fills `into` (one SqlValue per result
    // column). No row: SQLCode 100. More than one row: an error. `into` is
    // only written on success.
    long select_into(std::string_view sql, const std::vector<SqlValue>& params,
                     std::vector<SqlValue>& into);
    // Any number of rows, for a report's retrieve. `out` is only written on
    // success. SQLNRows: rows returned; no row is still SQLCode 0.
    long query(std::string_view sql, const std::vector<SqlValue>& params, SqlRows& out);

    // rowid of the last row inserted on this connection: the key of a new row.
    std::int64_t last_insert_rowid() const;

private:
    void clear_status();
    long fail(long dbcode, std::string text);
    long fail_db();
    bool begin_if_needed();
    // One statement with all its values bound, or null with the failure set.
    sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqlValue>& params);

    sqlite3* db_ = nullptr;
};

}  // namespace pb
