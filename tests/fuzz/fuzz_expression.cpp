// Expressions: parsed, evaluated at a row through describe, and as a computed field on a page.
#include "runtime/dw/expression.h"
#include "runtime/dw/quote.h"
#include "tests/fuzz/engine.h"

// Takes parse's verdict on the input as the yardstick, then holds describe and modify to it on a
// two-row d_emp before rendering the page with whatever expression total now has.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  const std::string text = fuzz::text_of(data, size);
  const bool parses = pb::dw::Expression::parse(text).has_value();
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  ds.importstring("1\tA\tD1\t10\n2\tB\tD1\t20\n");
  const std::string value = ds.describe("evaluate(" + pb::quote(text) + ", 1)");
  // Checked one way only: what a parsed expression evaluates to is left open.
  if (!parses) fuzz::check(value == "!", "what does not parse has no value");
  const std::string answer = ds.modify("total.expression=" + pb::quote(text));
  // An empty answer is modify's success.
  fuzz::check(answer.empty() == parses, "modify takes exactly the expressions that parse");
  (void)ds.render_page(1);
  return 0;
}
