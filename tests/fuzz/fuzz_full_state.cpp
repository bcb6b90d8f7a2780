// setfullstate blobs: refused whole (nothing changes), or taken and written back to a state that loads the same.
#include "tests/fuzz/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  ds.importstring("1\tA\tD1\t10\n");
  const std::string before = fuzz::state_of(ds);
  if (ds.setfullstate(fuzz::text_of(data, size)) != 1) {
    fuzz::check(fuzz::state_of(ds) == before, "a refused state changes nothing");
    return 0;
  }
  const std::string taken = fuzz::state_of(ds);
  pb::DataStore copy;
  fuzz::check(copy.setfullstate(taken) == 1, "a written state loads");
  fuzz::check(fuzz::state_of(copy) == taken, "a written state loads the same");
  ds.insertrow(0);
  (void)ds.render_page(1);
  return 0;
}
