#include "runtime/sql/transaction.h"

#include <sqlite3.h>

#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace pb {

// The prepared statements of one connection, one per statement text, finalised with the connection. Past
// kLimit texts (a report's updates make one per set of changed columns) the least recently used one goes.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { clear(); }

    sqlite3_stmt* find(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) return nullptr;
        it->second.used = ++clock_;
        return it->second.stmt;
    }
    void add(std::string_view sql, sqlite3_stmt* stmt) {
        if (statements_.size() >= kLimit) {
            auto oldest = statements_.begin();
            for (auto it = statements_.begin(); it != statements_.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            sqlite3_finalize(oldest->second.stmt);
            statements_.erase(oldest);
        }
        statements_.emplace(std::string(sql), Entry{stmt, ++clock_});
    }
    void clear() {
        for (auto& entry : statements_) sqlite3_finalize(entry.second.stmt);
        statements_.clear();
    }

private:
    static constexpr std::size_t kLimit = 200;
    struct Entry {
        sqlite3_stmt* stmt;
        std::uint64_t used;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> statements_;
    std::uint64_t clock_ = 0;
};

// A statement for one call. A kept statement goes back to the cache ready for its next use: reset (no read
// or write left open) and its values unbound. One that is not kept is finalised.
class StatementUse {
public:
    StatementUse() = default;
    StatementUse(sqlite3_stmt* stmt, bool kept) : stmt_(stmt), kept_(kept) {}
    StatementUse(StatementUse&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)), kept_(o.kept_) {}
    StatementUse& operator=(StatementUse&& o) noexcept {
        std::swap(stmt_, o.stmt_);
        std::swap(kept_, o.kept_);
        return *this;
    }
    ~StatementUse() {
        if (!stmt_) return;
        if (!kept_) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool kept_ = true;
};

namespace {

// The authorizer: notes a statement being prepared that changes the schema. Allows everything.
int note_schema_change(void* flag, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE: case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW: case SQLITE_ATTACH:
    case SQLITE_DETACH: case SQLITE_ALTER_TABLE: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
        *static_cast<bool*>(flag) = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// Text, and blobs as their bytes; the length keeps embedded NULs.
std::string column_text(sqlite3_stmt* s, int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
    const int n = sqlite3_column_bytes(s, i);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
}

SqlValue column_value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(s, i));
    default:
        return SqlValue(column_text(s, i));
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

Transaction::Transaction() = default;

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
        // One thread at a time uses a transaction object (its status fields need that already): the
        // connection takes no lock of its own on every call.
        int rc = sqlite3_open_v2(Database.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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
        statements_ = std::make_unique<StatementCache>();
        sqlite3_set_authorizer(db_, note_schema_change, &schema_change_);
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
        statements_.reset();
        schema_changed_in_transaction_ = false;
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
        schema_changed_in_transaction_ = false;
        return 0;
    });
}

long Transaction::begin_write() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (!connected()) return fail(0, "Transaction not connected");
        if (in_transaction()) return 0;
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail_db();
        return 0;
    });
}

long Transaction::rollback_after_failure() {
    const long code = SQLDBCode;
    std::string text = SQLErrText;
    rollback();
    return fail(code, std::move(text));
}

long Transaction::rollback() {
    return guarded(*this, [&]() -> long {
        clear_status();
        if (!connected()) return fail(0, "Transaction not connected");
        if (!in_transaction()) return 0;
        // The statements kept since a schema change of this transaction were prepared on what the
        // rollback undoes.
        if (schema_changed_in_transaction_) statements_->clear();
        schema_changed_in_transaction_ = false;
        if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) return fail_db();
        return 0;
    });
}

