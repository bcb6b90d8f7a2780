#include "runtime/sql/transaction.h"

#include <sqlite3.h>

#include <climits>
#include <exception>
#include <memory>
#include <utility>

namespace pb {
namespace {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

SqlValue column_value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(s, i));
    default: {
        // Text, and blobs as their bytes; the length keeps embedded NULs.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        const int n = sqlite3_column_bytes(s, i);
        return SqlValue(std::string(p ? p : "", static_cast<std::size_t>(n)));
    }
    }
}

int bind_value(sqlite3_stmt* s, int i, const SqlValue& v) {
    switch (v.type()) {
    case SqlValue::Type::Null:
        return sqlite3_bind_null(s, i);
    case SqlValue::Type::Integer:
        return sqlite3_bind_int64(s, i, *v.as_integer());
    case SqlValue::Type::Real:
        return sqlite3_bind_double(s, i, *v.as_real());
    case SqlValue::Type::Text: {
        // Never a null pointer: an empty text must stay an empty text.
        const std::string t = *v.as_text();
        return sqlite3_bind_text64(s, i, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    return SQLITE_MISUSE;
}

// Every public call ends here on an unexpected exception, so none reaches a script.
template <class F>
long guarded(Transaction& t, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        t.SQLCode = -1;
        t.SQLDBCode = 0;
        t.SQLErrText = e.what();
        t.SQLNRows = 0;
        return -1;
    }
}

}  // namespace

Transaction::~Transaction() {
    if (connected()) disconnect();
}

bool Transaction::in_transaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

std::int64_t Transaction::last_insert_rowid() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

void Transaction::clear_status() {
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLNRows = 0;
}

long Transaction::fail(long dbcode, std::string text) {
    SQLCode = -1;
    SQLDBCode = dbcode;
    SQLErrText = std::move(text);
    SQLNRows = 0;
    return -1;
}

long Transaction::fail_db() {
    return fail(sqlite3_errcode(db_), sqlite3_errmsg(db_));
}

bool Transaction::begin_if_needed() {
    if (sqlite3_get_autocommit(db_) == 0) return true;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    fail_db();
    return false;
}

long Transaction::connect() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (connected()) return fail(0, "Transaction already connected");
        if (Database.empty()) return fail(0, "No database file given");

        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(Database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, BusyTimeout);
            // Opening reads nothing; read the header now so that a file that
            // is no database fails the connect, not some later statement.
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            const long code = db ? sqlite3_errcode(db) : rc;
            std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            return fail(code, std::move(text));
        }
        db_ = db;
        return 0;
    });
}

long Transaction::disconnect() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (!connected()) return fail(0, "Transaction not connected");
        if (in_transaction() &&
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail_db();
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return SQLCode;
    });
}

long Transaction::commit() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (!connected()) return fail(0, "Transaction not connected");
        if (!in_transaction()) return 0;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail_db();
        return 0;
    });
}

long Transaction::rollback() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (!connected()) return fail(0, "Transaction not connected");
        if (!in_transaction()) return 0;
        if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) return fail_db();
        return 0;
    });
}

sqlite3_stmt* Transaction::prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!db_) {
        fail(0, "Transaction not connected");
        return nullptr;
    }
    if (sql.find_first_not_of(" \t\r\n;") == std::string_view::npos) {
        fail(0, "No statement given");
        return nullptr;
    }
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        fail(0, "Statement too long");
        return nullptr;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
        fail_db();
        return nullptr;
    }
    Stmt stmt(raw);
    if (!stmt) {
        fail(0, "No statement given");
        return nullptr;
    }
    // A second statement would otherwise be dropped without a word.
    const char* end = sql.data() + sql.size();
    sqlite3_stmt* rest = nullptr;
    const int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &rest, nullptr);
    sqlite3_finalize(rest);
    if (rc != SQLITE_OK || rest != nullptr) {
        fail(0, "Only one statement may be given");
        return nullptr;
    }
    const int wanted = sqlite3_bind_parameter_count(stmt.get());
    if (wanted != static_cast<int>(params.size())) {
        fail(0, "Statement takes " + std::to_string(wanted) + " values, " +
                    std::to_string(params.size()) + " given");
        return nullptr;
    }
    for (int i = 0; i < wanted; ++i) {
        if (bind_value(stmt.get(), i + 1, params[static_cast<std::size_t>(i)]) != SQLITE_OK) {
            fail_db();
            return nullptr;
        }
    }
    return stmt.release();
}

long Transaction::execute(std::string_view sql, const std::vector<SqlValue>& params) {
    return guarded(*this, [&]() -> long {
        clear_status();
        Stmt stmt(prepare(sql, params));
        if (!stmt || !begin_if_needed()) return SQLCode;
        const auto before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return fail_db();
        // sqlite3_changes keeps the count of an earlier statement when this
        // one is no INSERT, UPDATE or DELETE, or changed nothing.
        SQLNRows = sqlite3_total_changes64(db_) != before ? static_cast<long>(sqlite3_changes64(db_)) : 0;
        return 0;
    });
}

long Transaction::select_into(std::string_view sql, const std::vector<SqlValue>& params,
                              std::vector<SqlValue>& into) {
    return guarded(*this, [&]() -> long {
        clear_status();
        Stmt stmt(prepare(sql, params));
        if (!stmt || !begin_if_needed()) return SQLCode;
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) {
            SQLCode = 100;
            return SQLCode;
        }
        if (rc != SQLITE_ROW) return fail_db();
        std::vector<SqlValue> row;
        const int n = sqlite3_column_count(stmt.get());
        for (int i = 0; i < n; ++i) row.push_back(column_value(stmt.get(), i));
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) return fail(0, "Select returned more than one row");
        if (rc != SQLITE_DONE) return fail_db();
        into = std::move(row);
        SQLNRows = 1;
        return 0;
    });
}

long Transaction::query(std::string_view sql, const std::vector<SqlValue>& params, SqlRows& out) {
    return guarded(*this, [&]() -> long {
        clear_status();
        Stmt stmt(prepare(sql, params));
        if (!stmt || !begin_if_needed()) return SQLCode;
        SqlRows result;
        const int n = sqlite3_column_count(stmt.get());
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt.get(), i);
            result.columns.emplace_back(name ? name : "");
        }
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            std::vector<SqlValue> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) row.push_back(column_value(stmt.get(), i));
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return fail_db();
        SQLNRows = static_cast<long>(result.rows.size());
        out = std::move(result);
        return 0;
    });
}

}  // namespace pb
