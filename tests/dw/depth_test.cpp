// Inputs that nest without end or very deep: each depth is bounded and refused past its bound with the reason,
// and what lies within the bound still works.
#include <functional>

#include "runtime/dw/expression.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

using Depths = DwTest;

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string parenthesised(int n) { return repeat("(", n) + "1" + repeat(")", n); }

// The name of computed field i.
std::string field(int i) {
  std::string name = "c";
  name += std::to_string(i);
  return name;
}

TEST_F(Depths, ExpressionsNestOnlySoDeep) {
  const int ok = dw::Expression::kMaxDepth - 1;
  struct Case {
    std::string expression;
    std::string answer;  // "" when the text is refused
  };
  const Case cases[] = {
      {parenthesised(ok), "1"},
      {parenthesised(2000), ""},
      {repeat("-", 200) + "1", "1"},
      {repeat("- ", 2000) + "1", ""},
      {repeat("not ", 2000) + "1", ""},
      {repeat("abs(", ok - 1) + "-1" + repeat(")", ok - 1), "1"},
      {repeat("abs(", 2000) + "1" + repeat(")", 2000), ""},
      {repeat("if(1, ", 2000) + "1" + repeat(", 0)", 2000), ""},
      {"1" + repeat(" + 1", 200), "201"},
      {"1" + repeat(" + 1", 100000), ""},
      {"'a'" + repeat(" + 'a'", 100000), ""},
  };
  for (const auto& c : cases) {
    const std::string label = c.expression.substr(0, 40);
    std::string why;
    auto e = dw::Expression::parse(c.expression, &why);
    EXPECT_EQ(e.has_value(), !c.answer.empty()) << label;
    if (!e) {
      EXPECT_NE(why.find("nests too deeply"), std::string::npos) << label << ": " << why;
    }

    DataStore ds;
    ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
    ds.importstring(employees(1));
    EXPECT_EQ(ds.describe("evaluate(" + quote(c.expression) + ", 1)"), c.answer.empty() ? "!" : c.answer) << label;
    // The same text as a computed field's expression, by modify.
    std::string answer = ds.modify("total.expression=" + quote(c.expression));
    if (c.answer.empty()) {
      EXPECT_NE(answer.find("nests too deeply"), std::string::npos) << label << ": " << answer;
      EXPECT_EQ(ds.describe("total.expression"), "'Rows: ' + rowcount()") << label;
    } else {
      EXPECT_EQ(answer, "") << label;
    }
  }
  // And in a definition.
  try {
    dw::parse_definition(R"({"objects": [{"name": "c", "type": "compute", "band": "detail", "expression": ")" +
                             parenthesised(2000) + "\"}]}",
                         "d_deep");
    ADD_FAILURE() << "a definition with 2000 parentheses loaded";
  } catch (const dw::DefinitionError& e) {
    EXPECT_NE(std::string(e.what()).find("nests too deeply"), std::string::npos) << e.what();
  }
}

// Computed fields c0 .. c<n-1> side by side on the detail band, c<i> worked out by expression(i).
void define_fields(const std::string& name, int n, const std::function<std::string(int)>& expression) {
  std::string objects;
  for (int i = 0; i < n; ++i) {
    if (i) objects += ",";
    objects += R"({"name": ")" + field(i) + R"(", "type": "compute", "band": "detail", "x": )" +
               std::to_string(i * 100) + R"(, "width": 400, "expression": )" + "\"" + expression(i) + "\"}";
  }
  dw::define(name, R"({"bands": {"detail": {"height": 80}}, "columns": [{"name": "a", "type": "long"}],
                       "objects": [)" + objects + "]}");
}

TEST_F(Depths, ComputedFieldsThatNameEachOtherEndWithAnAnswer) {
  // c<i> names c<i+1> `times` times; the last is 1.
  auto chain = [](int n, int times) {
    return [n, times](int i) {
      if (i + 1 == n) return std::string("1");
      std::string e = field(i + 1);
      for (int k = 1; k < times; ++k) e += " + " + field(i + 1);
      return times == 1 ? e + " + 1" : e;
    };
  };
  struct Case {
    std::string name;
    int fields;
    std::function<std::string(int)> expression;
    std::string c0;  // evaluate('c0', 1)
  };
  const Case cases[] = {
      {"d_chain100", 100, chain(100, 1), "100"},
      // Deeper than one expression may nest, added up: no answer.
      {"d_chain2000", 2000, chain(2000, 1), "!"},
      // Every field names the next eight times: each is worked out once per row, 8^29 in all.
      {"d_fan", 30, chain(30, 8), "154742504910673000000000000"},
      {"d_self", 1, [](int) { return std::string("c0 + 1"); }, "!"},
      {"d_cycle", 3, [](int i) { return field((i + 1) % 3) + " + 1"; }, "!"},
  };
  for (const auto& c : cases) {
    define_fields(c.name, c.fields, c.expression);
    DataStore ds;
    ASSERT_EQ(ds.set_dataobject(c.name), 1) << ds.last_error();
    ds.insertrow(0);
    EXPECT_EQ(ds.describe("evaluate('c0', 1)"), c.c0) << c.name;
    // The page shows the same answer where c0 stands, in its 11 cells: a number too long for them as marks.
    const std::string want = c.c0.size() <= 11 ? c.c0 : std::string(11, '#');
    EXPECT_EQ(ds.render_page(1).substr(0, want.size()), want) << c.name;
    dw::undefine(c.name);
  }
}

