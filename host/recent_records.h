#pragma once
// The host's records of what was asked of it (exports, user-log entries, printer questions, dialog
// openings), kept for the host and tests to read back. A host that runs all day must not grow with them:
// each keeps its latest entries only.
#include <cstddef>
#include <utility>
#include <vector>

namespace host {

inline constexpr std::size_t kKeptRecords = 100;

// Appends `record`, dropping the oldest beyond the latest kKeptRecords.
template <class T>
void keep_recent(std::vector<T>& records, T record) {
  if (records.size() >= kKeptRecords)
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() - kKeptRecords + 1));
  records.push_back(std::move(record));
}

}  // namespace host
