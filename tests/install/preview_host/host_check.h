#pragma once
// What the host programs check, said the same way: a failed check is named on stderr and counted.
#include <iostream>
#include <string>

inline int failures = 0;

inline void expect(bool ok, const std::string& what, const std::string& got = {}) {
  if (ok) return;
  std::cerr << "FAILED: " << what << (got.empty() ? "" : " (got \"" + got + "\")") << "\n";
  ++failures;
}
