#include "preview/column_walk.h"

#include "runtime/builtins.h"

namespace printer {

void walk_objects(const pb::DataWindowBase& report, const std::function<bool(const std::string&)>& visit) {
  std::string ls_objects = pb::trim(report.describe("datawindow.Objects"));
  ls_objects += "\t";
  ls_objects += "asd";
  // Each pass takes the name before the next TAB; reading on from there instead of cutting the name off
  // the list's front keeps the walk linear in the list's length.
  for (std::size_t start = 0, tab; (tab = ls_objects.find('\t', start)) != std::string::npos; start = tab + 1)
    if (!visit(ls_objects.substr(start, tab - start))) return;
}

std::vector<std::string> detail_columns(const pb::DataWindowBase& report) {
  std::vector<std::string> out;
  walk_objects(report, [&](const std::string& n) {
    std::string type = report.describe(n + ".type");
    if ((type == "column" || type == "compute") && report.describe(n + ".band") == "detail" && n != "asd")
      out.push_back(n);
    return true;
  });
  return out;
}

std::vector<OrderedColumn> columns_in_order(const pb::DataWindowBase& report) {
  std::vector<OrderedColumn> cols;
  walk_objects(report, [&](const std::string& n) {
    std::string type = report.describe(n + ".type");
    bool detail = report.describe(n + ".band") == "detail";
    if (!(type == "column" || (type == "compute" && detail && n != "asd"))) return true;
    std::string name = report.describe(n + ".Name");
    long key = 0;
    if (pb::to_long_value(report.describe(name + ".visible")) != 0)
      key = static_cast<long>(pb::to_long_value(report.describe(name + ".X")));
    cols.push_back({name, key});
    return true;
  });
  // Exchange sort: each pass brings the smallest remaining key to the front.
  for (std::size_t i = 0; i < cols.size(); ++i)
    for (std::size_t j = i; j < cols.size(); ++j)
      if (cols[i].key > cols[j].key) std::swap(cols[i], cols[j]);
  return cols;
}

}  // namespace printer
