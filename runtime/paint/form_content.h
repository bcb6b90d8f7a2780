#pragma once
// A report outside print preview: a continuous form, as a DataWindow control shows it on screen.
#include "runtime/dw/page_content.h"

namespace pb {
class DataWindowBase;
}

namespace pb::paint {

// What a control `height` page pixels high shows from row `top_row` on: the header band at the top, then
// the rows with their group headers and trailers, one after another across the ends of pages, and after the
// last row the summary; the footer stands at the bottom. The page layer's objects stand where they do on
// the first page shown. Only the rows that fit are visited. Blocks' y count from the top of the form; the
// geometry is the first page's.
dw::PageContent form_content(const DataWindowBase& report, long top_row, double height);

}  // namespace pb::paint
