// A report printed from the library's windows (or any report of a host that loads the library) is drawn by
// the page painter: the page printer is installed as the library loads. The call names the printing
// library, so the linker keeps it.
#include "runtime/print/pdf_page_printer.h"

namespace {

[[maybe_unused]] const bool installed = [] {
  pb::print::install();
  return true;
}();

}  // namespace