StatementUse Transaction::prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!db_) {
        fail(0, "Transaction not connected");
        return {};
    }
    if (sql.find_first_not_of(" \t\r\n;") == std::string_view::npos) {
        fail(0, "No statement given");
        return {};
    }
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        fail(0, "Statement too long");
        return {};
    }
    StatementUse use;
    if (sqlite3_stmt* kept = statements_->find(sql)) {
        use = StatementUse(kept, true);
    } else {
        sqlite3_stmt* stmt = prepare_new(sql);
        if (!stmt) return {};
        if (schema_change_) {
            // What was prepared before may no longer hold (or may fail otherwise than it did): the kept
            // statements go, and so does this one after its call. A rollback undoes the change: see there.
            statements_->clear();
            schema_changed_in_transaction_ = true;
            use = StatementUse(stmt, false);
        } else {
            statements_->add(sql, stmt);
            use = StatementUse(stmt, true);
        }
    }
    sqlite3_stmt* stmt = use.get();
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (wanted != static_cast<int>(params.size())) {
        fail(0, "Statement takes " + std::to_string(wanted) + " values, " +
                    std::to_string(params.size()) + " given");
        return {};
    }
    for (int i = 0; i < wanted; ++i) {
        if (bind_value(stmt, i + 1, params[static_cast<std::size_t>(i)]) != SQLITE_OK) {
            fail_db();
            return {};
        }
    }
    return use;
}

sqlite3_stmt* Transaction::prepare_new(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    schema_change_ = false;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                           &tail) != SQLITE_OK) {
        fail_db();
        return nullptr;
    }
    if (!raw) {
        fail(0, "No statement given");
        return nullptr;
    }
    const bool schema_change = schema_change_;
    // A second statement would otherwise be dropped without a word.
    const char* end = sql.data() + sql.size();
    sqlite3_stmt* rest = nullptr;
    const int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &rest, nullptr);
    sqlite3_finalize(rest);
    schema_change_ = schema_change;
    if (rc != SQLITE_OK || rest != nullptr) {
        sqlite3_finalize(raw);
        fail(0, "Only one statement may be given");
        return nullptr;
    }
    return raw;
}

long Transaction::execute(std::string_view sql, const std::vector<SqlValue>& params) {
    return guarded(*this, [&]() -> long {
        clear_status();
        StatementUse stmt = prepare(sql, params);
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
        StatementUse stmt = prepare(sql, params);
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
        StatementUse stmt = prepare(sql, params);
        if (!stmt || !begin_if_needed()) return SQLCode;
        SqlRows result;
        if (step_values(stmt.get(), [&](std::vector<SqlValue>& row) { result.rows.push_back(std::move(row)); }) != 0)
            return SQLCode;
        // Named after stepping: a kept statement is prepared again there when the schema has changed.
        const int n = sqlite3_column_count(stmt.get());
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt.get(), i);
            result.columns.emplace_back(name ? name : "");
        }
        out = std::move(result);
        return 0;
    });
}

long Transaction::query_rows(std::string_view sql, const std::vector<SqlValue>& params,
                             const std::function<void(const SqlRow& row)>& each) {
    return guarded(*this, [&]() -> long {
        clear_status();
        StatementUse stmt = prepare(sql, params);
        if (!stmt || !begin_if_needed()) return SQLCode;
        return step_rows(stmt.get(), each);
    });
}

long Transaction::step_rows(sqlite3_stmt* stmt, const std::function<void(const SqlRow&)>& each) {
    const SqlRow row(stmt);
    long count = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        each(row);
        ++count;
    }
    if (rc != SQLITE_DONE) return fail_db();
    SQLNRows = count;
    return 0;
}

long Transaction::step_values(sqlite3_stmt* stmt, const std::function<void(std::vector<SqlValue>&)>& each) {
    std::vector<SqlValue> row;
    return step_rows(stmt, [&row, &each](const SqlRow& r) {
        row.resize(static_cast<std::size_t>(r.size()));
        for (int i = 0; i < r.size(); ++i) row[static_cast<std::size_t>(i)] = r.value(i);
        each(row);
    });
}

// ---- SqlRow

int SqlRow::size() const { return sqlite3_column_count(stmt_); }

SqlValue SqlRow::value(int i) const { return column_value(stmt_, i); }

// A value of the row read where it stands: the connection has no lock of its own, and the row stays until
// the next step, so the value may be read as it is rather than column by column through the statement.
std::optional<std::int64_t> SqlRow::integer(int i) const {
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    return value(i).as_integer();
}

std::optional<double> SqlRow::real(int i) const {
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return sqlite3_value_double(v);
    return value(i).as_real();
}

std::optional<std::string> SqlRow::text(int i) const {
    const int type = sqlite3_column_type(stmt_, i);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) return column_text(stmt_, i);
    return value(i).as_text();
}

}  // namespace pb
