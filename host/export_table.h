#pragma once
// What an export writes, read from a DataWindow once: the titles, the columns and the lines.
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

struct Table {
  std::string title;               // the print page's main title, or the report control's title
  std::vector<std::string> notes;  // the print page's other texts (subtitle, print date)
  std::vector<Column> columns;
  std::vector<Line> lines;         // in file order, the header line first when asked for
  long data_rows = 0;              // detail lines
  std::string dataobject;          // of the DataWindow whose rows were read
};

// Reads the table an export of `dw` writes under these options. A failing run-time operation (a group
// column that is not there, say) throws pb::RuntimeError.
Table read_table(pb::DataWindowBase& dw, const n_export_parm& options);

// The two file formats, as bytes.
std::string spreadsheet_xml(const Table& t);
std::string rtf_document(const Table& t);

}  // namespace host::exporting
