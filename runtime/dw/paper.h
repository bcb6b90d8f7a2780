#pragma once
// Paper sizes 1 to 41 (the print-setup dialog's list, in its order) with their real dimensions, and the
// printer's default paper (size 0).
#include <string_view>

namespace pb::dw {

struct PaperSize {
  int number;
  std::string_view name;
  double width_mm;   // portrait
  double height_mm;
};

// Sizes 1 to 41; nullptr for any other number.
const PaperSize* paper_size(int number);
// The paper that size 0 (the printer's default) and unknown sizes stand for: A4 (9) unless set.
int default_paper_size();
void set_default_paper_size(int number);

}  // namespace pb::dw
