/*
 * Paper sizes are looked up by number in a constant table, and one process-wide number serves as
 * the default paper. The lookup also guards the setter, so the default names an entry of the table
 * at all times. Callers get pointers into the table, which last as long as the process.
 */
#include "runtime/dw/paper.h"

#include <array>

namespace pb::dw {
namespace {

// Inches to millimetres, the table's unit: in(8.5) gives 215.9.
constexpr double in(double inches) { return inches * 25.4; }

// The standard paper sizes of the printing system, numbered as the print-setup dialog lists them.
constexpr std::array<PaperSize, 41> kSizes = {{
    {1, "Letter", in(8.5), in(11)},
    {2, "Letter Small", in(8.5), in(11)},
    {3, "Tabloid", in(11), in(17)},
    {4, "Ledger", in(17), in(11)},
    {5, "Legal", in(8.5), in(14)},
    {6, "Statement", in(5.5), in(8.5)},
    {7, "Executive", in(7.25), in(10.5)},
    {8, "A3", 297, 420},
    {9, "A4", 210, 297},
    {10, "A4 Small", 210, 297},
    {11, "A5", 148, 210},
    {12, "B4", 250, 354},
    {13, "B5", 182, 257},
    {14, "Folio", in(8.5), in(13)},
    {15, "Quarto", 215, 275},
    {16, "10x14", in(10), in(14)},
    {17, "11x17", in(11), in(17)},
    {18, "Note", in(8.5), in(11)},
    {19, "Envelope #9", in(3.875), in(8.875)},
    {20, "Envelope #10", in(4.125), in(9.5)},
    {21, "Envelope #11", in(4.5), in(10.375)},
    {22, "Envelope #12", in(4.75), in(11)},
    {23, "Envelope #14", in(5), in(11.5)},
    {24, "C size sheet", in(17), in(22)},
    {25, "D size sheet", in(22), in(34)},
    {26, "E size sheet", in(34), in(44)},
    {27, "Envelope DL", 110, 220},
    {28, "Envelope C5", 162, 229},
    {29, "Envelope C3", 324, 458},
    {30, "Envelope C4", 229, 324},
    {31, "Envelope C6", 114, 162},
    {32, "Envelope C65", 114, 229},
    {33, "Envelope B4", 250, 353},
    {34, "Envelope B5", 176, 250},
    {35, "Envelope B6", 176, 125},
    {36, "Envelope Italy", 110, 230},
    {37, "Envelope Monarch", in(3.875), in(7.5)},
    {38, "6 3/4 Envelope", in(3.625), in(6.5)},
    {39, "US Std Fanfold", in(14.875), in(11)},
    {40, "German Std Fanfold", in(8.5), in(12)},
    {41, "German Legal Fanfold", in(8.5), in(13)},
}};

int g_default_paper = 9;

}  // namespace

const PaperSize* paper_size(int number) {
  // Number n sits at index n - 1, so the rows must stay in number order without gaps. 41 reads
  // index 40; 0 and 42 answer nullptr.
  if (number < 1 || number > static_cast<int>(kSizes.size())) return nullptr;
  return &kSizes[static_cast<std::size_t>(number - 1)];
}

int default_paper_size() { return g_default_paper; }

void set_default_paper_size(int number) {
  // A number outside the table, 0 included, leaves the earlier default in place.
  if (paper_size(number)) g_default_paper = number;
}

}  // namespace pb::dw
