#pragma once
// The run time's DataWindow classes: the DataWindow control (pb::DataWindow), the DataStore
// (pb::DataStore), the nested report reached through getchild (pb::DataWindowChild) and the clicked object
// of DataWindow events (pb::DwObject). Their functions are named and answer as the run time's do.
//
//   pb::DataWindow& dw = *window.create_control<pb::DataWindow>("dw_print");
//   dw.set_dataobject("d_sales");                       // loads datawindows/d_sales.json
//   dw.importstring("1\tApples\n2\tPears\n");
//   dw.modify("datawindow.print.preview=yes title_t.text=" + pb::quote(title));
//   std::string pages = dw.describe("evaluate('pagecount()',1)");
//   dw.object()["datawindow"]["print"]["orientation"] = pb::Value(2);   // dot notation, same store
//   dw.print();                                         // 1, or -1
//
// Failing run-time operations (an item of a row that does not exist, a dot-notation path that names no
// property) throw pb::RuntimeError as the run time's errors end a script; everything else answers codes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/blob.h"
#include "runtime/controls.h"
#include "runtime/dw/quote.h"
#include "runtime/dw/row_buffer.h"
#include "runtime/object.h"
#include "runtime/value.h"

namespace pb {

class Transaction;
class DataWindowChild;
class DataWindowBase;

namespace dw {
struct EngineState;
struct Definition;
struct PageContent;
}  // namespace dw

// The `dwo` argument of DataWindow events: the object under the pointer. A click on no object gives the
// name "datawindow" and the type "datawindow".
class DwObject : public PowerObject {
 public:
  DwObject(std::string object_name, std::string object_type, std::string object_band = {});
  std::string name;
  std::string type;  // "column", "compute", "text", "report", "datawindow" …
  std::string band;
};

// Dot notation on a DataWindow object: control.object()["datawindow"]["print"]["orientation"], or
// control.object("datawindow.print.orientation"). Reads and writes the store that describe and modify use.
// A value is read as text (what describe answers). Writing takes text, numbers or booleans, checked as modify
// checks them; a null leaves the property as it is. A path that names no property, or a value the property
// refuses, is a failing run-time operation (RuntimeError).
class DwPath {
 public:
  DwPath operator[](std::string_view link) const;
  Value get() const;
  void set(const Value& v) const;
  operator Value() const { return get(); }
  const DwPath& operator=(const Value& v) const {
    set(v);
    return *this;
  }
  const std::string& path() const { return path_; }

 private:
  friend class DataWindowBase;
  DwPath(Ref<PowerObject> owner, std::string path) : owner_(std::move(owner)), path_(std::move(path)) {}
  Ref<PowerObject> owner_;
  std::string path_;
};

// What DataWindow controls, DataStores and nested reports have in common: the DataWindow object, its
// properties and rows, pages and printing.
class DataWindowBase {
 public:
  virtual ~DataWindowBase();
  DataWindowBase(const DataWindowBase&) = delete;
  DataWindowBase& operator=(const DataWindowBase&) = delete;

  // ---- The DataWindow object
  const std::string& dataobject() const;
  // Loads the object by name (without regard to case) from the search path (runtime/dw/definition.h):
  // 1, or -1 when there is none or it is malformed; the object is then empty and shows nothing. "" empties it.
  // Ends data sharing on either side, and drops the rows.
  int set_dataobject(std::string_view name);
  // The object's definition as it stands now, with every modify applied.
  const dw::Definition& definition() const;

  // Property texts (property_store.h gives the grammar): one answer per name, "!" for what is not there.
  std::string describe(std::string_view text) const;
  // What describe("evaluate('<expression>', <row>)") shows, as the value itself (a number stays a number);
  // nullopt where describe answers "!".
  std::optional<Value> evaluate(std::string_view expression, long row) const;
  // "" when applied, else an error text and nothing changed. A null text is refused.
  std::string modify(std::string_view text);
  std::string modify(const std::string& text) { return modify(std::string_view(text)); }
  std::string modify(const char* text) { return modify(std::string_view(text)); }
  std::string modify(const std::optional<std::string>& text);
  DwPath object();
  DwPath object(std::string_view path);

