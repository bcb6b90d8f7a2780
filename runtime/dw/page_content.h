#pragma once
// What is on page N of a report: every object shown there, placed in pixels at 96 per inch, with the text it
// shows and its colours at its row. The one source of pages: the text renderer (render.h) writes them as
// lines, and a page painter draws them (each item at its block's y plus its own, in the item's font,
// colours, alignment and border, with the objects' own layout in layout.h).
//
//   pb::dw::PageContent page = report.page_content(2);    // a DataWindow, DataStore or nested report
//   for (const auto& block : page.blocks)
//     for (const auto& item : block.items) draw(item, page.geometry.left + item.x, page.geometry.top + block.y + item.y);
//
// Blocks come in the order the report prints them: the header (with the page layer's objects that stand
// within it), the group headers, detail rows, group trailers and summary on the page, then the page layer's
// other objects and the footer. A composite prints its nested report's header, rows and footer between its
// own header and the page layer. Only the rows on the page are visited.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/dw/layout.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/row_buffer.h"

namespace pb::dw {

struct PageItem {
  const ObjectLayout* object = nullptr;  // what it is and how it looks: kind, font, alignment, border, pen
  // The object's box: x from the printable area's left edge, y from its block's top.
  double x = 0, y = 0, width = 0, height = 0;
  // A line's ends, in the same frame.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string text;  // what a text, column or computed field shows (group boxes and buttons: their text)
  bool number = false;  // the text is a column's or computed field's number: shown whole or not at all
  // Colours at the block's row.
  std::uint32_t color = 0, background_color = 0, pen_color = 0, brush_color = 0;
};

struct PageBlock {
  enum class Kind { Header, GroupHeader, Detail, GroupTrailer, Summary, Footer, Layer };
  Kind kind = Kind::Header;
  int level = 0;        // a group band's level, from 0
  long row = 0;         // the row it shows; 0 for none
  bool nested = false;  // a band of a composite's nested report
  double y = 0;         // its top, from the printable area's top
  double height = 0;
  std::vector<PageItem> items;
};

struct PageContent {
  long page = 0, page_count = 0;
  PageGeometry geometry;  // paper, orientation and margins of the report that prints the page
  std::vector<PageBlock> blocks;
  // The layouts the items point into, kept while the content lives.
  std::shared_ptr<const Layout> layout, nested_layout;
};

// A report as the producer reads it.
struct ReportView {
  const Definition* def = nullptr;
  std::shared_ptr<const Layout> layout;
  const RowData* rows = nullptr;
  const PageModel* pages = nullptr;
  long current_row = 0;
};

// One page. A composite pages by its nested report: `nested` is that report (an empty one when it has none)
// and `nested_object` the report object that shows it.
PageContent page_content(const ReportView& report, long page, const ReportView* nested = nullptr,
                         const ObjectLayout* nested_object = nullptr);

}  // namespace pb::dw
