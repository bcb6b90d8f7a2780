// BMP files given to the receipt printer: taken or refused, never read past what the file holds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fake.h"
#include "slipdrv/slipdrv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-bmp-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  static platform::FakeSystem fake;
  static platform::ScopedSystem use(fake);
  static HANDLE port = [] {
    fake.log_dir = dir + "/logfile";
    fake.add_port("COM1");
    HANDLE h = INVALID_HANDLE_VALUE;
    OpenPort("COM1", &h);
    return h;
  }();
  const std::string path = dir + "/image.bmp";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  (void)PrtPrintBmp(port, path.c_str(), 0);
  // The record, every device's writes and the log of refused pictures go: memory and disk stay bounded
  // however many inputs come.
  fake.clear_trace();
  std::error_code ec;
  std::filesystem::remove_all(fake.log_dir, ec);
  return 0;
}
