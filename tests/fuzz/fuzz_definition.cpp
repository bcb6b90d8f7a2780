// Definition files: refused with a DefinitionError, or loaded, written back the same, and usable.
#include "tests/fuzz/engine.h"

// Parses the input as a definition, checks that its JSON form parses back to the same JSON, then
// registers the raw text and puts a DataStore through inserts, rendering and a state copy.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  const std::string text = fuzz::text_of(data, size);
  pb::dw::Definition d;
  try {
    d = pb::dw::parse_definition(text, "d_fuzz");
  } catch (const pb::dw::DefinitionError&) {
    return 0;
  }
  const std::string written = pb::dw::to_json(d);
  fuzz::check(pb::dw::to_json(pb::dw::parse_definition(written, "d_fuzz")) == written, "the written form reads back");
  pb::dw::define("d_fuzz", text);
  pb::DataStore ds;
  if (ds.set_dataobject("d_fuzz") == 1) {
    ds.insertrow(0);
    ds.insertrow(0);
    // The input decides the page count, so three pages bound the work.
    for (long p = 1; p <= ds.page_count() && p <= 3; ++p) (void)ds.render_page(p);
    pb::DataStore copy;
    fuzz::check(copy.setfullstate(fuzz::state_of(ds)) == 1, "a state loads back");
  }
  // Definitions outlive the call; the next input must not find this one.
  pb::dw::undefine("d_fuzz");
  return 0;
}
