/*
 * Checks that two SQLite tables for report templates are created when missing, left alone when
 * present, and made within whatever transaction the connection already has. With nothing pending
 * the creation is committed at once; with pending work it waits for the caller's commit or
 * rollback. The row tests build on a fixture that has already created the tables, and use plain
 * SQL to tell rows with equal keys apart by rowid and to check that stored values come back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/sql/template_tables.h"
#include "runtime/sql/transaction.h"
#include "temp_db.h"

using pb::SqlRows;
using pb::Transaction;
using pb::SqlValue;

namespace {

// Compared as a whole vector, so order and letter case count: a column added, moved or respelled
// in the table has to be changed here as well.
const std::vector<std::string> kHeaderColumns = {
    "report_id",       "report_num",     "report_object",  "pagesize",       "orientation",
    "pageleft",        "pagetop",        "pageright",      "pagebottom",     "units",
    "rangeinclude",    "copies",         "pagerange",      "printfilename",  "maintitle",
    "subtitle",        "mainfont",       "subfont",        "mainsize",       "subsize",
    "datefont",        "datesize",       "maintitleleft",  "maintitletop",   "maintitlewidth",
    "maintitleheight", "subtitleleft",   "subtitletop",    "subtitlewidth",  "subtitleheight",
    "dateleft",        "datetop",        "datewidth",      "dateheight",     "pageindexleft",
    "pageindextop",    "pageindexwidth", "pageindexheight", "report_name",
};
const std::vector<std::string> kColumnColumns = {
    "report_id", "report_num", "column_id", "colname",   "colvisible", "colwidth",
    "colx",      "coly",       "color",     "font",      "alignment",  "fontface",
    "fontitalic", "fontsize",  "fontWeight", "fontstrikethrough", "fontunderline",
};

// Column names and declared types, in table order; empty when there is no such table.
std::vector<std::pair<std::string, std::string>> columns_of(Transaction& t, const std::string& table) {
    SqlRows rows;
    EXPECT_EQ(t.query("SELECT name, type FROM pragma_table_info(?) ORDER BY cid", {SqlValue(table)}, rows), 0)
        << t.SQLErrText;
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : rows.rows) out.emplace_back(*r.at(0).as_text(), *r.at(1).as_text());
    return out;
}

std::vector<std::string> names(const std::vector<std::pair<std::string, std::string>>& cols) {
    std::vector<std::string> out;
    for (const auto& c : cols) out.push_back(c.first);
    return out;
}

using TemplateTables = TempDb;

TEST_F(TemplateTables, CreatedWhenMissingAndCommitted) {
    ASSERT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
    EXPECT_FALSE(sqlca.in_transaction());

    auto fresh = other();  // committed: another connection sees them
    const auto header = columns_of(*fresh, "report_setting");
    const auto column = columns_of(*fresh, "report_setting_column");
    EXPECT_EQ(names(header), kHeaderColumns);
    EXPECT_EQ(names(column), kColumnColumns);
    for (const auto& [name, type] : header) {
        // The suffix test picks maintitle and subtitle but not maintitleleft, which ends in "left"
        // and so must be INTEGER; likewise mainfont is TEXT and mainsize INTEGER.
        const bool text = name == "report_object" || name == "pagerange" || name == "printfilename" ||
                          name.ends_with("title") || name.ends_with("font") || name == "report_name";
        EXPECT_EQ(type, text ? "TEXT" : "INTEGER") << name;
    }
    for (const auto& [name, type] : column) {
        const bool text = name == "colname" || name == "color" || name == "font" || name == "fontface";
        EXPECT_EQ(type, text ? "TEXT" : "INTEGER") << name;
    }
}

TEST_F(TemplateTables, PresentTablesAreLeftAlone) {
    // This table lacks nearly all of the expected columns, so an attempt to rebuild or extend it
    // would show in the name check below. The commit makes the next call start with nothing
    // pending.
    run(sqlca, "CREATE TABLE report_setting (report_id INTEGER, report_num INTEGER, extra TEXT)");
    run(sqlca, "INSERT INTO report_setting VALUES (1, 1, 'host data')");
    ASSERT_EQ(sqlca.commit(), 0);

    ASSERT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
    ASSERT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;  // and again: no change

    EXPECT_EQ(names(columns_of(sqlca, "report_setting")),
              (std::vector<std::string>{"report_id", "report_num", "extra"}));
    EXPECT_EQ(count(sqlca, "report_setting"), 1);
    // The tables are judged one by one: the second was missing and is created although the first
    // was present.
    EXPECT_EQ(names(columns_of(sqlca, "report_setting_column")), kColumnColumns);
}

TEST_F(TemplateTables, PendingWorkDecidesWhetherTheyStay) {
    run(sqlca, "CREATE TABLE host_work (a)");
    ASSERT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
    EXPECT_TRUE(sqlca.in_transaction());  // the host's work is not committed behind its back
    // Creating host_work opened the transaction and the template tables joined it, so one rollback
    // removes all of them.
    ASSERT_EQ(sqlca.rollback(), 0);
    EXPECT_TRUE(columns_of(sqlca, "report_setting").empty());
    EXPECT_TRUE(columns_of(sqlca, "host_work").empty());
}

TEST_F(TemplateTables, LockedFileIsReportedAndLeavesNoTransaction) {
    auto holder = other();
    run(*holder, "CREATE TABLE holder_work (a)");

    EXPECT_EQ(pb::ensure_template_tables(sqlca), -1);
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_EQ(sqlca.SQLDBCode, 5);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    // A transaction left open here could keep a read lock, and that would make the holder's commit
    // below fail as busy.
    EXPECT_FALSE(sqlca.in_transaction());

    ASSERT_EQ(holder->commit(), 0) << holder->SQLErrText;
    EXPECT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
}

class TemplateRows : public TempDb {
protected:
    void SetUp() override {
        TempDb::SetUp();
        ASSERT_EQ(pb::ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
    }

    // The header rows of a key as the report engine retrieves them: rowid first, hidden.
    SqlRows headers(int id, int num) {
        SqlRows rows;
        EXPECT_EQ(sqlca.query("SELECT rowid, report_name, copies FROM report_setting "
                              "WHERE report_id = ? AND report_num = ? ORDER BY rowid",
                              {SqlValue(id), SqlValue(num)}, rows),
                  0)
            << sqlca.SQLErrText;
        return rows;
    }
};

TEST_F(TemplateRows, RowsSharingAKeyAreToldApartByRowid) {
    const char* insert = "INSERT INTO report_setting (report_id, report_num, report_name, copies) "
                         "VALUES (?, ?, ?, ?)";
    // Both inserts carry identical values and the second is accepted, so the key pair is not
    // unique in the table and rowid is the one thing that differs.
    run(sqlca, insert, {SqlValue(1), SqlValue(1), SqlValue("same"), SqlValue(1)});
    const auto first = sqlca.last_insert_rowid();
    run(sqlca, insert, {SqlValue(1), SqlValue(1), SqlValue("same"), SqlValue(1)});
    const auto second = sqlca.last_insert_rowid();
    ASSERT_NE(first, second);

    auto rows = headers(1, 1);
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0], SqlValue(first));
    EXPECT_EQ(rows.rows[1][0], SqlValue(second));

    run(sqlca, "UPDATE report_setting SET copies = ? WHERE rowid = ?", {SqlValue(3), SqlValue(second)});
    EXPECT_EQ(sqlca.SQLNRows, 1);
    run(sqlca, "DELETE FROM report_setting WHERE rowid = ?", {SqlValue(first)});
    EXPECT_EQ(sqlca.SQLNRows, 1);
    run(sqlca, "DELETE FROM report_setting WHERE rowid = ?", {SqlValue(first)});
    EXPECT_EQ(sqlca.SQLNRows, 0);  // a row that is gone: the engine reports the update failed

    rows = headers(1, 1);
    // The survivor is the second row with copies raised from 1 to 3, so each statement hit the row
    // it named.
    EXPECT_EQ(rows.rows, (std::vector<std::vector<SqlValue>>{{SqlValue(second), SqlValue("same"), SqlValue(3)}}));
}

TEST_F(TemplateRows, ColumnValuesKeepTheirRangeAndForm) {
    // colwidth is declared INTEGER, yet 100.9 stays a real, because SQLite converts to an integer
    // only where nothing is lost. color is TEXT, so "16777215" stays text. The two ids are the
    // ends of the signed 16-bit range.
    run(sqlca,
        "INSERT INTO report_setting_column (report_id, report_num, column_id, colname, colwidth, colx, "
        "fontWeight, color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {SqlValue(-32768), SqlValue(32767), SqlValue(1), SqlValue("col'1"), SqlValue(100.9), SqlValue(0), SqlValue(700),
         SqlValue("16777215")});
    std::vector<SqlValue> into;
    // fontweight finds the fontWeight column since SQLite ignores case in column names.
    ASSERT_EQ(sqlca.select_into("SELECT report_id, report_num, colname, colwidth, colx, fontweight, color "
                                "FROM report_setting_column",
                                {}, into),
              0)
        << sqlca.SQLErrText;
    EXPECT_EQ(into, (std::vector<SqlValue>{SqlValue(-32768), SqlValue(32767), SqlValue("col'1"), SqlValue(100.9), SqlValue(0),
                                        SqlValue(700), SqlValue("16777215")}));
}

}  // namespace
