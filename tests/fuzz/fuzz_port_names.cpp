// Port names and port tables: entries of any text, names of any text.
#include <cstdint>
#include <string>

#include "platform/port_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Table entries, then a NUL and the name to resolve.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string name = cut == std::string::npos ? input : input.substr(cut + 1);
  platform::PortTable table;
  table.add_entries(input.substr(0, cut));
  (void)table.resolve(name);
  (void)platform::PortTable::normalize(name);
  (void)platform::PortTable().resolve(name);
  return 0;
}
