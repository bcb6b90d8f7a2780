// retrieve and update of database-backed DataWindow objects through the transaction object. SQL text is
// built from the definition's checked names only; every value goes in bound.
#include <cmath>

#include "runtime/dw/engine_state.h"
#include "runtime/sql/transaction.h"

namespace pb::dw {
namespace {

void append_ident(std::string& sql, std::string_view name) {
  sql += '"';
  sql += name;
  sql += '"';
}

std::string ident(std::string_view name) {
  std::string out;
  append_ident(out, name);
  return out;
}

SqlValue to_sql(const Value& v, ColumnKind kind) {
  if (v.is_null()) return SqlValue();
  switch (kind) {
    case ColumnKind::Whole: return SqlValue(static_cast<std::int64_t>(v.to_long()));
    case ColumnKind::Fraction: return SqlValue(v.to_double());
    case ColumnKind::Text: return SqlValue(v.to_string());
  }
  return SqlValue();
}

// A column's value as it comes from the database, read as the column's kind.
Value from_sql(const SqlRow& row, int i, ColumnKind kind) {
  switch (kind) {
    // A real truncates toward zero, held to the 64-bit range.
    case ColumnKind::Whole:
      if (auto n = row.integer(i)) return Value(static_cast<long long>(*n));
      break;
    case ColumnKind::Fraction:
      if (auto d = row.real(i)) return Value(*d);
      break;
    case ColumnKind::Text:
      if (auto t = row.text(i)) return Value(std::move(*t));
      break;
  }
  return Value();
}

SqlValue argument_value(const Value& v, const TableArgument& a) {
  if (v.is_null()) return SqlValue();
  if (a.type == "number") {
    if (v.is_integer()) return SqlValue(static_cast<std::int64_t>(v.to_long()));
    double d = v.to_double();
    if (std::trunc(d) == d && std::fabs(d) < 9e15) return SqlValue(static_cast<std::int64_t>(d));
    return SqlValue(d);
  }
  return SqlValue(v.to_string());
}

void report(EngineState& s, Transaction& t, const std::string& sql, DwBuffer buffer, long row) {
  s.last_error = t.SQLErrText;
  s.owner.power_object().trigger_event(
      "dberror", {Value(t.SQLDBCode), Value(t.SQLErrText), Value(sql), Value(static_cast<int>(buffer)), Value(row)});
}

}  // namespace

long retrieve_rows(EngineState& s, const Args& arguments) {
  if (!s.def().table) return s.fail("retrieve: \"" + s.dataobject + "\" has no table");
  if (!s.transaction) return s.fail("retrieve: no transaction object (settransobject)");
  const TableDef& t = *s.def().table;
  if (arguments.size() != t.arguments.size())
    return s.fail("retrieve: " + std::to_string(t.arguments.size()) + " arguments expected, " +
                  std::to_string(arguments.size()) + " given");
  std::string sql;
  sql.reserve(128);
  sql += "SELECT ";
  if (t.rowid_key) sql += "rowid, ";
  for (std::size_t i = 0; i < s.def().columns.size(); ++i) {
    if (i) sql += ", ";
    append_ident(sql, s.def().columns[i].dbname);
  }
  sql += " FROM ";
  append_ident(sql, t.name);
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < t.where.size(); ++i) {
    sql += i == 0 ? " WHERE " : " AND ";
    append_ident(sql, t.where[i].first);
    sql += " = ?";
    for (std::size_t a = 0; a < t.arguments.size(); ++a)
      if (same_name(t.arguments[a].name, t.where[i].second))
        params.push_back(argument_value(arguments[a], t.arguments[a]));
  }
  for (std::size_t i = 0; i < t.order.size(); ++i) {
    sql += i == 0 ? " ORDER BY " : ", ";
    const std::string_view term = t.order[i];
    const std::string_view col = term.substr(0, term.find(' '));
    if (same_name(col, "rowid")) sql += "rowid";
    else append_ident(sql, col);
    if (term.size() > col.size()) {
      sql += ' ';
      sql += term.substr(col.size() + 1);
    }
  }
  Transaction& tr = *s.transaction;
  RowData& rows = *s.rows;
  // Rows go straight from the statement into the buffer's form; the buffer changes only when all came.
  const auto& kinds = rows.kinds();
  const std::size_t offset = t.rowid_key ? 1 : 0;
  std::vector<Row> read;
  std::vector<Value> values;  // a row's values on their way into its packed form
  values.reserve(kinds.size());
  const long rc = tr.query_rows(sql, params, [&](const SqlRow& sr) {
    values.clear();
    for (std::size_t c = 0; c < kinds.size(); ++c)
      values.push_back(from_sql(sr, static_cast<int>(c + offset), kinds[c]));
    read.push_back(Row::stored(RowValues(values), t.rowid_key ? sr.integer(0) : std::nullopt));
  });
  if (rc != 0) {
    report(s, tr, sql, DwBuffer::Primary, 0);
    return -1;
  }
  rows.primary = std::move(read);
  rows.deleted.clear();
  rows.filtered.clear();
  rows.touch();
  s.current_row = rows.primary.empty() ? 0 : 1;
  s.page = 1;
  return static_cast<long>(rows.primary.size());
}