  // ---- Rows (row numbers from 1; columns by name, without regard to case, or by number from 1)
  long rowcount() const;
  long deletedcount() const;
  long filteredcount() const;
  long modifiedcount() const;
  // Inserts an empty row before `row`, or at the end for 0: the new row's number, or -1.
  long insertrow(long row);
  // Deletes a row (0: the current row): 1 or -1. A row that came from the database waits in the delete buffer
  // for update().
  int deleterow(long row);
  // 1, or -1 when there is no such row or column or the column cannot hold the value.
  int setitem(long row, std::string_view column, const Value& value);
  int setitem(long row, int column, const Value& value);
  // Null-aware: nullopt for a null item. A row or column that does not exist is a failing run-time operation.
  // `original`: the value as retrieved or last updated.
  std::optional<std::string> getitemstring(long row, std::string_view column, DwBuffer buffer = DwBuffer::Primary,
                                           bool original = false) const;
  std::optional<std::string> getitemstring(long row, int column, DwBuffer buffer = DwBuffer::Primary,
                                           bool original = false) const;
  std::optional<double> getitemnumber(long row, std::string_view column, DwBuffer buffer = DwBuffer::Primary,
                                      bool original = false) const;
  std::optional<double> getitemnumber(long row, int column, DwBuffer buffer = DwBuffer::Primary,
                                      bool original = false) const;
  // The status of a row (column "") or of one of its items.
  DwItemStatus getitemstatus(long row, std::string_view column, DwBuffer buffer = DwBuffer::Primary) const;
  // Empties every buffer: 1.
  int reset();
  // The current row: 1, or -1 for a row that does not exist (and on a composite, which has no rows to show).
  int setrow(long row);
  long getrow() const;
  // Scrolls to the page of the row and makes it current (0 or less: the first row, past the end: the last).
  // A composite scrolls by its nested report's rows. 1, or -1 when there is nothing to scroll to.
  int scrolltorow(long row);
  // The next or prior page: the first row shown, or -1 when there is none.
  long scrollnextpage();
  long scrollpriorpage();
  // There is no edit in progress in this stand-in: 1.
  int accepttext();
  // Copies rows start..end of a buffer into the target before `before` (past the end: at the end). The
  // copies are new rows there. 1, or -1 for a bad range or columns that do not match.
  int rowscopy(long start, long end, DwBuffer source, DataWindowBase& target, long before, DwBuffer target_buffer);
  // Appends one row per line, TAB-separated fields filling the columns in order (missing ones null, extra
  // ones ignored, empty ones null in number columns). The rows imported; -4 for a number column given text
  // that is no number (nothing is then imported); 0 for no text.
  long importstring(std::string_view text);
  // The nested report of a report object: 1, or -1 when the object is no nested report (the reference is then
  // left alone). A nested report without a DataObject gives an empty, valid child.
  int getchild(std::string_view name, Ref<DataWindowChild>& child);
  // The secondary shows this one's rows (one buffer); 1, or -1 when the columns do not match or a side is
  // already a secondary. Ends when either side is destroyed or changes its DataObject, or on sharedataoff.
  int sharedata(DataWindowBase& secondary);
  // On a secondary: it gets rows of its own (empty). On a primary: every secondary does. 1, or -1 when
  // nothing was shared.
  int sharedataoff();
  // The definition with its run-time changes, the DataObject name, the rows with their statuses and the
  // nested reports, as they are now: 1, or -1. The blob's bytes are written when first read.
  long getfullstate(Blob& blob) const;
  // Takes a state from getfullstate, or its bytes: 1, or -1 when the blob is not one (nothing then changes).
  long setfullstate(const Blob& blob);

  // ---- Database (runtime/sql): the transaction stays the caller's and must outlive its use here.
  int settransobject(Transaction& transaction);
  // Retrieves the rows of a database-backed object with its arguments: the row count, or -1.
  long retrieve(const Args& arguments = {});
  // Writes deleted, changed and new rows (in that order), keyed by the row's database key: 1, or -1 with the
  // transaction's SQLCode and SQLErrText set (the dberror event fires too). Neither commits nor rolls back.
  int update(bool accept = true, bool resetflag = true);
  int resetupdate();

  // ---- Display and printing
  int setredraw(bool on);
  bool redraw() const;
  // Prints the pages (range, odd/even pages, copies and collation from the print properties) as one PDF
  // document: into the print file when "datawindow.print.filename" is set, else as one job to the default
  // printer's print queue (runtime/dw/print.h). 1, or -1 with the reason in last_error(). A print that fails
  // tells the person why; `canceldialog` (print() has it) shows the person the progress, with a cancel.
  int print();
  int print(bool canceldialog, bool showprintdialog = false);

  // The pagination model (pagination.h), as preview and print see it.
  long page_count() const;
  long current_page() const;
  // How many times scrolltorow has been asked; a view shows the row's page from its top on each.
  std::uint64_t row_scrolls() const;
  long first_row_on_page() const;
  long page_of_row(long row) const;
  // A page as plain text (render.h); "" for a page that does not exist.
  std::string render_page(long page) const;
  // What is on a page, placed for drawing (page_content.h); no blocks for a page that does not exist.
  dw::PageContent page_content(long page) const;

  // Why the last failing set_dataobject, modify, setfullstate, retrieve, update or print failed, or the
  // host's work on the report that said why it failed (an export).
  const std::string& last_error() const;
  void set_last_error(std::string why);

  PowerObject& power_object() const { return *self_; }

 protected:
  explicit DataWindowBase(PowerObject& self);
  // Ends sharing and drops the nested reports; derived destructors call it while the object still stands.
  void end_engine();

 private:
  friend class DwPath;
  friend struct dw::EngineState;
  PowerObject* self_;
  std::unique_ptr<dw::EngineState> s_;
};

// The DataWindow control.
class DataWindow : public WindowObject, public DataWindowBase {
 public:
  explicit DataWindow(std::string control_name);
  ~DataWindow() override;
  // The control's title; null stays null, as a script may set it.
  std::optional<std::string> title = std::string();
  bool border = true;
  int borderstyle = 0;
  bool hscrollbar = false;
  bool vscrollbar = false;
  bool livescroll = false;
  bool hsplitscroll = false;
  bool titlebar = false;
  bool controlmenu = false;
  bool maxbox = false;
  bool minbox = false;
  bool resizable = false;
  // The picture shown while the control is dragged (a stock picture ends in "!").
  std::string dragicon;
};

// A DataStore: the same functions without a display.
class DataStore : public PowerObject, public DataWindowBase {
 public:
  explicit DataStore(std::string class_name = "datastore");
  ~DataStore() override;
};

// A nested report, owned by the DataWindow object that holds it; valid while that holds it.
class DataWindowChild : public PowerObject, public DataWindowBase {
 public:
  DataWindowChild(std::string object_name, DataWindowBase& parent);
  ~DataWindowChild() override;
  DataWindowBase& parent() const { return *parent_; }

 private:
  DataWindowBase* parent_;
};

}  // namespace pb
