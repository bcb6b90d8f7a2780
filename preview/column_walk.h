#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/dw/datawindow.h"

namespace printer {

// Walks a report's object list ("datawindow.Objects", trimmed, with a TAB and the end marker "asd"
// behind it) one name per pass until no TAB is left, so the marker itself is never visited. The walk stops
// early where visit answers false.
void walk_objects(const pb::DataWindowBase& report, const std::function<bool(const std::string&)>& visit);

// The detail band's columns and computed fields, in list order (the walk of open).
std::vector<std::string> detail_columns(const pb::DataWindowBase& report);

// The columns of every band and the computed fields of the detail band, in column order: ascending by
// x position with hidden columns counted at 0, by an exchange sort (not stable).
struct OrderedColumn {
  std::string name;
  long key;
};
std::vector<OrderedColumn> columns_in_order(const pb::DataWindowBase& report);

}  // namespace printer
