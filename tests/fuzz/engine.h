#pragma once
// What the report engine's fuzz targets share: a run time with the test fixtures' DataWindow objects, and a
// check that ends the run (a finding) when an invariant breaks.
#include <algorithm>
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

// The piece of `input` from `at` up to the next NUL byte or the end, `at` moved past that NUL: the way an
// input splits into fields. Past the end every piece is empty.
inline std::string next_piece(const std::string& input, std::size_t& at) {
  const std::size_t end = std::min(input.find('\0', at), input.size());
  std::string piece = at < input.size() ? input.substr(at, end - at) : std::string();
  at = end + 1;
  return piece;
}

// The state of a DataWindow as bytes, for comparing.
inline std::string state_of(const pb::DataWindowBase& dw) {
  pb::Blob blob;
  check(dw.getfullstate(blob) > 0, "getfullstate answers a state");
  return blob.bytes();
}

}  // namespace fuzz
