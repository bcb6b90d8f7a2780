#pragma once
// What the report engine's fuzz targets share: a run time with the test fixtures' DataWindow objects, and a
// check that ends the run (a finding) when an invariant breaks.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"

namespace fuzz {

inline void start_engine() {
  static bool started = [] {
    pb::reset_application(std::make_shared<pb::ScriptedUi>());
    pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/tests/fixtures/datawindows");
    return true;
  }();
  (void)started;
}

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The state of a DataWindow as bytes, for comparing.
inline std::string state_of(const pb::DataWindowBase& dw) {
  pb::Blob blob;
  check(dw.getfullstate(blob) > 0, "getfullstate answers a state");
  return blob.bytes();
}

}  // namespace fuzz
