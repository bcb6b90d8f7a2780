#pragma once
// Print jobs: the pages a print() selects, drawn into a PDF document that goes to the print file or, as one
// job, to the default printer's print queue (runtime/print_queue.h).
//
// The engine draws nothing itself: a drawing library installs a page printer (runtime/print does, and
// libprinter.so installs it as it loads). Without one, print() answers -1 ("No page printer").
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dw/definition.h"
#include "runtime/dw/page_content.h"

namespace pb::dw {

// The most copies one print() makes; more are cut to this.
inline constexpr int kMaxCopies = 9999;

// The pages a print selects: the page range ("1,3,5-12"; blank for all pages; pages beyond the last are left
// out) narrowed by rangeinclude (0 all, 1 even, 2 odd pages), ascending, each once. nullopt when the range
// text is malformed (not page numbers and ascending ranges separated by commas).
std::optional<std::vector<long>> select_pages(std::string_view range, int rangeinclude, long page_count);

// The sheets of one print, in the order they come out: every selected page of every copy. Collated, each
// copy is whole before the next (1 2 3 1 2 3); not collated, each page comes `copies` times before the next
// (1 1 2 2 3 3).
struct PrintRun {
  std::vector<long> pages;  // the selected pages of one copy, ascending
  int copies = 1;
  bool collate = true;

  long sheets() const { return static_cast<long>(pages.size()) * copies; }
  // The page printed on sheet i, from 0.
  long page_at(long i) const;
};

// Where a print's document goes, byte after byte: the print file (put in place only once whole), a pipe or
// device the print file names, or the document of a job.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  // Appends the bytes; false when they could not be written, with the reason in *why.
  virtual bool write(const char* data, std::size_t n, std::string* why) = 0;
};

// What draws the pages: one PDF document per print.
class PagePrinter {
 public:
  virtual ~PagePrinter() = default;
  // Writes the sheets of `run` as the pages of one PDF document titled `title` to `out`, drawing each from
  // page(n) and holding no more than one page at a time. Before each sheet it asks going_on(sheets drawn):
  // false stops the document there (the person cancelled the print). True when the whole document was
  // written; otherwise false with the reason in *error (the caller then keeps nothing of what was written).
  virtual bool write_pdf(DocumentOutput& out, const std::string& title, const PrintRun& run,
                         const std::function<PageContent(long)>& page, const std::function<bool(long)>& going_on,
                         std::string* error) = 0;
};

// The page printer print() uses (null: none); the caller keeps it alive while it is installed.
void set_page_printer(PagePrinter* printer);
PagePrinter* page_printer();

// What a print of the report is called, as its job in the queue and its document's title: the document
// name ("datawindow.print.documentname"); without one the report's main title (the text of its text object
// title_main, as the print page has it); else the DataObject of the report it shows (a composite's nested
// report), else its own.
std::string job_title(const Definition& d);

// What a print came to.
enum class PrintOutcome { Printed, Failed, Cancelled };

// Prints a report whose pages `page` gives. With `show_progress` the person sees its progress sheet by sheet
// (pb::Progress, titled "打印") and may cancel it: no job is sent then and an earlier print file keeps its
// bytes (a device or pipe the print file names has had the sheets before the cancel). Failed with the reason in *error: a malformed range, no page printer, an unwritable print file, no
// default printer, a queue that did not take the job. Cancelled with "The print was cancelled". A selection
// without pages prints nothing and is Printed.
PrintOutcome print_report(const Definition& d, long page_count, const std::function<PageContent(long)>& page,
                          bool show_progress, std::string* error);

// Tells the person that a print failed and why, as a desktop's print system does: a message box titled
// "警告信息" saying "报表未能打印！" with the reason on the line below.
void tell_print_failed(const std::string& reason);

}  // namespace pb::dw