TEST_F(Depths, ANestedReportMayNotHoldItselfNorNestWithoutEnd) {
  auto report_of = [](const std::string& dataobject) {
    return R"({"processing": 5, "bands": {"detail": {"height": 100}}, "objects": [
               {"name": "rpt", "type": "report", "band": "detail", "width": 100, "height": 100, "dataobject": ")" +
           dataobject + "\"}]}";
  };
  dw::define("d_self", report_of("D_SELF"));
  dw::define("d_ping", report_of("d_pong"));
  dw::define("d_pong", report_of("d_ping"));
  for (int i = 1; i <= 12; ++i) dw::define("d_level" + std::to_string(i), report_of("d_level" + std::to_string(i + 1)));
  dw::define("d_level13", R"({"columns": [{"name": "a", "type": "long"}]})");
  dw::define("d_three", report_of("d_level11"));

  struct Case {
    std::string dataobject;
    std::string reason;  // "" when it loads
  };
  const Case cases[] = {
      {"d_self", "DataObject \"D_SELF\" is nested in itself"},
      {"d_ping", "DataObject \"d_ping\" is nested in itself"},
      {"d_level1", "nested reports are nested more than 8 deep"},
      {"d_level7", ""},
      {"d_three", ""},
  };
  for (const auto& c : cases) {
    DataStore ds;
    EXPECT_EQ(ds.set_dataobject(c.dataobject), c.reason.empty() ? 1 : -1) << c.dataobject;
    if (!c.reason.empty()) {
      EXPECT_EQ(ds.last_error(), c.reason) << c.dataobject;
      EXPECT_EQ(ds.describe("datawindow.objects"), "") << c.dataobject;
    }

    // The same DataObject given to the print page's nested report: a refused one changes nothing.
    DataStore page;
    ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
    std::string answer = page.modify("title_main.text='x' rpt.dataobject='" + c.dataobject + "'");
    if (c.reason.empty()) {
      EXPECT_EQ(answer, "") << c.dataobject;
    } else {
      EXPECT_EQ(answer, "Line 1 Column 1: " + c.reason) << c.dataobject;
      EXPECT_EQ(page.describe("title_main.text rpt.dataobject"), "主标题\n") << c.dataobject;
    }
  }
  // Nested within the bound, the innermost report is there to fill.
  DataStore three;
  ASSERT_EQ(three.set_dataobject("d_three"), 1);
  Ref<DataWindowChild> inner;
  ASSERT_EQ(three.getchild("rpt", inner), 1);
  for (int level = 11; level <= 12; ++level) {
    Ref<DataWindowChild> deeper;
    ASSERT_EQ(inner->getchild("rpt", deeper), 1) << level;
    inner = deeper;
  }
  EXPECT_EQ(inner->dataobject(), "d_level13");
  EXPECT_EQ(inner->insertrow(0), 1);

  // A nested report cannot be made to hold one of the reports it is nested in.
  Ref<DataWindowChild> middle;
  ASSERT_EQ(three.getchild("rpt", middle), 1);
  EXPECT_EQ(middle->modify("rpt.dataobject='d_three'"), "Line 1 Column 1: DataObject \"d_three\" is nested in itself");
  EXPECT_EQ(middle->set_dataobject("d_three"), -1);
  EXPECT_EQ(middle->last_error(), "DataObject \"d_three\" is nested in itself");

  // A state whose report holds itself.
  DataStore page;
  ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
  Blob blob;
  ASSERT_GT(page.getfullstate(blob), 0);
  ASSERT_NE(blob.bytes().find("\"dataobject\":\"\""), std::string::npos);
  std::string tampered = blob.bytes();
  tampered.replace(tampered.find("\"dataobject\":\"\"", tampered.find("\"name\":\"rpt\"")), 15,
                   "\"dataobject\":\"d_self\"");
  DataStore target;
  ASSERT_EQ(target.set_dataobject("d_emp"), 1);
  EXPECT_EQ(target.setfullstate(tampered), -1);
  EXPECT_EQ(target.last_error(), "setfullstate: DataObject \"D_SELF\" is nested in itself");
  EXPECT_EQ(target.dataobject(), "d_emp");

  for (const char* n : {"d_self", "d_ping", "d_pong", "d_three", "d_level13"}) dw::undefine(n);
  for (int i = 1; i <= 12; ++i) dw::undefine("d_level" + std::to_string(i));
}

TEST_F(Depths, DeeplyNestedDefinitionsAndStatesAreRefused) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += R"({"a": )";
  deep += "1" + std::string(20000, '}');
  dw::define("d_nested", deep);
  DataStore ds;
  EXPECT_EQ(ds.set_dataobject("d_nested"), -1);
  EXPECT_EQ(ds.last_error(), "d_nested: nested deeper than 64 levels");
  dw::undefine("d_nested");

  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ds.importstring(employees(2));
  Blob blob;
  ASSERT_GT(ds.getfullstate(blob), 0);
  std::string tampered = blob.bytes();
  tampered.replace(tampered.find("\"children\":{}"), 13, "\"children\":{\"x\":" + deep + "}");
  EXPECT_EQ(ds.setfullstate(tampered), -1);
  EXPECT_EQ(ds.last_error(), "setfullstate: the blob: nested deeper than 64 levels");
  EXPECT_EQ(ds.rowcount(), 2);
}

}  // namespace
}  // namespace pb::dwtest
