/*
 * Restacks the blocks of a report's pages into one continuous form: the header first, then row
 * bands placed by a running y, then the page layer and the footer. Further pages are fetched only
 * while there is room above the footer.
 */
#include "runtime/paint/form_content.h"

#include <algorithm>
#include <cmath>

#include "runtime/dw/datawindow.h"

namespace pb::paint {

using dw::PageBlock;

dw::PageContent form_content(const DataWindowBase& report, long top_row, double height) {
  const long rows = report.rowcount();
  top_row = std::clamp(top_row, 1L, std::max(rows, 1L));
  long page = rows > 0 ? std::max(report.page_of_row(top_row), 1L) : 1;
  dw::PageContent form = report.page_content(page);
  if (form.blocks.empty() || !std::isfinite(height)) return form;
  std::vector<PageBlock> blocks = std::move(form.blocks);
  form.blocks.clear();

  double y = 0;
  PageBlock footer;
  std::vector<PageBlock> layer;
  for (PageBlock& b : blocks)
    switch (b.kind) {
      case PageBlock::Kind::Header:
        b.y = 0;
        y = b.height;
        form.blocks.push_back(std::move(b));
        break;
      case PageBlock::Kind::Footer: footer = std::move(b); break;
      case PageBlock::Kind::Layer: layer.push_back(std::move(b)); break;
      default: break;
    }
  // Only a band's top is tested against this. With height 300 and a footer of 40, a band 20 high
  // at 250 is kept and reaches to 270, under the footer added after it.
  const double bottom = height - footer.height;
  // The rows' bands from top_row on, page after page, while they start above the footer.
  for (bool first = true; y < bottom; first = false) {
    if (!first) {
      if (++page > report.page_count()) break;
      blocks = report.page_content(page).blocks;
    }
    bool any = false;
    for (PageBlock& b : blocks) {
      if (b.kind == PageBlock::Kind::Header || b.kind == PageBlock::Kind::Footer || b.kind == PageBlock::Kind::Layer)
        continue;
      if (b.kind != PageBlock::Kind::Summary && b.row < top_row) continue;
      if (y >= bottom) break;
      any = true;
      b.y = y;
      y += b.height;
      form.blocks.push_back(std::move(b));
    }
    // A later page that adds no band ends the form; the first may add none and still lead on to
    // the next.
    if (!any && !first) break;
  }
  for (PageBlock& b : layer) form.blocks.push_back(std::move(b));
  if (footer.height > 0 || !footer.items.empty()) {
    footer.y = bottom;
    form.blocks.push_back(std::move(footer));
  }
  return form;
}

}  // namespace pb::paint