int update_rows(EngineState& s, bool resetflag) {
  if (!s.def().table) return s.fail("update: \"" + s.dataobject + "\" has no table");
  if (!s.transaction) return s.fail("update: no transaction object (settransobject)");
  const TableDef& t = *s.def().table;
  Transaction& tr = *s.transaction;
  RowData& rows = *s.rows;
  const auto& cols = s.def().columns;

  // Keys given to new rows in this attempt, taken back when it fails so that a retry inserts them again.
  std::vector<Row*> inserted;
  auto undo = [&] {
    for (Row* r : inserted) r->set_rowid(std::nullopt);
  };

  // The texts depend on the table and, for a change, on the columns changed, never on the values: the
  // transaction object prepares each text once and reuses it for every row.
  std::string key_text;
  if (t.rowid_key) {
    key_text = " WHERE rowid = ?";
  } else {
    for (std::size_t c = 0; c < cols.size(); ++c) {
      if (!cols[c].key) continue;
      key_text += key_text.empty() ? " WHERE " : " AND ";
      key_text += ident(cols[c].dbname) + " IS ?";
    }
  }
  // The key's values of a row; false when it has none (never stored, or no key columns).
  auto key_values = [&](const Row& r, std::vector<SqlValue>& params) {
    if (t.rowid_key) {
      const std::optional<std::int64_t> rowid = r.rowid();
      if (!rowid) return false;
      params.emplace_back(static_cast<std::int64_t>(*rowid));
      return true;
    }
    for (std::size_t c = 0; c < cols.size(); ++c)
      if (cols[c].key) params.push_back(to_sql(r.original(c), rows.kinds()[c]));
    return !key_text.empty();
  };
  const std::string table = ident(t.name);
  const std::string delete_sql = "DELETE FROM " + table + key_text;
  std::string insert_sql;
  {
    std::string names, marks;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      if (!cols[c].update) continue;
      names += names.empty() ? "" : ", ";
      marks += marks.empty() ? "?" : ", ?";
      names += ident(cols[c].dbname);
    }
    insert_sql = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                               : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
  }

  // One statement that must change exactly one row.
  auto run_one = [&](const std::string& sql, const std::vector<SqlValue>& params, DwBuffer buffer, long row) {
    if (tr.execute(sql, params) != 0) {
      report(s, tr, sql, buffer, row);
      return false;
    }
    if (tr.SQLNRows != 1) {
      tr.SQLCode = -1;
      tr.SQLErrText = "Row changed between retrieve and update.";
      report(s, tr, sql, buffer, row);
      return false;
    }
    return true;
  };

  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < rows.deleted.size(); ++i) {
    params.clear();
    if (!key_values(rows.deleted[i], params)) continue;  // never stored: nothing to delete
    if (!run_one(delete_sql, params, DwBuffer::Delete, static_cast<long>(i + 1))) return -1;
  }
  std::string update_sql;
  for (std::size_t i = 0; i < rows.primary.size(); ++i) {
    Row& r = rows.primary[i];
    const long row = static_cast<long>(i + 1);
    params.clear();
    if (r.status() == DwItemStatus::DataModified) {
      update_sql = "UPDATE " + table + " SET ";
      bool any = false;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!cols[c].update || !r.changed(c)) continue;
        if (any) update_sql += ", ";
        any = true;
        update_sql += ident(cols[c].dbname);
        update_sql += " = ?";
        params.push_back(to_sql(r.values()[c], rows.kinds()[c]));
      }
      if (!any) continue;
      if (!key_values(r, params)) {
        tr.SQLCode = -1;
        tr.SQLErrText = "Row " + std::to_string(row) + " has no key to update by.";
        report(s, tr, "", DwBuffer::Primary, row);
        undo();
        return -1;
      }
      update_sql += key_text;
      if (!run_one(update_sql, params, DwBuffer::Primary, row)) {
        undo();
        return -1;
      }
    } else if (r.status() == DwItemStatus::NewModified) {
      for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c].update) params.push_back(to_sql(r.values()[c], rows.kinds()[c]));
      if (!run_one(insert_sql, params, DwBuffer::Primary, row)) {
        undo();
        return -1;
      }
      if (t.rowid_key) {
        r.set_rowid(tr.last_insert_rowid());
        inserted.push_back(&r);
      }
    }
  }
  if (resetflag) rows.reset_update();
  return 1;
}

}  // namespace pb::dw
