// retrieve and update of database-backed DataWindow objects through the transaction object. SQL text is
// built from the definition's checked names only; every value goes in bound.
#include <cmath>

#include "runtime/dw/engine_state.h"
#include "runtime/sql/transaction.h"

namespace pb::dw {
namespace {

std::string ident(const std::string& name) { return "\"" + name + "\""; }

SqlValue to_sql(const Value& v, ColumnKind kind) {
  if (v.is_null()) return SqlValue();
  switch (kind) {
    case ColumnKind::Whole: return SqlValue(static_cast<std::int64_t>(v.to_long()));
    case ColumnKind::Fraction: return SqlValue(v.to_double());
    case ColumnKind::Text: return SqlValue(v.to_string());
  }
  return SqlValue();
}

Value from_sql(const SqlValue& v, ColumnKind kind) {
  if (v.is_null()) return Value();
  switch (kind) {
    case ColumnKind::Whole: {
      if (v.type() == SqlValue::Type::Real) return Value(static_cast<long long>(std::trunc(*v.as_real())));
      return Value(static_cast<long long>(*v.as_integer()));
    }
    case ColumnKind::Fraction: return Value(*v.as_real());
    case ColumnKind::Text: return Value(*v.as_text());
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
  if (!s.def.table) return s.fail("retrieve: \"" + s.dataobject + "\" has no table");
  if (!s.transaction) return s.fail("retrieve: no transaction object (settransobject)");
  const TableDef& t = *s.def.table;
  if (arguments.size() != t.arguments.size())
    return s.fail("retrieve: " + std::to_string(t.arguments.size()) + " arguments expected, " +
                  std::to_string(arguments.size()) + " given");
  std::string sql = "SELECT ";
  if (t.rowid_key) sql += "rowid, ";
  for (std::size_t i = 0; i < s.def.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += ident(s.def.columns[i].dbname);
  }
  sql += " FROM " + ident(t.name);
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < t.where.size(); ++i) {
    sql += i == 0 ? " WHERE " : " AND ";
    sql += ident(t.where[i].first) + " = ?";
    for (std::size_t a = 0; a < t.arguments.size(); ++a)
      if (lower_ascii(t.arguments[a].name) == lower_ascii(t.where[i].second))
        params.push_back(argument_value(arguments[a], t.arguments[a]));
  }
  for (std::size_t i = 0; i < t.order.size(); ++i) {
    sql += i == 0 ? " ORDER BY " : ", ";
    std::string term = t.order[i];
    std::string col = term.substr(0, term.find(' '));
    sql += lower_ascii(col) == "rowid" ? std::string("rowid") : ident(col);
    if (term.size() > col.size()) sql += " " + term.substr(col.size() + 1);
  }
  Transaction& tr = *s.transaction;
  SqlRows result;
  if (tr.query(sql, params, result) != 0) {
    report(s, tr, sql, DwBuffer::Primary, 0);
    return -1;
  }
  RowData& rows = *s.rows;
  rows.primary.clear();
  rows.deleted.clear();
  rows.filtered.clear();
  const std::size_t offset = t.rowid_key ? 1 : 0;
  for (const auto& sr : result.rows) {
    Row r = rows.new_row();
    for (std::size_t c = 0; c < rows.column_count(); ++c) r.values[c] = from_sql(sr[c + offset], rows.kinds()[c]);
    r.original = r.values;
    r.status = DwItemStatus::NotModified;
    if (t.rowid_key) r.rowid = sr[0].as_integer();
    rows.primary.push_back(std::move(r));
  }
  rows.touch();
  s.current_row = rows.primary.empty() ? 0 : 1;
  s.page = 1;
  return static_cast<long>(rows.primary.size());
}

int update_rows(EngineState& s, bool resetflag) {
  if (!s.def.table) return s.fail("update: \"" + s.dataobject + "\" has no table");
  if (!s.transaction) return s.fail("update: no transaction object (settransobject)");
  const TableDef& t = *s.def.table;
  Transaction& tr = *s.transaction;
  RowData& rows = *s.rows;
  const auto& cols = s.def.columns;

  // Keys given to new rows in this attempt, taken back when it fails so that a retry inserts them again.
  std::vector<Row*> inserted;
  auto undo = [&] {
    for (Row* r : inserted) r->rowid.reset();
  };

  auto key_where = [&](const Row& r, std::vector<SqlValue>& params) -> std::optional<std::string> {
    if (t.rowid_key) {
      if (!r.rowid) return std::nullopt;
      params.emplace_back(static_cast<std::int64_t>(*r.rowid));
      return std::string(" WHERE rowid = ?");
    }
    std::string w;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      if (!cols[c].key) continue;
      w += w.empty() ? " WHERE " : " AND ";
      w += ident(cols[c].dbname) + " IS ?";
      params.push_back(to_sql(r.original[c], rows.kinds()[c]));
    }
    if (w.empty()) return std::nullopt;
    return w;
  };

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

  for (std::size_t i = 0; i < rows.deleted.size(); ++i) {
    const Row& r = rows.deleted[i];
    std::vector<SqlValue> params;
    auto where = key_where(r, params);
    if (!where) continue;  // never stored: nothing to delete
    std::string sql = "DELETE FROM " + ident(t.name) + *where;
    if (!run_one(sql, params, DwBuffer::Delete, static_cast<long>(i + 1))) return -1;
  }
  for (std::size_t i = 0; i < rows.primary.size(); ++i) {
    Row& r = rows.primary[i];
    const long row = static_cast<long>(i + 1);
    if (r.status == DwItemStatus::DataModified) {
      std::string set;
      std::vector<SqlValue> params;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!cols[c].update || !r.changed[c]) continue;
        set += set.empty() ? "" : ", ";
        set += ident(cols[c].dbname) + " = ?";
        params.push_back(to_sql(r.values[c], rows.kinds()[c]));
      }
      if (set.empty()) continue;
      auto where = key_where(r, params);
      if (!where) {
        tr.SQLCode = -1;
        tr.SQLErrText = "Row " + std::to_string(row) + " has no key to update by.";
        report(s, tr, "", DwBuffer::Primary, row);
        undo();
        return -1;
      }
      std::string sql = "UPDATE " + ident(t.name) + " SET " + set + *where;
      if (!run_one(sql, params, DwBuffer::Primary, row)) {
        undo();
        return -1;
      }
    } else if (r.status == DwItemStatus::NewModified) {
      std::string names, marks;
      std::vector<SqlValue> params;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!cols[c].update) continue;
        names += names.empty() ? "" : ", ";
        marks += marks.empty() ? "?" : ", ?";
        names += ident(cols[c].dbname);
        params.push_back(to_sql(r.values[c], rows.kinds()[c]));
      }
      std::string sql = names.empty() ? "INSERT INTO " + ident(t.name) + " DEFAULT VALUES"
                                      : "INSERT INTO " + ident(t.name) + " (" + names + ") VALUES (" + marks + ")";
      if (!run_one(sql, params, DwBuffer::Primary, row)) {
        undo();
        return -1;
      }
      if (t.rowid_key) {
        r.rowid = tr.last_insert_rowid();
        inserted.push_back(&r);
      }
    }
  }
  if (resetflag) rows.reset_update();
  return 1;
}

}  // namespace pb::dw
