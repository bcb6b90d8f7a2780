#pragma once
// The sample rows of the preview examples: a sales ledger, TAB-separated as importstring takes them.
#include <cstdio>
#include <sstream>
#include <string>

namespace example {

inline std::string ledger(int rows) {
  static const char* const kCustomers[] = {"华北机电有限公司", "东方纺织厂", "南城百货商店", "西山煤矿", "长江航运公司"};
  static const char* const kGoods[] = {"轴承", "棉布", "电缆", "水泥", "钢管", "油漆"};
  std::ostringstream s;
  for (int i = 1; i <= rows; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1);
    s << "XS" << 20240000 + i << "\t" << date << "\t" << kCustomers[i % 5] << "\t" << kGoods[i % 6] << "\t"
      << (i * 7) % 50 + 1 << "\t" << ((i * 37) % 9000 + 100) / 10.0 << "\n";
  }
  return s.str();
}

}  // namespace example
