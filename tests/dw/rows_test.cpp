/*
 * Drives the rows of DataStores, DataWindow controls and nested reports through the calls a script
 * makes, and checks return codes, statuses, original values and events. The tests start from small
 * DataObjects such as d_emp, fill them with importstring or insertrow, and then follow the rows as
 * they are edited, deleted, copied, shared or carried in a full state. Two ideas recur: a second
 * object built by the same steps gives the expected result, and a blob is loaded both as taken and
 * from its bytes alone. Order matters in most tests, since resetupdate decides what later counts
 * as an original value and whether a deleted row is kept.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "runtime/dw/person.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

using Rows = DwTest;

// Rows count from 1, and numbers come back as text because everything is read with getitemstring.
// A null becomes "<null>", so that it stays distinct from an empty text; an object without rows
// gives an empty list.
std::vector<std::string> column_values(const DataWindowBase& dw, const char* column) {
  std::vector<std::string> out;
  for (long r = 1; r <= dw.rowcount(); ++r) out.push_back(dw.getitemstring(r, column).value_or("<null>"));
  return out;
}

// One DataStore goes through the life of its rows: new, new and set, stored, changed, deleted,
// emptied. Later expectations depend on the row order left by the earlier steps.
TEST_F(Rows, InsertSetAndDeleteKeepTheStatusesUpdateNeeds) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  EXPECT_EQ(ds.insertrow(0), 1);
  EXPECT_EQ(ds.insertrow(0), 2);
  EXPECT_EQ(ds.insertrow(1), 1);  // before the first row
  EXPECT_EQ(ds.rowcount(), 3);
  // Three rows exist, so 5 is neither a row to insert before nor the 0 that appends. Both refused
  // calls add nothing: the single delete further down leaves exactly two rows.
  EXPECT_EQ(ds.insertrow(5), -1);
  EXPECT_EQ(ds.insertrow(-1), -1);
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::New);

  EXPECT_EQ(ds.setitem(1, "emp_name", Value("Ann")), 1);
  // Column names are found whatever their case; the value is read back below as emp_id.
  EXPECT_EQ(ds.setitem(1, "EMP_ID", Value(7)), 1);
  EXPECT_EQ(ds.setitem(1, 4, Value("1500.5")), 1);  // a numeric text goes into a number column
  // A text that is no number is refused and the item keeps what it had: salary still reads 1500.5
  // below.
  EXPECT_EQ(ds.setitem(1, "salary", Value("lots")), -1);
  EXPECT_EQ(ds.setitem(1, "nosuch", Value(1)), -1);
  EXPECT_EQ(ds.setitem(9, "emp_id", Value(1)), -1);
  EXPECT_EQ(ds.setitem(2, "emp_name", Value(12)), 1);  // a number goes into a text column as text
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::NewModified);
  // Status is kept per item as well as per row: an item that was set is NewModified, while its
  // untouched neighbour in the same row stays New.
  EXPECT_EQ(ds.getitemstatus(1, "emp_name"), DwItemStatus::NewModified);
  EXPECT_EQ(ds.getitemstatus(1, "dept"), DwItemStatus::New);

  EXPECT_EQ(ds.getitemstring(1, "emp_name"), "Ann");
  EXPECT_EQ(ds.getitemnumber(1, "emp_id"), 7);
  EXPECT_EQ(ds.getitemnumber(1, "salary"), 1500.5);
  EXPECT_EQ(ds.getitemstring(1, "salary"), "1500.5");
  EXPECT_EQ(ds.getitemstring(2, "emp_name"), "12");
  EXPECT_EQ(ds.getitemstring(1, "dept"), std::nullopt);  // null, not ""
  EXPECT_EQ(ds.getitemnumber(3, "salary"), std::nullopt);
  // An empty text is a value of its own. Setting "" must read back as "", and only setting a null
  // Value makes the item null again.
  EXPECT_EQ(ds.setitem(1, "dept", Value("")), 1);
  EXPECT_EQ(ds.getitemstring(1, "dept"), "");
  EXPECT_EQ(ds.setitem(1, "dept", Value()), 1);
  EXPECT_EQ(ds.getitemstring(1, "dept"), std::nullopt);

  // New rows leave nothing to delete in the database.
  EXPECT_EQ(ds.deleterow(2), 1);
  // The row holding "12" is gone. It was never stored, so it does not move to the delete buffer
  // and the deleted count stays 0.
  EXPECT_EQ(ds.rowcount(), 2);
  EXPECT_EQ(ds.deletedcount(), 0);
  EXPECT_EQ(ds.deleterow(3), -1);
  // Two rows are left, Ann's and an untouched new one. Only Ann's counts, because a row that is
  // merely New has nothing set in it.
  EXPECT_EQ(ds.modifiedcount(), 1);

  // After an update's reset, a deleted row waits in the delete buffer, a changed one is DataModified.
  EXPECT_EQ(ds.resetupdate(), 1);
  // The reset makes the present values the stored ones. That is why the original of emp_name reads
  // "Ann" after the change to "Bea".
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::NotModified);
  EXPECT_EQ(ds.setitem(1, "emp_name", Value("Bea")), 1);
  EXPECT_EQ(ds.getitemstatus(1, ""), DwItemStatus::DataModified);
  EXPECT_EQ(ds.getitemstring(1, "emp_name", DwBuffer::Primary, true), "Ann");
  EXPECT_EQ(ds.deleterow(2), 1);
  EXPECT_EQ(ds.deletedcount(), 1);
  // This row was New and never set before the reset, yet it is now kept on deletion: the reset
  // turned it into a stored row, and deleting does not change its status.
  EXPECT_EQ(ds.getitemstatus(1, "", DwBuffer::Delete), DwItemStatus::NotModified);

  // Unlike deleterow, reset drops rows without keeping them for an update, and it empties the
  // delete buffer too.
  EXPECT_EQ(ds.reset(), 1);
  EXPECT_EQ(ds.rowcount(), 0);
  EXPECT_EQ(ds.deletedcount(), 0);
}

// Reading a missing item throws, whereas setitem answers -1 for a missing row or column. A caller
// of the getters therefore has no return code to test.
TEST_F(Rows, ItemsOfRowsOrColumnsThatDoNotExistAreRunTimeErrors) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ds.insertrow(0);
  EXPECT_THROW(ds.getitemstring(0, "emp_name"), RuntimeError);
  EXPECT_THROW(ds.getitemstring(2, "emp_name"), RuntimeError);
  EXPECT_THROW(ds.getitemstring(1, "nosuch"), RuntimeError);
  EXPECT_THROW(ds.getitemnumber(1, 9), RuntimeError);
  // Row 1 exists in the primary buffer only. Row numbers belong to a buffer, and nothing has been
  // deleted here.
  EXPECT_THROW(ds.getitemstring(1, "emp_name", DwBuffer::Delete), RuntimeError);
  ds.setitem(1, "emp_name", Value("Ann"));
  EXPECT_THROW(ds.getitemnumber(1, "emp_name"), RuntimeError);
  // The run time's dispatcher ends the script that made the error, not the program.
  NonVisualObject script("n_script");
  bool after = false;
  // Row 5 does not exist, so the getter throws and the assignment after it must not run.
  script.on_event("go", [&] {
    ds.getitemstring(5, "emp_name");
    after = true;
  });
  script.trigger_event("go");
  EXPECT_FALSE(after);
  // Exactly one error is recorded: those caught by EXPECT_THROW above never reached the
  // dispatcher.
  EXPECT_EQ(app().errors().size(), 1u);
}

TEST_F(Rows, ImportStringAppendsTabSeparatedLines) {
  DataStore list;
  ASSERT_EQ(list.set_dataobject("dw_printerlist"), 1);
  EXPECT_EQ(list.importstring(app().printers().printer_list()), 2);
  EXPECT_EQ(column_values(list, "printername"), (std::vector<std::string>{"HP LaserJet", "Epson"}));
  EXPECT_EQ(list.getitemstring(2, "printerport"), "LPT2:");
  // Four lines make four rows. The carriage return before a line feed is dropped, the blank line
  // becomes a row whose first column is "", the fourth field of the P5 line is ignored as there is
  // no column for it, and the final line feed starts no further row.
  EXPECT_EQ(list.importstring("P3\tdrv\tCOM1\r\nP4\n\nP5\tdrv\tport\textra\n"), 4);
  EXPECT_EQ(column_values(list, "printername"), (std::vector<std::string>{"HP LaserJet", "Epson", "P3", "P4", "", "P5"}));
  EXPECT_EQ(list.getitemstring(3, "printerport"), "COM1");
  // The P4 line ends after its first field; columns it does not reach are null, not empty texts.
  EXPECT_EQ(list.getitemstring(4, "printerdriver"), std::nullopt);
  EXPECT_EQ(list.rowcount(), 6);
  EXPECT_EQ(list.importstring(""), 0);
  EXPECT_EQ(list.getitemstatus(1, ""), DwItemStatus::NewModified);

  DataStore emp;
  ASSERT_EQ(emp.set_dataobject("d_emp"), 1);
  // The first line is good and the second has a text in the salary column. The import is all or
  // nothing: it answers -4 and keeps neither row.
  EXPECT_EQ(emp.importstring("1\tAnn\tD1\t\n2\tBea\tD1\tnot a number\n"), -4);
  EXPECT_EQ(emp.rowcount(), 0);
  EXPECT_EQ(emp.importstring("1\tAnn\tD1\t\n"), 1);
  // An empty field in a number column is read as null, not as an error or 0.
  EXPECT_EQ(emp.getitemnumber(1, "salary"), std::nullopt);
  DataStore empty;
  // Without a DataObject there are no columns to fill, so the import is refused.
  EXPECT_EQ(empty.importstring("x\n"), -1);
}

// Follows the order of the refresh: a blank row is inserted, the report's rows are copied in front
// of it, and the last row, which is then the blank one, is deleted.
TEST_F(Rows, RowsCopyFillsTheNestedReportAsTheRefreshDoes) {
  DataStore report, page;
  ASSERT_EQ(report.set_dataobject("d_emp"), 1);
  ASSERT_EQ(report.importstring(employees(25)), 25);
  Ref<DataWindowChild> child;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 0, child));
  EXPECT_EQ(child->insertrow(0), 1);
  EXPECT_EQ(report.rowscopy(1, report.rowcount(), DwBuffer::Primary, *child, 1, DwBuffer::Primary), 1);
  // The blank row was pushed from 1 to 26 by the 25 copies, so deleting the last row removes it
  // and no copy.
  EXPECT_EQ(child->deleterow(child->rowcount()), 1);
  EXPECT_EQ(child->rowcount(), 25);
  EXPECT_EQ(column_values(*child, "emp_name"), column_values(report, "emp_name"));
  // Copied rows count as new and set in their target. The deleted blank row was New, so it leaves
  // nothing in the delete buffer.
  EXPECT_EQ(child->getitemstatus(1, ""), DwItemStatus::NewModified);
  EXPECT_EQ(child->deletedcount(), 0);

  // Three bad ranges: a start of 0, an end before the start, and an end of 26 in a report of 25
  // rows. Together with the copy to an object of other columns below, they must leave the target's
  // 25 rows alone.
  EXPECT_EQ(report.rowscopy(0, 3, DwBuffer::Primary, *child, 1, DwBuffer::Primary), -1);
  EXPECT_EQ(report.rowscopy(3, 2, DwBuffer::Primary, *child, 1, DwBuffer::Primary), -1);
  EXPECT_EQ(report.rowscopy(1, 26, DwBuffer::Primary, *child, 1, DwBuffer::Primary), -1);
  DataStore list;
  list.set_dataobject("dw_printerlist");
  EXPECT_EQ(report.rowscopy(1, 1, DwBuffer::Primary, list, 1, DwBuffer::Primary), -1);
  EXPECT_EQ(child->rowcount(), 25);
  // Past the end appends.
  EXPECT_EQ(report.rowscopy(2, 3, DwBuffer::Primary, *child, 99, DwBuffer::Primary), 1);
  // Rows 2 and 3 of the report went behind the 25 present ones, as rows 26 and 27.
  EXPECT_EQ(child->getitemstring(27, "emp_name"), "Emp 3");
}

// Everything a script can read of a report's rows.
std::string rows_seen(const DataWindowBase& dw) {
  // The list has to be static: the lambda below uses it without capturing it, and the order of the
  // names is the column order it indexes by.
  static const std::vector<std::string> names = {"emp_id", "emp_name", "salary"};
  return dwtest::rows_seen(dw, names, [](const DataWindowBase& d, long row, std::size_t column, DwBuffer b,
                                         bool original) {
    return d.getitemstring(row, names[column], b, original).value_or("<null>");
  });
}

// The print page's refresh copies every row of the report to the front of its nested report: the copies must
// behave as copies of their own whichever side changes afterwards, exactly as copies made row by row.
TEST_F(Rows, CopiesOfEveryRowStayApartFromTheirSourceWhicheverSideChanges) {
  // Each change is made to two pairs of report and copy, one filled by a single copy of every row
  // and one filled in pieces. Both pairs must end up reading the same on both sides.
  struct Case {
    const char* what;
    bool on_copy;  // the change is made to the nested report, else to the report
    std::function<void(DataWindowBase&)> change;
  };
  // Most changes come twice, once for each side, because a change on the source and one on the
  // copy both have to leave the other side alone. The last two copy rows within one object, where
  // source and target are the same buffer.
  const Case cases[] = {
      {"set an item", false, [](DataWindowBase& d) { d.setitem(2, "emp_name", Value("Changed")); }},
      {"set an item", true, [](DataWindowBase& d) { d.setitem(2, "emp_name", Value("Changed")); }},
      {"delete a row", false, [](DataWindowBase& d) { d.deleterow(1); }},
      {"delete a row", true, [](DataWindowBase& d) { d.deleterow(3); }},
      {"insert a row in front", false, [](DataWindowBase& d) { d.insertrow(1); }},
      {"insert a row in front", true, [](DataWindowBase& d) { d.insertrow(1); }},
      {"append rows", false, [](DataWindowBase& d) { d.importstring("9\tNew\tD9\t9\n"); }},
      {"append rows", true, [](DataWindowBase& d) { d.importstring("9\tNew\tD9\t9\n"); }},
      {"reset", false, [](DataWindowBase& d) { d.reset(); }},
      {"reset", true, [](DataWindowBase& d) { d.reset(); }},
      {"reset the update flags", false, [](DataWindowBase& d) { d.resetupdate(); }},
      {"reset the update flags", true, [](DataWindowBase& d) { d.resetupdate(); }},
      {"copy some of its rows to itself", true,
       [](DataWindowBase& d) { d.rowscopy(2, 3, DwBuffer::Primary, d, 1, DwBuffer::Primary); }},
      {"copy all of its rows to itself", false,
       [](DataWindowBase& d) { d.rowscopy(1, d.rowcount(), DwBuffer::Primary, d, 1, DwBuffer::Primary); }},
  };
  // The report's rows as retrieved and then worked on: not modified, modified, new.
  auto report = [&](DataStore& ds) {
    // Gives five rows: row 1 changed since the reset, rows 2 to 4 not modified, row 5 new. The
    // reset must come before setitem and insertrow, or every row would be new.
    ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
    ds.importstring(employees(4));
    ds.resetupdate();
    ds.setitem(1, "salary", Value(5));
    ds.insertrow(0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.on_copy ? " on the copies" : " on the report"));
    // The refresh: every row to the front of the nested report at once.
    DataStore shared_report, shared_page;
    report(shared_report);
    Ref<DataWindowChild> shared_copy;
    ASSERT_NO_FATAL_FAILURE(employees_on_print_page(shared_page, 0, shared_copy));
    shared_copy->insertrow(0);
    ASSERT_EQ(shared_report.rowscopy(1, 5, DwBuffer::Primary, *shared_copy, 1, DwBuffer::Primary), 1);
    // The blank row now stands sixth, behind the five copies; removing it leaves the same rows as
    // the copy made in pieces.
    shared_copy->deleterow(shared_copy->rowcount());
    // The same rows copied in two pieces, each row copied on its own.
    DataStore own_report, own_page;
    report(own_report);
    Ref<DataWindowChild> own_copy;
    ASSERT_NO_FATAL_FAILURE(employees_on_print_page(own_page, 0, own_copy));
    // Rows 1 and 2 go into the empty report, and rows 3 to 5 follow because 99 lies past the end.
    // The order is the same as in the single copy.
    ASSERT_EQ(own_report.rowscopy(1, 2, DwBuffer::Primary, *own_copy, 1, DwBuffer::Primary), 1);
    ASSERT_EQ(own_report.rowscopy(3, 5, DwBuffer::Primary, *own_copy, 99, DwBuffer::Primary), 1);
    // Values only before the change: reading statuses of the copies makes rows of their own.
    ASSERT_EQ(column_values(*shared_copy, "emp_name"), column_values(*own_copy, "emp_name"));
    // Both pairs must look alike before the change, so that a difference afterwards can only come
    // from the change itself.
    ASSERT_EQ(shared_copy->render_page(1), own_copy->render_page(1));

    // The casts give both branches one type: the nested report and the DataStore are different
    // classes that meet only in their base.
    c.change(c.on_copy ? static_cast<DataWindowBase&>(*shared_copy) : shared_report);
    c.change(c.on_copy ? static_cast<DataWindowBase&>(*own_copy) : own_report);
    // Both sides are compared, not only the one that changed. A change that leaked through shared
    // rows would show on the side that should have stayed as it was.
    EXPECT_EQ(rows_seen(shared_report), rows_seen(own_report));
    EXPECT_EQ(rows_seen(*shared_copy), rows_seen(*own_copy));
    EXPECT_EQ(shared_copy->render_page(1), own_copy->render_page(1));
  }
}

TEST_F(Rows, CopiesOutliveTheReportTheyCameFrom) {
  DataStore page;
  Ref<DataWindowChild> copy;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 0, copy));
  {
    // The report lives only inside this block, so the copies are read after their source has been
    // destroyed.
    DataStore report;
    report.set_dataobject("d_emp");
    report.importstring(employees(3));
    ASSERT_EQ(report.rowscopy(1, 3, DwBuffer::Primary, *copy, 1, DwBuffer::Primary), 1);
  }
  EXPECT_EQ(column_values(*copy, "emp_name"), (std::vector<std::string>{"Emp 1", "Emp 2", "Emp 3"}));
  // And copies of copies are copies too.
  DataStore again;
  again.set_dataobject("d_emp");
  // The second copy is taken before the first is changed. Row 1 must still read "Emp 1" here
  // although it now reads "Changed" in the report it came from.
  ASSERT_EQ(copy->rowscopy(1, 3, DwBuffer::Primary, again, 1, DwBuffer::Primary), 1);
  copy->setitem(1, "emp_name", Value("Changed"));
  EXPECT_EQ(again.getitemstring(1, "emp_name"), "Emp 1");
  EXPECT_EQ(again.getitemstatus(1, ""), DwItemStatus::NewModified);
}

TEST_F(Rows, TheCurrentRowFollowsInsertsAndDeletes) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  // 0 means that there is no current row; the first rows imported make row 1 current.
  EXPECT_EQ(ds.getrow(), 0);
  ds.importstring(employees(5));
  EXPECT_EQ(ds.getrow(), 1);
  EXPECT_EQ(ds.setrow(4), 1);
  // Row 6 of 5 and row 0 are refused, and a refused setrow leaves the current row at 4.
  EXPECT_EQ(ds.setrow(6), -1);
  EXPECT_EQ(ds.setrow(0), -1);
  EXPECT_EQ(ds.getrow(), 4);
  // The current row stays on its data, not on its number. A row inserted in front moves Emp 4 from
  // 4 to 5, and deleting row 2, which is Emp 1, moves it back to 4.
  ds.insertrow(1);
  EXPECT_EQ(ds.getrow(), 5);
  ds.deleterow(2);
  EXPECT_EQ(ds.getrow(), 4);
  EXPECT_EQ(ds.getitemstring(4, "emp_name"), "Emp 4");
  EXPECT_EQ(ds.deleterow(0), 1);  // the current row
  EXPECT_EQ(ds.rowcount(), 4);
  EXPECT_EQ(ds.accepttext(), 1);
}

class Sharing : public DwTest {};

TEST_F(Sharing, TheSecondaryShowsThePrimarysRows) {
  DataStore primary;
  DataWindow secondary("dw_print");
  ASSERT_EQ(primary.set_dataobject("d_emp"), 1);
  primary.importstring(employees(3));
  // The definition is set by name on the secondary first: sharing hands over rows, not the
  // definition, and objects of different columns cannot share.
  ASSERT_EQ(secondary.set_dataobject(primary.dataobject()), 1);
  EXPECT_EQ(primary.sharedata(secondary), 1);
  EXPECT_EQ(secondary.rowcount(), 3);
  // There is one set of rows, so a change through the secondary is the primary's change, and a row
  // added by the primary is counted by the secondary.
  secondary.setitem(2, "emp_name", Value("Changed"));
  EXPECT_EQ(primary.getitemstring(2, "emp_name"), "Changed");
  primary.insertrow(0);
  EXPECT_EQ(secondary.rowcount(), 4);
  // Each keeps its own definition and current row.
  secondary.modify("emp_name.visible=0");
  EXPECT_EQ(primary.describe("emp_name.visible"), "1");
  secondary.setrow(3);
  EXPECT_EQ(primary.getrow(), 1);
  EXPECT_EQ(secondary.getrow(), 3);
}

// Covers both orders of destruction: first the primary goes while its secondary lives on, then the
// secondary goes while the primary lives on.
TEST_F(Sharing, DestroyingEitherSideEndsTheShareCleanly) {
  DataWindow secondary("dw_print");
  secondary.set_dataobject("d_emp");
  {
    auto primary = std::make_unique<DataStore>();
    primary->set_dataobject("d_emp");
    primary->importstring(employees(4));
    ASSERT_EQ(primary->sharedata(secondary), 1);
    EXPECT_EQ(secondary.rowcount(), 4);
  }
  // The rows belonged to the primary and went with it. The secondary keeps its definition, so it
  // can take rows of its own, and it no longer takes part in a share that sharedataoff could end.
  EXPECT_EQ(secondary.rowcount(), 0);
  EXPECT_EQ(secondary.insertrow(0), 1);
  EXPECT_EQ(secondary.sharedataoff(), -1);

  DataStore primary;
  primary.set_dataobject("d_emp");
  primary.importstring(employees(2));
  {
    auto other = std::make_unique<DataWindow>("dw_other");
    other->set_dataobject("d_emp");
    ASSERT_EQ(primary.sharedata(*other), 1);
  }
  // The other way round nothing is lost: the primary keeps its two rows and the next insert
  // becomes row 3.
  EXPECT_EQ(primary.rowcount(), 2);
  EXPECT_EQ(primary.sharedataoff(), -1);  // the only secondary has gone
  EXPECT_EQ(primary.insertrow(0), 3);
}

TEST_F(Sharing, ShareDataOffAndANewDataObjectEndTheShare) {
  DataStore primary;
  DataWindow a("dw_a"), b("dw_b");
  for (DataWindowBase* d : std::initializer_list<DataWindowBase*>{&primary, &a, &b}) d->set_dataobject("d_emp");
  primary.importstring(employees(3));
  ASSERT_EQ(primary.sharedata(a), 1);
  ASSERT_EQ(a.sharedata(b), 1);  // sharing from a secondary shares the primary's rows
  EXPECT_EQ(b.rowcount(), 3);
  EXPECT_EQ(a.sharedataoff(), 1);
  // Leaving the share empties a but not b, although b was shared from a: b is tied to the
  // primary's rows, not to a.
  EXPECT_EQ(a.rowcount(), 0);
  EXPECT_EQ(b.rowcount(), 3);
  // Setting the DataObject ends the share even when the name is the one already set.
  b.set_dataobject("d_emp");
  EXPECT_EQ(b.rowcount(), 0);
  EXPECT_EQ(primary.rowcount(), 3);
  ASSERT_EQ(primary.sharedata(a), 1);
  // Called on the primary, it releases its secondary, which loses the rows, while the primary
  // keeps them.
  EXPECT_EQ(primary.sharedataoff(), 1);
  EXPECT_EQ(a.rowcount(), 0);
  EXPECT_EQ(primary.rowcount(), 3);

  DataWindow list("dw_list");
  list.set_dataobject("dw_printerlist");
  // Refused because the columns differ; the next call is refused because an object cannot be its
  // own secondary.
  EXPECT_EQ(primary.sharedata(list), -1);
  EXPECT_EQ(primary.sharedata(primary), -1);
}

// Tests of getfullstate and setfullstate. The helpers build rows of mixed statuses, offer a blob
// in its two forms, and reduce an object to its bytes for comparison.
class FullState : public DwTest {
 protected:
  // Rows in every status: not modified, modified, new, and one deleted.
  void worked_rows(DataStore& ds) {
    // Leaves four rows and one deleted: Emp 1 not modified, row 2 changed from "Emp 2", Emp 3 not
    // modified, a new empty row, and Emp 4 in the delete buffer. Without the reset before the
    // changes, Emp 4 would not be kept on deletion.
    ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
    ds.importstring(employees(4));
    ds.resetupdate();
    ds.setitem(2, "emp_name", Value("Changed"));
    ds.deleterow(4);
    ds.insertrow(0);
  }
  // A blob as getfullstate fills it, and a blob of the same bytes: each sets the same state.
  static std::vector<std::pair<const char*, Blob>> both_ways(const Blob& taken) {
    // The second blob is built from the bytes alone, so its state has to be parsed; the first
    // still carries the object that getfullstate put into it.
    return {{"as taken", taken}, {"from its bytes", Blob(taken.bytes())}};
  }
  static std::string bytes_of(const DataWindowBase& dw) {
    Blob blob;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(dw.getfullstate(blob), 1) << dw.last_error();
    return blob.bytes();
  }
};

TEST_F(FullState, ADataStoreArrivesWholeInAnotherControl) {
  DataStore ds;
  worked_rows(ds);
  ds.setrow(2);
  // Inside a quoted text a tilde keeps the next quote from ending it, so the text is stored as Pay
  // 'net'.
  ASSERT_EQ(ds.modify("emp_name.visible=0 emp_name_t.visible=0 salary.x=1500 salary_t.text='Pay ~'net~''"), "");
  ds.object("datawindow.print.orientation") = Value(1);

  // Read before the loop, because the loop adds a row to ds on each pass.
  const std::vector<std::string> names = column_values(ds, "emp_name");
  Blob taken;
  ASSERT_EQ(ds.getfullstate(taken), 1);
  for (auto& [way, blob] : both_ways(taken)) {
    SCOPED_TRACE(way);
    DataWindow dw("dw_print");
    // The title belongs to the control and not to the state, so it must survive setfullstate.
    dw.title = "kept";
    ASSERT_EQ(dw.setfullstate(blob), 1);
    EXPECT_EQ(dw.dataobject(), "d_emp");
    EXPECT_EQ(dw.describe("emp_name.visible emp_name_t.visible salary.x salary_t.text datawindow.print.orientation"),
              "0\n0\n1500\nPay 'net'\n1");
    EXPECT_EQ(dw.describe("datawindow.Objects"), ds.describe("datawindow.Objects"));
    EXPECT_EQ(dw.rowcount(), 4);
    EXPECT_EQ(column_values(dw, "emp_name"), names);
    EXPECT_EQ(dw.getitemstatus(2, ""), DwItemStatus::DataModified);
    EXPECT_EQ(dw.getitemstring(2, "emp_name", DwBuffer::Primary, true), "Emp 2");
    EXPECT_EQ(dw.getitemstatus(4, ""), DwItemStatus::New);
    EXPECT_EQ(dw.deletedcount(), 1);
    EXPECT_EQ(dw.getitemnumber(1, "salary"), 1001);
    EXPECT_EQ(dw.getrow(), 2);
    EXPECT_EQ(*dw.title, "kept");

    // Taken once: later changes to the DataStore do not reach the control.
    ds.insertrow(0);
    EXPECT_EQ(dw.rowcount(), 4);
  }
}

// A state set from a blob getfullstate filled takes the rows from the object taken (the preview's intake of a
// DataStore); it must be the state of the moment it was taken, whatever either side does before or after.
TEST_F(FullState, AStateSetFromItsBlobIsTheStateTakenWhateverChangesAroundIt) {
  DataStore ds, reference;
  // The same steps on a second DataStore give the expected rows without reading ds, whose own rows
  // change after the blob is taken.
  worked_rows(ds);
  worked_rows(reference);
  Blob blob;
  ASSERT_GT(ds.getfullstate(blob), 0);
  const std::string expected = rows_seen(reference);
  // The source changes after writing: the bytes still hold what was written.
  ds.setitem(1, "emp_name", Value("After"));
  // Both changes come after the state was taken and before it is first used, so they must not show
  // in any control set from the blob.
  ds.deleterow(2);
  DataWindow first("dw_first");
  ASSERT_EQ(first.setfullstate(blob), 1) << first.last_error();
  EXPECT_EQ(rows_seen(first), expected);
  // Either side's changes stay on that side.
  first.setitem(1, "salary", Value(5));
  ds.insertrow(1);
  // Guards the comparison itself: the change to first has to be visible, or the equality checked
  // for second would prove little.
  EXPECT_NE(rows_seen(first), expected);
  DataWindow second("dw_second");
  ASSERT_EQ(second.setfullstate(blob), 1) << second.last_error();
  EXPECT_EQ(rows_seen(second), expected);
  EXPECT_EQ(first.getitemstring(1, "emp_name"), "Emp 1");
  // The changed row stands second because a row was inserted in front of it.
  EXPECT_EQ(ds.getitemstring(2, "emp_name"), "After");

  // Bytes of the same length that differ are read as they are.
  ASSERT_GT(reference.getfullstate(blob), 0);
  std::string other = blob.bytes();
  // Only the first match is replaced. It is the item's present value, which is why the original
  // further down still reads "Emp 1".
  other.replace(other.find("Emp 1"), 5, "Emp 9");
  DataWindow third("dw_third");
  ASSERT_EQ(third.setfullstate(other), 1) << third.last_error();
  EXPECT_EQ(third.getitemstring(1, "emp_name"), "Emp 9");
  EXPECT_EQ(third.getitemstring(1, "emp_name", DwBuffer::Primary, true), "Emp 1");
}

// Only a blob whose bytes are unchanged takes the rows of the object taken: its bytes changed anywhere, in the
// blob itself and to the same length, are read as they now are.
TEST_F(FullState, WrittenBytesChangedInPlaceAreReadAsTheyNowAre) {
  DataStore ds;
  worked_rows(ds);
  ds.setrow(2);
  struct Edit {
    const char* from;
    const char* to;
    std::function<void(const DataWindowBase&)> check;
  };
  // One edit for each place a change could be missed: a row of the primary buffer, a row of the
  // delete buffer, and the current row. Each replacement is as long as the text it replaces, so
  // the size gives no hint.
  const Edit edits[] = {
      {"\"Emp 1\"", "\"Emp 9\"", [](const DataWindowBase& d) { EXPECT_EQ(d.getitemstring(1, "emp_name"), "Emp 9"); }},
      {"\"Emp 4\"", "\"Emp 8\"",
       [](const DataWindowBase& d) { EXPECT_EQ(d.getitemstring(1, "emp_name", DwBuffer::Delete), "Emp 8"); }},
      {"\"current_row\":2", "\"current_row\":3", [](const DataWindowBase& d) { EXPECT_EQ(d.getrow(), 3); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.to);
    Blob blob;
    ASSERT_GT(ds.getfullstate(blob), 0);
    // edit() hands out the bytes for writing and in doing so drops the object taken, as the null
    // content below shows. From here on the bytes are the only state the blob has.
    std::string& bytes = blob.edit();
    const auto at = bytes.find(e.from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::strlen(e.from), e.to);
    EXPECT_EQ(blob.content(), nullptr);
    DataWindow copy("dw_copy");
    ASSERT_EQ(copy.setfullstate(blob), 1) << copy.last_error();
    e.check(copy);
  }
  // Read but unchanged, the blob sets the state taken.
  Blob blob;
  ASSERT_GT(ds.getfullstate(blob), 0);
  ASSERT_NE(blob.bytes().find("\"Emp 1\""), std::string::npos);
  // Reading through bytes() is no edit: the blob keeps the object taken.
  EXPECT_NE(blob.content(), nullptr);
  DataWindow same("dw_same");
  ASSERT_EQ(same.setfullstate(blob), 1);
  EXPECT_EQ(same.getitemstring(1, "emp_name"), "Emp 1");
  EXPECT_EQ(same.getitemstring(1, "emp_name", DwBuffer::Delete), "Emp 4");
  EXPECT_EQ(same.getrow(), 2);
}

// A state is written a block at a time: one of many blocks, with an item longer than a block, reads back
// whole, as taken, from its bytes and from its bytes changed by one byte at their end.
TEST_F(FullState, AStateOfManyBlocksArrivesWhole) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ds.importstring(employees(3000));
  // 170003 bytes in one item, with a three-byte character in the middle that must not be torn or
  // lost where blocks meet.
  const std::string long_name = std::string(100000, 'x') + "\xe6\x96\x87" + std::string(70000, 'y');
  ASSERT_EQ(ds.setitem(1500, "emp_name", Value(long_name)), 1);
  Blob taken;
  ASSERT_GT(ds.getfullstate(taken), 0);
  // Makes sure the state really is large; with a smaller one the test would pass without showing
  // anything about blocks.
  ASSERT_GT(taken.size(), 300000u);
  auto ways = both_ways(taken);
  ways.emplace_back("changed", taken.bytes());
  for (auto& [way, blob] : ways) {
    SCOPED_TRACE(way);
    const bool changed = std::string_view(way) == "changed";
    if (changed) {
      std::string& bytes = blob.edit();
      // Searching from the end finds the last row. Offset 4 is the 3 after "Emp ", so the name
      // becomes "Emp 9000" with the length unchanged.
      const auto at = bytes.rfind("Emp 3000");
      ASSERT_NE(at, std::string::npos);
      bytes[at + 4] = '9';
    }
    DataWindow copy("dw_copy");
    ASSERT_EQ(copy.setfullstate(blob), 1) << copy.last_error();
    ASSERT_EQ(copy.rowcount(), 3000);
    EXPECT_EQ(copy.getitemstring(1500, "emp_name"), long_name);
    EXPECT_EQ(copy.getitemstring(2999, "emp_name"), "Emp 2999");
    EXPECT_EQ(copy.getitemstring(3000, "emp_name"), changed ? "Emp 9000" : "Emp 3000");
    // The salary is 1000 more than the employee's number, so the last row's item shows that rows
    // and columns have not slipped.
    EXPECT_EQ(copy.getitemnumber(3000, "salary"), 4000);
  }
}

TEST_F(FullState, NestedReportsTravelWithTheirState) {
  DataStore page;
  Ref<DataWindowChild> child;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 3, child, "title_main.text='Report'"));
  // A change to the nested report's own definition, which must travel along with its rows and the
  // page's settings.
  child->modify("emp_id.x=0");
  Blob taken;
  page.getfullstate(taken);
  for (auto& [way, blob] : both_ways(taken)) {
    SCOPED_TRACE(way);
    DataStore copy;
    ASSERT_EQ(copy.setfullstate(blob), 1);
    Ref<DataWindowChild> copied;
    ASSERT_EQ(copy.getchild("rpt", copied), 1);
    EXPECT_EQ(copied->rowcount(), 3);
    EXPECT_EQ(copied->describe("emp_id.x"), "0");
    EXPECT_EQ(copy.describe("title_main.text rpt.dataobject"), "Report\nd_emp");
  }
}

// The bytes are written when first read, and hold the state of the moment it was taken: what the report,
// its definition and its nested report do afterwards is not in them.
TEST_F(FullState, ABlobsBytesHoldTheStateOfTheMomentItWasTaken) {
  DataStore page;
  Ref<DataWindowChild> child;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 4, child, "title_main.text='Report'"));
  // Without this reset the rows would still be new: the changed item would have no stored original
  // and the deleted row would not be kept, so the state would hold less.
  child->resetupdate();
  child->setitem(2, "emp_name", Value("Changed"));
  child->deleterow(4);
  child->setrow(2);
  // The expected bytes come from a blob of their own. The one under test is taken next and its
  // bytes stay unread until everything has changed.
  const std::string then = bytes_of(page);

  Blob blob;
  ASSERT_EQ(page.getfullstate(blob), 1);
  ASSERT_EQ(page.modify("title_main.text='Later' datawindow.print.orientation=1"), "");
  ASSERT_EQ(child->modify("emp_name.visible=0"), "");
  child->setitem(1, "emp_name", Value("Later"));
  child->deleterow(2);
  child->setrow(1);
  // Confirms that the changes alter a state taken now; otherwise equal bytes below would say
  // nothing.
  ASSERT_NE(bytes_of(page), then);
  // Copied before the bytes are first read, so both blobs have to give the state of that moment,
  // whichever is read first.
  const Blob copied = blob;
  EXPECT_EQ(blob.bytes(), then);
  EXPECT_EQ(copied.bytes(), then);

  // Taken again, a state changed since is what the blob holds.
  ASSERT_EQ(page.getfullstate(blob), 1);
  DataStore copy;
  ASSERT_EQ(copy.setfullstate(blob), 1);
  EXPECT_EQ(copy.describe("title_main.text"), "Later");
  // The blob was filled a second time, and the new state must replace the earlier one completely.
  EXPECT_EQ(bytes_of(copy), bytes_of(page));
}

// A state set from its blob as taken shares the report's definitions, its nested reports' too, until either
// side changes one: a change on one side is seen neither on the other nor in the blob's bytes.
TEST_F(FullState, DefinitionsHandedOverStayApartFromTheirSource) {
  DataStore page;
  Ref<DataWindowChild> child;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 3, child, "title_main.text='Report'"));
  const std::string then = bytes_of(page);
  Blob blob;
  ASSERT_EQ(page.getfullstate(blob), 1);

  DataStore first;
  ASSERT_EQ(first.setfullstate(blob), 1) << first.last_error();
  Ref<DataWindowChild> first_child;
  ASSERT_EQ(first.getchild("rpt", first_child), 1);
  // The first copy changes its own definition and its nested report's. The page and its child are
  // then read to see that neither change came back.
  ASSERT_EQ(first.modify("title_main.text='First' datawindow.print.orientation=1"), "");
  ASSERT_EQ(first_child->modify("emp_name.visible=0"), "");
  EXPECT_EQ(page.describe("title_main.text datawindow.print.orientation"), "Report\n0");
  EXPECT_EQ(child->describe("emp_name.visible"), "1");

  // Set from the same blob after the first copy was changed, and followed by changes to the page.
  // It must show neither side's changes.
  DataStore second;
  ASSERT_EQ(second.setfullstate(blob), 1) << second.last_error();
  ASSERT_EQ(page.modify("title_main.text='Later'"), "");
  ASSERT_EQ(child->modify("salary.x=5"), "");
  Ref<DataWindowChild> second_child;
  ASSERT_EQ(second.getchild("rpt", second_child), 1);
  EXPECT_EQ(second.describe("title_main.text datawindow.print.orientation"), "Report\n0");
  // 1400 is the salary column's position as taken; the page's child has moved its own to 5.
  EXPECT_EQ(second_child->describe("emp_name.visible salary.x"), "1\n1400");
  EXPECT_EQ(first.describe("title_main.text datawindow.print.orientation"), "First\n1");
  EXPECT_EQ(first_child->describe("emp_name.visible salary.x"), "0\n1400");
  // The bytes are read here for the first time, after both sides have changed, and must still
  // equal those written at the start.
  EXPECT_EQ(blob.bytes(), then);
  EXPECT_EQ(bytes_of(second), then);
}

TEST_F(FullState, ABlobThatIsNoStateChangesNothing) {
  DataStore ds;
  ds.set_dataobject("d_emp");
  ds.importstring(employees(2));
  const std::string good = bytes_of(ds);
  // Input that fails at different depths: nothing at all, no JSON, an object without fields, a
  // state cut in half, and a right heading with no content behind it.
  for (std::string bad : {std::string(), std::string("garbage"), std::string("{}"), good.substr(0, good.size() / 2),
                          std::string(R"({"format":"pb-datawindow-state","version":1})")}) {
    EXPECT_EQ(ds.setfullstate(bad), -1);
    EXPECT_EQ(ds.rowcount(), 2);
    EXPECT_EQ(ds.dataobject(), "d_emp");
  }
  // A row that does not match its columns.
  std::string tampered = good;
  auto at = tampered.find("\"Emp 1\"");
  ASSERT_NE(at, std::string::npos);
  // One quoted value becomes two, so the row has a value more than there are columns. The JSON is
  // still well formed; only the check against the columns can refuse it.
  tampered.replace(at, 7, "\"Emp 1\",\"extra\"");
  EXPECT_EQ(ds.setfullstate(tampered), -1);
  EXPECT_EQ(ds.rowcount(), 2);
}

TEST_F(FullState, EveryByteOfEveryTextTravelsWhateverItsEncoding) {
  // Texts that are not UTF-8: a stray byte, a GBK word, every byte alone and all of them in a row.
  std::vector<std::string> texts = {"1\xff", "\x84", "\xb4\xf2", "打印", "{\"$bytes\":\"ff\"}", std::string("a\0b", 3)};
  std::string all;
  // Adds 256 texts of one byte each, zero included, and collects the same bytes in order as one
  // text.
  for (int b = 0; b < 256; ++b) {
    texts.emplace_back(1, static_cast<char>(b));
    all += static_cast<char>(b);
  }
  texts.push_back(all);
  texts.push_back(all + all.substr(0, 128));

  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ASSERT_EQ(ds.importstring("1\t\xff"), 1);  // the reproducer as it was found
  // The reset makes the missing dept an original null. Changing it next gives an item whose
  // present value needs escaping while its original is null.
  ds.resetupdate();
  ds.setitem(1, "dept", Value(all));  // a changed value next to its original
  // insertrow(0) returns the number of the row it appended. The imported row is row 1, so text i
  // ends up in row i + 2, which the check below relies on.
  for (const std::string& t : texts) ds.setitem(ds.insertrow(0), "emp_name", Value(t));
  ASSERT_EQ(ds.modify("emp_name_t.text=" + quote("\x84") + " salary_t.text=" + quote(all) +
                      " datawindow.print.filename=" + quote("\xb4\xf2.prn")),
            "");
  DataStore nested;
  ASSERT_EQ(nested.set_dataobject("dw_general_print"), 1);
  ASSERT_EQ(nested.modify("rpt.dataobject='d_emp' title_main.text=" + quote(all)), "");
  Ref<DataWindowChild> child;
  ASSERT_EQ(nested.getchild("rpt", child), 1);
  child->setitem(child->insertrow(0), "emp_name", Value("\xb4\xf2"));

  Blob taken;
  ASSERT_GT(ds.getfullstate(taken), 0) << ds.last_error();
  for (auto& [way, blob] : both_ways(taken)) {
    SCOPED_TRACE(way);
    DataStore copy;
    ASSERT_EQ(copy.setfullstate(blob), 1) << copy.last_error();
    EXPECT_EQ(column_values(copy, "emp_name"), column_values(ds, "emp_name"));
    EXPECT_EQ(copy.getitemstring(1, "emp_name"), "\xff");
    EXPECT_EQ(copy.getitemstring(1, "dept"), all);
    // The import line had no third field, so the original is null and must not come back as an
    // empty text.
    EXPECT_EQ(copy.getitemstring(1, "dept", DwBuffer::Primary, true), std::nullopt);
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(copy.getitemstring(static_cast<long>(i) + 2, "emp_name"), texts[i]) << "text " << i;
    EXPECT_EQ(copy.describe("emp_name_t.text"), "\x84");
    EXPECT_EQ(copy.describe("salary_t.text"), all);
    EXPECT_EQ(copy.describe("datawindow.print.filename"), "\xb4\xf2.prn");
  }
  // Texts that are UTF-8 are written as they are.
  EXPECT_NE(taken.bytes().find("打印"), std::string::npos);

  ASSERT_GT(nested.getfullstate(taken), 0) << nested.last_error();
  for (auto& [way, blob] : both_ways(taken)) {
    SCOPED_TRACE(way);
    DataStore nested_copy;
    ASSERT_EQ(nested_copy.setfullstate(blob), 1) << nested_copy.last_error();
    EXPECT_EQ(nested_copy.describe("title_main.text"), all);
    Ref<DataWindowChild> copied;
    ASSERT_EQ(nested_copy.getchild("rpt", copied), 1);
    EXPECT_EQ(copied->getitemstring(1, "emp_name"), "\xb4\xf2");
  }

  // A name that is no DataObject's still travels.
  DataStore unnamed;
  // The call fails, yet the object keeps the name it was given. The state carries that name, and
  // setting it must work although no such DataObject is defined.
  EXPECT_EQ(unnamed.set_dataobject("\xff"), -1);
  ASSERT_GT(unnamed.getfullstate(taken), 0) << unnamed.last_error();
  for (auto& [way, blob] : both_ways(taken)) {
    SCOPED_TRACE(way);
    DataStore copy;
    ASSERT_EQ(copy.setfullstate(blob), 1) << copy.last_error();
    EXPECT_EQ(copy.dataobject(), "\xff");
  }
}

TEST_F(FullState, AStateWrittenBeforeBytesWereEscapedStillLoads) {
  dw::define("d_pair", R"j({"columns": [{"name": "a", "type": "char(5)"}, {"name": "n", "type": "long"}]})j");
  // A written-out state with plain UTF-8 texts and none of the "$bytes" objects used for other
  // bytes. Its definition sets a detail height that d_pair as defined above does not have, so the
  // height read below can only come from the state.
  const std::string old_state = R"j({"format":"pb-datawindow-state","version":1,"dataobject":"d_pair",
    "definition":{"name":"d_pair","bands":{"detail":{"height":"80"}},
                  "columns":[{"name":"a","type":"char(5)"},{"name":"n","type":"long"}],"objects":[]},
    "primary":[{"status":"newmodified","values":["打印",7],"original":[null,null],"changed":[true,true],"rowid":null},
               {"status":"notmodified","values":["x",null],"original":["x",null],"changed":[false,false],"rowid":12}],
    "delete":[],"filter":[],"current_row":2,"children":{}})j";
  DataStore ds;
  ASSERT_EQ(ds.setfullstate(old_state), 1) << ds.last_error();
  EXPECT_EQ(column_values(ds, "a"), (std::vector<std::string>{"打印", "x"}));
  EXPECT_EQ(ds.getitemnumber(1, "n"), 7);
  EXPECT_EQ(ds.getrow(), 2);
  EXPECT_EQ(ds.describe("datawindow.detail.height"), "80");
  dw::undefine("d_pair");
}

TEST_F(FullState, AStateWhoseNumbersDoNotFitIsRefusedWhole) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ds.importstring(employees(2));
  // The current row is set to 2 so that the field can be found in the bytes and replaced.
  ds.setrow(2);
  const std::string good = bytes_of(ds);
  ASSERT_NE(good.find("\"current_row\":2"), std::string::npos);
  struct Case {
    std::string from, to;
  };
  // Each case changes one field of a good state. Whole-number fields refuse fractions, texts,
  // negative rows and values out of range: 2147483648 is one past the largest row accepted at the
  // end of this test, and 18446744073709551615 is beyond a signed 64-bit number. A version of 1.0
  // is refused for its form alone. The last three are "$bytes" objects with no hex digits, with
  // half a byte, and with no text.
  const Case cases[] = {
      {"\"current_row\":2", "\"current_row\":1e30"},
      {"\"current_row\":2", "\"current_row\":9223372036854775807"},
      {"\"current_row\":2", "\"current_row\":2147483648"},
      {"\"current_row\":2", "\"current_row\":-1"},
      {"\"current_row\":2", "\"current_row\":1.5"},
      {"\"current_row\":2", "\"current_row\":\"2\""},
      {"\"version\":1", "\"version\":1e30"},
      {"\"version\":1", "\"version\":1.0"},
      {"\"rowid\":null", "\"rowid\":1e30"},
      {"\"rowid\":null", "\"rowid\":18446744073709551615"},
      {"\"values\":[1,", "\"values\":[1e30,"},
      {"\"values\":[1,", "\"values\":[18446744073709551615,"},
      {"\"Emp 1\"", "{\"$bytes\":\"zz\"}"},
      {"\"Emp 1\"", "{\"$bytes\":\"f\"}"},
      {"\"Emp 1\"", "{\"$bytes\":7}"},
  };
  // Three rows with the third current, against two rows and row 2 in the state: a load that
  // stopped halfway would show in either number.
  DataStore target;
  ASSERT_EQ(target.set_dataobject("d_emp"), 1);
  target.importstring(employees(3));
  target.setrow(3);
  for (const auto& c : cases) {
    std::string bad = good;
    auto at = bad.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    bad.replace(at, c.from.size(), c.to);
    EXPECT_EQ(target.setfullstate(bad), -1) << c.to;
    // The message must name the call that refused the state.
    EXPECT_NE(target.last_error().find("setfullstate"), std::string::npos) << c.to;
    EXPECT_EQ(target.rowcount(), 3) << c.to;
    EXPECT_EQ(target.getrow(), 3) << c.to;
  }
  // The largest row number a state holds is still one a later insert counts past.
  std::string edge = good;
  // 15 is the length of the text searched for, quotes and colon included.
  edge.replace(edge.find("\"current_row\":2"), 15, "\"current_row\":2147483647");
  ASSERT_EQ(target.setfullstate(edge), 1) << target.last_error();
  EXPECT_EQ(target.insertrow(1), 1);
  EXPECT_EQ(target.insertrow(0), 4);
  // The state has two rows and each insert adds one. The current row answered is the last existing
  // one, 4, and not the huge number that was loaded.
  EXPECT_EQ(target.getrow(), 4);
}

class Children : public DwTest {};

TEST_F(Children, AChildNeverDangles) {
  // Declared outside the block so that it outlives the page and can be tested after the page is
  // gone.
  Ref<DataWindowChild> child;
  {
    DataStore page;
    page.set_dataobject("dw_general_print");
    ASSERT_EQ(page.getchild("rpt", child), 1);
    EXPECT_TRUE(child.valid());
    EXPECT_EQ(child->rowcount(), 0);
    EXPECT_EQ(child->insertrow(0), -1);  // an empty nested report has no columns
    EXPECT_EQ(&child->parent(), static_cast<DataWindowBase*>(&page));
    EXPECT_EQ(child->type_of(), ObjectType::DataWindowChild);
    page.set_dataobject("dw_general_print");  // a new object: new nested reports
    // Setting the DataObject again makes new nested reports even under the same name. The old
    // reference becomes invalid and has to be fetched anew with getchild.
    EXPECT_FALSE(child.valid());
    ASSERT_EQ(page.getchild("rpt", child), 1);
  }
  EXPECT_FALSE(child.valid());
  // Using an invalid reference is a run time error and does not touch the destroyed report.
  EXPECT_THROW(child->rowcount(), RuntimeError);
  Ref<DataWindowChild> none;
  DataStore plain;
  plain.set_dataobject("d_emp");
  // emp_name is a column and no nested report, so getchild fails and leaves the reference invalid.
  EXPECT_EQ(plain.getchild("emp_name", none), -1);
  EXPECT_FALSE(none.valid());
}

class Control : public DwTest {};

// Plays a person's clicks, keys and scrolling against one control and compares the whole log at
// once, so that the order of the events is checked as well as their arguments.
TEST_F(Control, PersonActionsFireTheControlsEvents) {
  DataWindow dw("dw_print");
  ASSERT_EQ(dw.set_dataobject("d_emp"), 1);
  dw.importstring(employees(200));
  EXPECT_EQ(dw.type_of(), ObjectType::DataWindow);
  std::vector<std::string> log;
  // The script runs long after this lambda has returned, so it captures the event name by value;
  // the log is captured by reference and lives until the end of the test.
  auto record = [&](const char* event) {
    dw.on_event(event, PowerObject::Script([&log, event](const Args& a) {
                  // The fourth argument is the object under the pointer and the third is its row,
                  // which is 0 outside the rows.
                  auto dwo = a.at(3).to_object_as<DwObject>();
                  log.push_back(std::string(event) + " " + dwo->name + "/" + dwo->type + "/" + dwo->band + " row " +
                                a.at(2).to_string());
                  return 0L;
                }));
  };
  record("rbuttondown");
  record("clicked");
  record("doubleclicked");
  record("ue_keyup");
  // Reads the current page while the event runs: the log shows page 3 for two pages down from page
  // 1, so the control has already moved when the event fires.
  dw.on_event("scrollvertical", PowerObject::Script([&](const Args& a) {
                log.push_back("scrollvertical page " + std::to_string(dw.current_page()) + " pos " + a.at(0).to_string());
                return 0L;
              }));

  EXPECT_TRUE(dw::person::right_click(dw, "EMP_NAME", 3));
  EXPECT_TRUE(dw::person::right_click(dw));
  // An object that does not exist gives false and fires nothing; the log has no line for it.
  EXPECT_FALSE(dw::person::right_click(dw, "nosuch"));
  // One double click fires two events, clicked first and doubleclicked after it.
  EXPECT_TRUE(dw::person::double_click(dw, "salary_t"));
  dw.setrow(2);
  // A key has no object under it: the event reports the control itself and the current row, which
  // was just set to 2.
  EXPECT_TRUE(dw::person::key_up(dw));
  EXPECT_TRUE(dw::person::scroll_pages(dw, 2));
  EXPECT_TRUE(dw::person::scroll_pages(dw, -1));
  // An object without a name can still be clicked, and the event then carries an empty name and no
  // band.
  DwObject nameless("", "column");
  EXPECT_TRUE(dw::person::right_click(dw, nameless, 1));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "rbuttondown emp_name/column/detail row 3",
                     "rbuttondown datawindow/datawindow/ row 0",
                     "clicked salary_t/text/header row 0",
                     "doubleclicked salary_t/text/header row 0",
                     "ue_keyup datawindow/datawindow/ row 2",
                     "scrollvertical page 3 pos 2149",
                     "scrollvertical page 2 pos 1075",
                     "rbuttondown /column/ row 1",
                 }));
  dw.enabled = false;
  EXPECT_FALSE(dw::person::right_click(dw, "emp_name"));
  // Enabled again before it is hidden, so that the second refusal comes from visibility alone.
  dw.enabled = true;
  dw.visible = false;
  EXPECT_FALSE(dw::person::scroll_pages(dw, 1));
}

}  // namespace
}  // namespace pb::dwtest
