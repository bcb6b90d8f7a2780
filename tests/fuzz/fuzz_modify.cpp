// modify and describe texts on a report: a refused modify changes nothing, and whatever was applied still
// describes, renders and travels in a full state.
#include "tests/fuzz/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  const std::string input = fuzz::text_of(data, size);
  const std::size_t cut = input.find('\0');
  const std::string modify = input.substr(0, cut);
  const std::string describe = cut == std::string::npos ? input : input.substr(cut + 1);

  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  ds.importstring("1\tA\tD1\t10\n2\tB\tD1\t20\n");
  const std::string before = fuzz::state_of(ds);
  const std::string answer = ds.modify(modify);
  if (!answer.empty()) fuzz::check(fuzz::state_of(ds) == before, "a refused modify changes nothing");
  (void)ds.describe(describe);
  (void)ds.render_page(1);
  pb::DataStore copy;
  fuzz::check(copy.setfullstate(fuzz::state_of(ds)) == 1, "a state loads back");
  fuzz::check(fuzz::state_of(copy) == fuzz::state_of(ds), "a state loads back the same");
  return 0;
}
