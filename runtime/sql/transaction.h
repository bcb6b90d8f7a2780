#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/sql/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class StatementCache;
class StatementUse;

// Result of a row query: column names in select-list order, then the rows.
struct SqlRows {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;
};

// One row of a query while it is read: each value read as SqlValue's readers read it, without making a
// SqlValue of it first. Valid only inside the call it is handed to.
class SqlRow {
public:
    explicit SqlRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    int size() const;
    SqlValue value(int i) const;
    // nullopt for null only, as SqlValue's readers.
    std::optional<std::int64_t> integer(int i) const;
    std::optional<double> real(int i) const;
    std::optional<std::string> text(int i) const;

private:
    sqlite3_stmt* stmt_;
};

// The run time's transaction object (sqlca) over an SQLite database file.
//
// Every call reports through SQLCode, SQLDBCode, SQLErrText and SQLNRows and
// answers SQLCode; nothing throws. A transaction begins by itself at the first
// statement after connect, COMMIT or ROLLBACK, so a rollback undoes all work
// since then. Values reach SQL only as bound parameters (`?` or `:name`).
// Each statement text is prepared once per connection and kept, ready for its
// next values, until the connection closes.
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

    Transaction();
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

    // Begins a transaction that is going to write: it takes the write lock now,
    // waiting up to BusyTimeout for another writer to finish. A transaction that
    // begins by reading and writes later cannot wait for the lock (SQLite fails
    // its first write at once rather than risk a deadlock), so work that reads
    // and then writes begins here. With a transaction already open, nothing.
    long begin_write();
    // Nothing pending is a success. A failing COMMIT leaves the transaction
    // open, so the caller can retry or roll back.
    long commit();
    long rollback();
    // Rolls back after a failed statement and keeps that failure as the
    // outcome (SQLCode -1, SQLDBCode, SQLErrText): the reason the caller should
    // see, not the rollback's answer.
    long rollback_after_failure();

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
    // The same, row by row, each row read where it stands: for many rows read into a form of the caller's
    // own. A failure part way through leaves the caller with the rows it was given so far, which it drops.
    // SQLNRows: rows read. `each` runs no statement on this transaction object.
    long query_rows(std::string_view sql, const std::vector<SqlValue>& params,
                    const std::function<void(const SqlRow& row)>& each);

    // rowid of the last row inserted on this connection: the key of a new row.
    std::int64_t last_insert_rowid() const;

private:
    void clear_status();
    long fail(long dbcode, std::string text);
    long fail_db();
    bool begin_if_needed();
    // One statement with all its values bound, or none with the failure set.
    StatementUse prepare(std::string_view sql, const std::vector<SqlValue>& params);
    // A new statement (schema_change_ tells whether it changes the schema),
    // or null with the failure set.
    sqlite3_stmt* prepare_new(std::string_view sql);
    // Steps a prepared query to its end, handing each row to `each`: 0, or
    // the failure set.
    long step_rows(sqlite3_stmt* stmt, const std::function<void(const SqlRow&)>& each);
    // The same, each row's values as one vector, refilled for each row.
    long step_values(sqlite3_stmt* stmt, const std::function<void(std::vector<SqlValue>&)>& each);

    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> statements_;
    bool schema_change_ = false;  // set by the authorizer while a statement is prepared
    bool schema_changed_in_transaction_ = false;
};

}  // namespace pb
