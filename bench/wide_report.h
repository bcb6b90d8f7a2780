#pragma once
// A report of n columns, for benchmarks on wide reports.
#include <string>

namespace bench {

// A report of n columns in the detail band, each with its header text, x positions rising.
inline std::string wide_definition(int n) {
  std::string columns, objects;
  for (int i = 1; i <= n; ++i) {
    const std::string c = "c" + std::to_string(i);
    const std::string x = std::to_string(9 + (i - 1) * 30);
    if (i > 1) columns += ",";
    columns += R"({"name":")" + c + R"j(","type":"char(20)"})j";
    objects += R"({"name":")" + c + R"(_t","type":"text","band":"header","x":)" + x +
               R"(,"y":8,"width":28,"height":60,"text":")" + c + R"("},)";
    objects += R"({"name":")" + c + R"(","type":"column","band":"detail","x":)" + x +
               R"(,"y":4,"width":28,"height":72,"font":{"face":"Arial","height":-9}},)";
  }
  objects += R"({"name":"rows_total","type":"compute","band":"summary","x":9,"y":4,"width":800,"height":72,)"
             R"j("expression":"'Rows: ' + rowcount()"})j";
  return R"({"units":0,"processing":1,"bands":{"header":{"height":80},"detail":{"height":80},)"
         R"("footer":{"height":64},"summary":{"height":80}},"columns":[)" +
         columns + R"(],"objects":[)" + objects + "]}";
}

}  // namespace bench
