#pragma once
// Print jobs: the pages a print() selects, written to the print file or received by the default printer.
// What a printer receives is kept in a process-wide spool that tests and examples read.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dw/definition.h"

namespace pb::dw {

struct PrintJob {
  std::string printer;   // the printer that received the job
  std::string filename;  // the print file (the full path) when the job went to one; such jobs are not spooled
  std::string document;  // the document name (datawindow.print.documentname, else the DataObject)
  std::vector<long> pages;  // the page numbers of one copy, in print order
  std::vector<std::string> page_texts;  // one copy's pages as plain text
  int copies = 1;
  // Everything the printer or the file receives: every copy, every page ended by a form feed.
  std::string text() const;
};

// Jobs the printers received, oldest first (a job written to a print file reached no printer).
const std::vector<PrintJob>& spool();
void clear_spool();

// The most copies one print() makes; more are cut to this.
inline constexpr int kMaxCopies = 9999;

// The pages a print selects: the page range ("1,3,5-12"; blank for all pages; pages beyond the last are left
// out) narrowed by rangeinclude (0 all, 1 even, 2 odd pages), ascending, each once. nullopt when the range
// text is malformed (not page numbers and ascending ranges separated by commas).
std::optional<std::vector<long>> select_pages(std::string_view range, int rangeinclude, long page_count);

// Prints a report whose pages `render` gives: 1, or -1 with the reason in *error (a malformed range, an
// unwritable print file, no printer).
int print_report(const Definition& d, long page_count, const std::function<std::string(long)>& render,
                 std::string* error);

}  // namespace pb::dw
