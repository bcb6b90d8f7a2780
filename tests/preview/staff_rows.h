#pragma once
// The staff rows the preview's test reports are filled with, for the logic tests and the screen tests alike.
#include <string>

namespace printer::testing {

// n staff rows for importstring: emp_id i, name "员工i", dept "D<i%3>", salary 1000 + i, bonus 10.
inline std::string staff(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += std::to_string(i) + "\t员工" + std::to_string(i) + "\tD" + std::to_string(i % 3) + "\t" +
         std::to_string(1000 + i) + "\t10\n";
  return s;
}

}  // namespace printer::testing
