// INI files as GetPrivateProfileString reads them: any bytes, any section and key.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-ini-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  // The file, then a NUL, the section, a NUL and the key.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t a = input.find('\0');
  const std::size_t b = a == std::string::npos ? a : input.find('\0', a + 1);
  const std::string section = a == std::string::npos ? "Printer" : input.substr(a + 1, b - a - 1);
  const std::string key = b == std::string::npos ? "Port" : input.substr(b + 1);
  const std::string path = dir + "/PrinterInfo.ini";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(input.data(), 1, input.substr(0, a).size(), f);
    std::fclose(f);
  }
  (void)platform::ini_read(path, section, key);
  (void)platform::ini_read_string(path, section, key, "default");
  return 0;
}
