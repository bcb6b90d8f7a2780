#pragma once
// print()'s pages drawn by the page painter (runtime/paint) into a PDF document: the pages the preview
// shows, on their paper (size and orientation, no margins of the writer's: the painter places the
// report's), with the report's fonts embedded, so text, Chinese included, can be searched and copied.
// Pages are drawn and written one at a time.
//
//   pb::print::install();          // print() now prints; libprinter.so does this as it loads
//   report.print();                // a PDF print file, or a job on the default printer's queue
#include "runtime/dw/print.h"

namespace pb::print {

class PdfPagePrinter : public dw::PagePrinter {
 public:
  bool write_pdf(dw::DocumentOutput& out, const std::string& title, const dw::PrintRun& run,
                 const std::function<dw::PageContent(long)>& page, const std::function<bool(long)>& going_on,
                 std::string* error) override;
};

// Installs one PdfPagePrinter as the engine's page printer, and the page painter's faces as its measure of a
// line's height (pb::dw::line_height); calling it again changes nothing.
void install();

}  // namespace pb::print
