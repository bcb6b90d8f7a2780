#pragma once
// The print page around the sample ledger, titled and dated as the preview builds it: what the examples,
// tests and benchmarks print and draw. Needs the ledger's folder (examples/preview) on the search path.
#include <memory>

#include "examples/preview/ledger.h"
#include "runtime/dw/datawindow.h"

namespace example {

// Null when the objects are not found.
inline std::unique_ptr<pb::DataStore> ledger_print_page(int rows) {
  auto page = std::make_unique<pb::DataStore>();
  pb::Ref<pb::DataWindowChild> rpt;
  if (page->set_dataobject("dw_general_print") != 1 || !page->modify("rpt.dataobject='d_sales_ledger'").empty() ||
      page->getchild("rpt", rpt) != 1)
    return nullptr;
  rpt->importstring(ledger(rows));
  if (!page->modify("title_main.text='销售台账' title_sub.text='示范商贸有限公司' "
                    "current_date.text='打印日期：2024年5月7日'")
           .empty())
    return nullptr;
  return page;
}

}  // namespace example
