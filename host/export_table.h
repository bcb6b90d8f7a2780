#pragma once
// What an export writes, read from a DataWindow as it is written: the titles and the columns first, then
// the lines one at a time, so that no more than one line is held whatever the number of rows.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/dw_export.h"

namespace host::exporting {

struct Cell {
  std::string text;
  bool number = false;
};

enum class LineKind { Header, GroupHeader, Detail, GroupTrailer, Summary, Footer };

struct Line {
  LineKind kind = LineKind::Detail;
  std::vector<Cell> cells;
};

struct Column {
  std::string name;
  std::string title;
  double width_px = 0;
};

// What is known before the first line.
struct TableHead {
  std::string title;               // the print page's main title, or the report control's title
  std::vector<std::string> notes;  // the print page's other texts (subtitle, print date)
  std::vector<Column> columns;
  long data_rows = 0;              // detail lines the table will have
  std::string dataobject;          // of the DataWindow whose rows are read
};

// A file format: takes the head, then each line in file order, then the end.
class TableWriter {
 public:
  virtual ~TableWriter() = default;
  virtual void head(const TableHead& t) = 0;
  virtual void line(const Line& line) = 0;
  virtual void end() = 0;
  // A format that must have seen every line before it writes the first (to size the columns) answers a
  // writer that takes them all first; the lines are then read twice, still one at a time.
  virtual TableWriter* first_pass() { return nullptr; }
};

// The two file formats, writing to a stream as they go.
std::unique_ptr<TableWriter> spreadsheet_writer(std::ostream& out);
std::unique_ptr<TableWriter> rtf_writer(std::ostream& out);

// The table an export of `dw` writes under these options. A failing run-time operation (a group column that
// is not there, say) throws pb::RuntimeError, from the constructor or part way through write().
class TableReader {
 public:
  TableReader(pb::DataWindowBase& dw, const n_export_parm& options);
  ~TableReader();
  const TableHead& head() const;
  // The rows write() reads, one by one (those of the nested report for a print page).
  long rows() const;
  // Hands the head, every line and the end to `out`. Before each row it asks going_on(rows read so far), when
  // given: false stops the table there, without its end, and write() answers false (the person cancelled).
  bool write(TableWriter& out, const std::function<bool(long)>& going_on = {});

 private:
  class Rows;
  std::unique_ptr<Rows> rows_;
};

}  // namespace host::exporting
