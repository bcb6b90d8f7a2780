#pragma once
// What lies under the pointer on a drawn page or form: the object a person clicks, and its row.
#include <QPointF>

#include "runtime/dw/page_content.h"

namespace pb::paint {

struct Hit {
  const dw::PageBlock* block = nullptr;  // the band under the point; null outside every band
  const dw::PageItem* item = nullptr;    // the object under the point, the one drawn last where several are
  long row = 0;                          // the row of a detail band or group band under the point, else 0
};

// `at` in page pixels from the top-left corner of the content's frame (the printable area of a page, the
// top of a form).
Hit hit_test(const dw::PageContent& content, const QPointF& at);

}  // namespace pb::paint
