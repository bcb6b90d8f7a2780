/*
 * Runs DataStore retrieves and updates against a real SQLite file and checks the rows that end up
 * in it. Each test gets its own file and one connected Transaction, which its DataStores share.
 * Rows travel from setitem through update() into the open transaction, and the test itself commits
 * or rolls back. Stored rows are then read back with plain SQL over the same connection or through
 * a second DataStore, so a mistake in one store cannot hide itself.
 */
#include <unistd.h>

#include <filesystem>

#include "runtime/sql/template_tables.h"
#include "runtime/sql/transaction.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

class Database : public DwTest {
 protected:
  void SetUp() override {
    DwTest::SetUp();
    // The process id and the test's name keep runs side by side from sharing a file.
    path = std::filesystem::temp_directory_path() /
           (std::string("dw_db_") + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    // A file left by a run that never reached TearDown would bring its old rows into this test.
    std::filesystem::remove(path);
    sqlca.Database = path.string();
    sqlca.BusyTimeout = 0;
    ASSERT_EQ(sqlca.connect(), 0) << sqlca.SQLErrText;
    ASSERT_EQ(ensure_template_tables(sqlca), 0) << sqlca.SQLErrText;
  }
  void TearDown() override {
    // The connection goes first, so that the file is closed by the time it is removed.
    sqlca.disconnect();
    std::filesystem::remove(path);
    DwTest::TearDown();
  }

  // The stored header rows, in rowid order, as "id/num/title".
  std::vector<std::string> stored_headers() {
    // Reads over the connection that wrote, so rows not yet committed show up as well; a test that
    // means stored rows must commit or roll back first.
    SqlRows rows;
    EXPECT_EQ(sqlca.query("SELECT report_id, report_num, maintitle FROM report_setting ORDER BY rowid", {}, rows), 0)
        << sqlca.SQLErrText;
    std::vector<std::string> out;
    // Id and number are dereferenced unchecked and must not be null; a null title reads as
    // "<null>".
    for (auto& r : rows.rows)
      out.push_back(std::to_string(*r[0].as_integer()) + "/" + std::to_string(*r[1].as_integer()) + "/" +
                    r[2].as_text().value_or("<null>"));
    return out;
  }

  // Appends a row and returns its number, which later setitem calls need. Nothing reaches the
  // database until update().
  long add_header(DataStore& ds, int id, int num, const std::string& title) {
    long row = ds.insertrow(0);
    ds.setitem(row, "report_id", Value(id));
    ds.setitem(row, "report_num", Value(num));
    ds.setitem(row, "maintitle", Value(title));
    return row;
  }

  std::filesystem::path path;
  Transaction sqlca;
};

TEST_F(Database, RowsWithTheSameKeyAreWrittenAndToldApart) {
  DataStore save;
  ASSERT_EQ(save.set_dataobject("dw_report_setting"), 1);
  save.settransobject(sqlca);
  // An empty result is 0 rows, which is different from the -1 of a failure.
  EXPECT_EQ(save.retrieve({1, 1}), 0);
  add_header(save, 1, 1, "first");
  add_header(save, 1, 1, "second");
  add_header(save, 1, 2, "other template");
  save.insertrow(0);  // a new row nobody wrote to is not stored
  ASSERT_EQ(save.update(), 1) << save.last_error();
  ASSERT_EQ(sqlca.commit(), 0);
  EXPECT_EQ(stored_headers(), (std::vector<std::string>{"1/1/first", "1/1/second", "1/2/other template"}));
  EXPECT_EQ(save.getitemstatus(1, ""), DwItemStatus::NotModified);

  DataStore apply;
  ASSERT_EQ(apply.set_dataobject("dw_report_setting"), 1);
  apply.settransobject(sqlca);
  // Two of the three stored rows match 1/1; "other template" has number 2 and stays out.
  ASSERT_EQ(apply.retrieve({Value(1), Value(1)}), 2);
  EXPECT_EQ(apply.getitemstring(1, "maintitle"), "first");
  EXPECT_EQ(apply.getitemstring(2, "maintitle"), "second");
  EXPECT_EQ(apply.getitemnumber(2, "report_num"), 1);
  // Nobody set the subtitle, so it was stored as null and comes back as no value.
  EXPECT_EQ(apply.getitemstring(1, "subtitle"), std::nullopt);
  EXPECT_EQ(apply.getitemstatus(1, ""), DwItemStatus::NotModified);

  // Change the second, delete the first, add one: only those rows change.
  apply.setitem(2, "maintitle", Value("second, changed"));
  // The deletion moves the changed row from 2 to 1, and the row added next becomes 2, the number
  // used further down. Both stored rows have the key 1/1, so a WHERE on report_id and report_num
  // alone would hit the two of them.
  apply.deleterow(1);
  add_header(apply, 1, 1, "third");
  ASSERT_EQ(apply.update(), 1) << apply.last_error();
  ASSERT_EQ(sqlca.commit(), 0);
  // The rows had rowids 1, 2 and 3; with 1 deleted, the new row gets 4 and so is listed last.
  EXPECT_EQ(stored_headers(), (std::vector<std::string>{"1/1/second, changed", "1/2/other template", "1/1/third"}));
  // Once the deletion is stored, the deleted row is forgotten, so a later update does not try it
  // again.
  EXPECT_EQ(apply.deletedcount(), 0);

  // The row written last can be changed again at once: it knows its key.
  apply.setitem(2, "maintitle", Value("third, changed"));
  ASSERT_EQ(apply.update(), 1);
  sqlca.commit();
  EXPECT_EQ(stored_headers(), (std::vector<std::string>{"1/1/second, changed", "1/2/other template", "1/1/third, changed"}));
}

TEST_F(Database, ARollbackLeavesNothingBehind) {
  DataStore header, columns;
  header.set_dataobject("dw_report_setting");
  columns.set_dataobject("dw_report_setting_column");
  header.settransobject(sqlca);
  columns.settransobject(sqlca);
  add_header(header, 3, 1, "kept?");
  for (int i = 1; i <= 3; ++i) {
    long r = columns.insertrow(0);
    columns.setitem(r, "report_id", Value(3));
    columns.setitem(r, "report_num", Value(1));
    columns.setitem(r, "column_id", Value(i));
    columns.setitem(r, "colname", Value("col" + std::to_string(i)));
  }
  // Both updates succeed before the rollback: update() does not commit, and two DataStores on one
  // Transaction stand or fall together.
  EXPECT_EQ(columns.update(), 1);
  EXPECT_EQ(header.update(), 1);
  EXPECT_EQ(sqlca.rollback(), 0);
  EXPECT_TRUE(stored_headers().empty());
  EXPECT_EQ(columns.retrieve({3, 1}), 0);
  EXPECT_EQ(header.retrieve({3, 1}), 0);
}

TEST_F(Database, AFailingStatementFailsTheUpdateAndKeepsTheRowsForARetry) {
  // The trigger makes each insert into the table fail with a known text, which can then be
  // followed through SQLErrText, last_error() and the dberror event.
  ASSERT_EQ(sqlca.execute("CREATE TRIGGER refuse BEFORE INSERT ON report_setting "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  // Committed, so that the rollback after the failed update leaves the trigger in place for the
  // DROP.
  sqlca.commit();
  DataStore ds;
  ds.set_dataobject("dw_report_setting");
  ds.settransobject(sqlca);
  std::vector<std::string> errors;
  // The event's second argument carries the database's error text; the list also shows that the
  // event came exactly once.
  ds.on_event("dberror", PowerObject::Script([&](const Args& a) {
                errors.push_back(a.at(1).to_string());
                return 0L;
              }));
  add_header(ds, 1, 1, "a");
  EXPECT_EQ(ds.update(), -1);
  EXPECT_EQ(sqlca.SQLCode, -1);
  EXPECT_EQ(sqlca.SQLErrText, "refused");
  EXPECT_EQ(ds.last_error(), "refused");
  EXPECT_EQ(errors, (std::vector<std::string>{"refused"}));
  // The row still counts as new and unsaved. That is why the second update() below stores it
  // without another setitem.
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::NewModified);
  sqlca.rollback();
  sqlca.execute("DROP TRIGGER refuse");
  sqlca.commit();
  EXPECT_EQ(ds.update(), 1);
  sqlca.commit();
  EXPECT_EQ(stored_headers(), (std::vector<std::string>{"1/1/a"}));
}

TEST_F(Database, ARowThatChangedBehindTheReportFailsTheUpdate) {
  DataStore ds;
  ds.set_dataobject("dw_report_setting");
  ds.settransobject(sqlca);
  add_header(ds, 1, 1, "a");
  add_header(ds, 1, 1, "b");
  ASSERT_EQ(ds.update(), 1);
  sqlca.commit();
  ASSERT_EQ(ds.retrieve({1, 1}), 2);
  // Removes row "a" without the DataStore's knowledge, so its row 1 no longer has a stored
  // counterpart.
  sqlca.execute("DELETE FROM report_setting WHERE maintitle = ?", {SqlValue("a")});
  sqlca.commit();
  ds.setitem(1, "maintitle", Value("a2"));
  // The UPDATE itself is valid SQL but hits no row; that must count as a failure, or the user's
  // change would be lost in silence.
  EXPECT_EQ(ds.update(), -1);
  EXPECT_EQ(sqlca.SQLCode, -1);
  EXPECT_EQ(sqlca.SQLErrText, "Row changed between retrieve and update.");
  sqlca.rollback();
  ds.retrieve({1, 1});
  // After the new retrieve only "b" is left, as row 1. A deletion that finds its row already gone
  // has to fail just like a change.
  ds.deleterow(1);
  sqlca.execute("DELETE FROM report_setting");
  EXPECT_EQ(ds.update(), -1);
  sqlca.rollback();
}

TEST_F(Database, ValuesAreBoundNeverPastedIntoTheStatement) {
  // Pasted between quotes, this text would end the string, drop the table and comment out the
  // rest.
  const std::string hostile = "x'); DROP TABLE report_setting; --";
  DataStore ds;
  ds.set_dataobject("dw_report_setting");
  ds.settransobject(sqlca);
  add_header(ds, 1, 1, hostile);
  ds.setitem(1, "report_name", Value("\"; DELETE FROM report_setting; \""));
  ASSERT_EQ(ds.update(), 1);
  sqlca.commit();
  DataStore back;
  back.set_dataobject("dw_report_setting");
  back.settransobject(sqlca);
  // The arguments are text and a real on purpose: both still match the whole-number keys.
  ASSERT_EQ(back.retrieve({Value("1"), Value(1.0)}), 1);
  EXPECT_EQ(back.getitemstring(1, "maintitle"), hostile);
  EXPECT_EQ(back.getitemstring(1, "report_name"), "\"; DELETE FROM report_setting; \"");
  EXPECT_EQ(stored_headers().size(), 1u);
}

TEST_F(Database, ObjectsKeyedByColumnsUpdateByTheirOriginalKey) {
  ASSERT_EQ(sqlca.execute("CREATE TABLE cities (id INTEGER, city_name TEXT, note TEXT, region INTEGER)"), 0);
  for (auto [id, name] : {std::pair{1, "Beijing"}, {2, "Tianjin"}, {3, "Hebei"}})
    sqlca.execute("INSERT INTO cities VALUES (?, ?, 'n', 7)", {SqlValue(id), SqlValue(name)});
  // A row of another region: the retrieve for 7 must not see it, and the update must not touch it.
  sqlca.execute("INSERT INTO cities VALUES (9, 'Elsewhere', 'n', 8)");
  sqlca.commit();
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_city"), 1);
  ds.settransobject(sqlca);
  ASSERT_EQ(ds.retrieve({7}), 3);
  EXPECT_EQ(ds.getitemstring(1, "city"), "Hebei");  // ordered by id descending
  // Row 1 was read with id 3. The UPDATE has to look for 3, the value retrieved, and not for the
  // new 30, which no stored row has.
  ds.setitem(1, "id", Value(30));
  ds.setitem(1, "note", Value("not written"));
  ds.deleterow(2);
  ASSERT_EQ(ds.update(), 1) << ds.last_error();
  sqlca.commit();
  SqlRows rows;
  sqlca.query("SELECT id, city_name, note FROM cities ORDER BY id", {}, rows);
  // Tianjin, id 2, was row 2 and is gone; 1, 9 and the renumbered 30 remain.
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(*rows.rows[0][0].as_integer(), 1);
  EXPECT_EQ(*rows.rows[1][0].as_integer(), 9);
  EXPECT_EQ(*rows.rows[2][0].as_integer(), 30);
  EXPECT_EQ(*rows.rows[2][1].as_text(), "Hebei");
  // The note still has its old value: setitem changed it in memory, but the update leaves this
  // column out.
  EXPECT_EQ(*rows.rows[2][2].as_text(), "n");
}

TEST_F(Database, RealsInAWholeNumberColumnTruncateWithinItsRange) {
  ASSERT_EQ(sqlca.execute("CREATE TABLE cities (id REAL, city_name TEXT, note TEXT, region INTEGER)"), 0);
  // The outer two lie far beyond 64 bits, where a plain C++ cast from double is undefined; the
  // inner two show that fractions are cut toward zero, not rounded.
  for (double id : {1e30, 2.9, -2.9, -1e30})
    ASSERT_EQ(sqlca.execute("INSERT INTO cities VALUES (?, 'c', 'n', 5)", {SqlValue(id)}), 0);
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_city"), 1);
  ds.settransobject(sqlca);
  ASSERT_EQ(ds.retrieve({5}), 4);
  std::vector<std::string> ids;
  for (long row = 1; row <= 4; ++row) ids.push_back(ds.getitemstring(row, "id").value_or("<null>"));
  // Ids come in descending order: 1e30 stops at the largest 64-bit number, 2.9 gives 2, -2.9 gives
  // -2 and -1e30 stops at the smallest.
  EXPECT_EQ(ids, (std::vector<std::string>{"9223372036854775807", "2", "-2", "-9223372036854775808"}));
}

// SQLite keeps whatever a row was given: each value is read as its column's kind, nulls staying null.
TEST_F(Database, ValuesStoredAsAnotherTypeAreReadAsTheColumnsKind) {
  // Columns declared without a type make SQLite keep text, numbers and blobs just as inserted.
  ASSERT_EQ(sqlca.execute("CREATE TABLE cities (id, city_name, note, region INTEGER)"), 0);
  ASSERT_EQ(sqlca.execute("INSERT INTO cities VALUES ('12abc', 42, 2.5, 5), (5, 'Five', NULL, 5), "
                          "(NULL, NULL, x'6E', 5)"),
            0);
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_city"), 1);
  ds.settransobject(sqlca);
  ASSERT_EQ(ds.retrieve({5}), 3);
  std::vector<std::string> seen;
  for (long row = 1; row <= 3; ++row)
    for (const char* column : {"id", "city", "note"}) seen.push_back(ds.getitemstring(row, column).value_or("<null>"));
  // In descending order SQLite puts text before numbers and nulls last, so the rows keep their
  // inserted order. '12abc' gives its leading digits, 12, and the blob x'6E' is the one letter
  // "n".
  EXPECT_EQ(seen, (std::vector<std::string>{"12", "42", "2.5", "5", "Five", "<null>", "<null>", "<null>", "n"}));
}

TEST_F(Database, RetrieveNeedsATransactionTheArgumentsAndATable) {
  DataStore ds;
  ds.set_dataobject("dw_report_setting");
  // No transaction is set yet, and the error has to name the call that was left out.
  EXPECT_EQ(ds.retrieve({1, 1}), -1);
  EXPECT_NE(ds.last_error().find("settransobject"), std::string::npos);
  EXPECT_EQ(ds.update(), -1);
  ds.settransobject(sqlca);
  // The definition takes two arguments; one or none is refused.
  EXPECT_EQ(ds.retrieve({1}), -1);
  EXPECT_EQ(ds.retrieve(), -1);
  DataStore plain;
  plain.set_dataobject("d_emp");
  plain.settransobject(sqlca);
  EXPECT_EQ(plain.retrieve(), -1);
  EXPECT_EQ(plain.update(), -1);
  // The definition is still loaded, so this failure comes from the database and has to show in
  // SQLCode and SQLErrText.
  sqlca.execute("DROP TABLE report_setting");
  sqlca.commit();
  EXPECT_EQ(ds.retrieve({1, 1}), -1);
  EXPECT_EQ(sqlca.SQLCode, -1);
  EXPECT_NE(sqlca.SQLErrText.find("no such table"), std::string::npos);
}

}  // namespace
}  // namespace pb::dwtest
