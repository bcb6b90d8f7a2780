#pragma once
// How wide an export's columns are. The files name SimSun, and a reader without it puts another face in its
// place (LibreOffice on Linux: Liberation Sans or a DejaVu face for Latin text, whose digits are up to 40 %
// wider than SimSun's): each column gets the room its texts need in the widest of the faces readers put
// there, so that a bill number or a date is neither broken inside its cell (Word) nor cut at its edge
// (Excel).
#include <string_view>
#include <vector>

namespace host::exporting {

// The room a column's texts need across, in thousandths of an em of the file's face.
struct TextRoom {
  long whole = 0;  // its widest text, each of its lines unbroken
  long word = 0;   // its widest piece that cannot break: a word, a code, a date, one Chinese character
};

// Grows `room` to hold `text` (UTF-8; a TAB goes on to the next multiple of 4 em).
void measure(TextRoom& room, std::string_view text);

// A spreadsheet column's width in points, for the report's width and its texts at `size` points: what
// the texts need (the cell's margins included), and never less than the report gives.
double sheet_column_width(double report_points, const TextRoom& room, double size);

struct TableLayout {
  long paper_width = 0;  // twips; the paper's height is the other side of A4
  long paper_height = 0;
  std::vector<long> widths;  // each column's, twips
};

inline constexpr long kPageMargin = 1134;  // 2 cm, all round

// The Word table's columns for the report's widths (twips) and their texts at 10.5 points, and its page:
// A4 portrait, or landscape when the texts do not fit across portrait unbroken. A column is as wide as in
// the report and as its texts need; when that is more than the page holds, the columns first give up what
// the report gives them beyond their texts' need, then texts break between words (long texts more than
// short ones), and only when the words alone are wider than the page do they break inside.
TableLayout lay_out(const std::vector<long>& report_widths, const std::vector<TextRoom>& rooms);

}  // namespace host::exporting
