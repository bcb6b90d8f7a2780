// importstring text: every imported value travels in a full state byte for byte.
#include "tests/fuzz/engine.h"

// Imports the input into an empty d_emp, copies the DataStore through its full state, and compares
// the two cell by cell as strings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  const long n = ds.importstring(fuzz::text_of(data, size));
  // A negative result must leave no rows behind; otherwise the count returned must equal the rows
  // present.
  fuzz::check(n == ds.rowcount() || (n < 0 && ds.rowcount() == 0), "what is imported is there, or nothing");
  pb::DataStore copy;
  fuzz::check(copy.setfullstate(fuzz::state_of(ds)) == 1, "a state loads back");
  for (long r = 1; r <= ds.rowcount(); ++r)
    for (int c = 1; c <= 4; ++c)
      fuzz::check(copy.getitemstring(r, c) == ds.getitemstring(r, c), "every value travels");
  (void)ds.render_page(1);
  return 0;
}
