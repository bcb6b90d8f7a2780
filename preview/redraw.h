#pragma once
#include "runtime/dw/datawindow.h"

namespace printer {

// Switches a DataWindow's redraw off for a scope and on again however the scope ends, unless the
// DataWindow has gone by then.
class DwRedrawOff {
 public:
  explicit DwRedrawOff(pb::DataWindowBase& dw) : owner_(&dw.power_object()), dw_(&dw) { dw.setredraw(false); }
  ~DwRedrawOff() {
    if (owner_.valid()) dw_->setredraw(true);
  }
  DwRedrawOff(const DwRedrawOff&) = delete;
  DwRedrawOff& operator=(const DwRedrawOff&) = delete;

 private:
  pb::Ref<pb::PowerObject> owner_;
  pb::DataWindowBase* dw_;
};

}  // namespace printer
