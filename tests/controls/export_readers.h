#pragma once
// Readers for the exported files, as a spreadsheet program and a word processor would take them apart.
#include <optional>
#include <string>
#include <vector>

namespace printer::testing {

struct SheetCell {
  std::string type;  // ss:Type of the Data element: "String" or "Number"
  std::string text;
  std::string style;
};

struct Workbook {
  std::string title;       // DocumentProperties/Title
  std::string sheet_name;  // the one worksheet's ss:Name
  int worksheets = 0;
  std::vector<double> column_widths;  // points, of the Column elements in order
  std::vector<std::vector<SheetCell>> rows;
  std::vector<std::string> row_texts(std::size_t row) const;
};

// Parses a SpreadsheetML 2003 file strictly (a file that is not well-formed XML fails); nullopt with the
// reason in *error.
std::optional<Workbook> read_workbook(const std::string& path, std::string* error);

struct RtfRow {
  bool header = false;  // marked to repeat as the table's header row
  std::vector<std::string> cells;
  std::vector<long> edges;  // each cell's right edge from the row's left (\cellx), twips
  long gap = 0;             // half the room between two cells' texts (\trgaph), twips
  long width(std::size_t cell) const { return edges.at(cell) - (cell == 0 ? 0 : edges.at(cell - 1)); }
};

struct RtfDocument {
  std::string title;                    // \info \title
  std::vector<std::string> paragraphs;  // paragraphs outside the table
  std::vector<RtfRow> rows;
  long paper_width = 0, paper_height = 0, margin_left = 0, margin_right = 0;  // twips
};

// Reads an RTF text: groups must balance, the text must start with {\rtf1 and end with its group;
// \uN characters (with their one fallback character) and escapes are decoded.
std::optional<RtfDocument> read_rtf(const std::string& text, std::string* error);

std::string read_file(const std::string& path);

}  // namespace printer::testing
