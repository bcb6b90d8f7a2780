/*
 * Checks how report definitions are found by name, parsed, looked up, copied and written back.
 * Some tests go through a DataStore, where set_dataobject loads a definition and describe answers
 * its properties as text. Others call the dw functions directly to reach parse errors, the name
 * index and the property maps that copies share. Definitions given in memory outlast a single
 * DataStore, so a test that adds one also takes it out again.
 */
#include <algorithm>
#include <fstream>

#include "runtime/dw/definition.h"
#include "runtime/dw/property_store.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

using Definitions = DwTest;

// Pins the print page's layout value by value, since code that fills in the page relies on these
// names and positions.
TEST_F(Definitions, ThePrintPageIsTheCompositeOfTitlesDateFooterAndNestedReport) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("dw_general_print"), 1) << ds.last_error();
  struct Case {
    const char* name;
    const char* answer;
  };
  // Each property is asked on its own, so a failure names the one that differs. Answers are text
  // even for numbers, object names come joined by tabs, and "!" is the answer for something that
  // does not exist: the column "a" has no object and thus no visible property.
  const Case cases[] = {
      {"DataWindow.Processing", "5"},
      {"DataWindow.Units", "0"},
      {"datawindow.Objects", "title_main\ttitle_sub\tcurrent_date\tpagefooter\trpt"},
      {"datawindow.Column.Count", "1"},
      {"#1.Name", "a"},  // the table's column, which has no object
      {"#1.visible", "!"},
      {"datawindow.print.margin.left", "110"},
      {"datawindow.print.margin.right", "110"},
      {"datawindow.print.margin.top", "97"},
      {"datawindow.print.margin.bottom", "97"},
      {"datawindow.print.orientation", "0"},
      {"datawindow.print.paper.size", "0"},
      {"datawindow.header.height", "400"},
      {"datawindow.detail.height", "128"},
      {"datawindow.footer.height", "172"},
      {"datawindow.summary.height", "0"},
      {"datawindow.header.color", "536870912"},
      {"title_main.Text", "主标题"},
      {"title_main.band", "foreground"},
      {"title_main.Font.Face", "楷体_GB2312"},
      {"title_main.Font.Height", "-18"},
      {"title_main.Font.Weight", "700"},
      {"title_main.Font.Family", "1"},
      {"title_main.Font.Pitch", "1"},
      {"title_main.Font.CharSet", "134"},
      {"title_main.alignment", "2"},
      {"title_main.x", "517"},
      {"title_main.y", "80"},
      {"title_main.width", "2382"},
      {"title_main.height", "108"},
      {"title_main.background.color", "553648127"},
      {"title_main.background.mode", "1"},
      {"title_main.font.italic", "0"},
      {"title_sub.Text", "副标题"},
      {"title_sub.Font.Face", "宋体"},
      {"title_sub.Font.Height", "-12"},
      {"title_sub.x", "46"},
      {"title_sub.y", "312"},
      {"title_sub.width", "1765"},
      {"title_sub.height", "72"},
      {"current_date.Text", "打印日期"},
      {"current_date.band", "header"},
      {"current_date.color", "33554432"},
      {"current_date.x", "2395"},
      {"current_date.width", "997"},
      {"pagefooter.type", "compute"},
      {"pagefooter.band", "footer"},
      {"pagefooter.expression", "\"第\" + page() + \"页 - 共\" + pageCount() + \"页\""},
      {"pagefooter.format", "[general]"},
      {"pagefooter.Font.Height", "-10"},
      {"pagefooter.x", "887"},
      {"pagefooter.y", "4"},
      {"pagefooter.width", "1673"},
      {"pagefooter.height", "76"},
      {"rpt.type", "report"},
      {"rpt.band", "detail"},
      {"rpt.x", "32"},
      {"rpt.y", "4"},
      {"rpt.width", "13897"},
      {"rpt.height", "120"},
      {"rpt.border", "0"},
      {"rpt.dataobject", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ds.describe(c.name), c.answer) << c.name;
  Ref<DataWindowChild> child;
  // The nested report has no definition yet, but its child can already be fetched and used; it is
  // merely empty.
  ASSERT_EQ(ds.getchild("rpt", child), 1);
  ASSERT_TRUE(child.valid());
  EXPECT_EQ(child->rowcount(), 0);
  EXPECT_EQ(child->dataobject(), "");
}

TEST_F(Definitions, ThePrinterListAndTheTemplateObjectsLoad) {
  DataStore list;
  ASSERT_EQ(list.set_dataobject("dw_printerlist"), 1) << list.last_error();
  // Names within one answer are separated by tabs, whereas the answers to several properties asked
  // together, as below, are separated by newlines.
  EXPECT_EQ(list.describe("datawindow.Objects"),
            "printername_t\tprinterdriver_t\tprinterport_t\tprintername\tprinterdriver\tprinterport");
  EXPECT_EQ(list.describe("#1.Name #2.Name #3.Name"), "printername\nprinterdriver\nprinterport");
  EXPECT_EQ(list.describe("printername_t.text printerdriver_t.text printerport_t.text"), "打印机名称\n打印驱动\n端口");
  EXPECT_EQ(list.describe("printerdriver.x printerdriver.width printerdriver.font.face printerdriver.font.height"),
            "1029\n727\nArial\n-9");

  DataStore header, columns;
  ASSERT_EQ(header.set_dataobject("dw_report_setting"), 1) << header.last_error();
  ASSERT_EQ(columns.set_dataobject("dw_report_setting_column"), 1) << columns.last_error();
  EXPECT_EQ(header.describe("datawindow.Column.Count"), "39");
  EXPECT_EQ(columns.describe("datawindow.Column.Count"), "17");
  EXPECT_EQ(header.definition().table->name, "report_setting");
  // Stored rows are told apart by their rowid, because several headers may have the same report_id
  // and report_num.
  EXPECT_TRUE(header.definition().table->rowid_key);
  EXPECT_EQ(columns.describe("#15.Name"), "fontWeight");
}

TEST_F(Definitions, NamesAreFoundWithoutRegardToCaseAndOnlyAsPlainNames) {
  DataStore ds;
  EXPECT_EQ(ds.set_dataobject("DW_General_Print"), 1);
  // The name is kept as the caller spelled it, not as the definition's file spells it.
  EXPECT_EQ(ds.dataobject(), "DW_General_Print");
  // A name with path parts is refused, so a definition can be reached only through the search
  // directories.
  EXPECT_EQ(ds.set_dataobject("../datawindows/dw_general_print"), -1);
  // A failed load still takes over the name and drops the definition loaded before: the print
  // page's five objects are no longer listed.
  EXPECT_EQ(ds.dataobject(), "../datawindows/dw_general_print");
  EXPECT_EQ(ds.describe("datawindow.Objects"), "");
  EXPECT_EQ(ds.set_dataobject("d_missing"), -1);
  EXPECT_NE(ds.last_error().find("not found"), std::string::npos);
  // Without a definition there are no columns to make a row of.
  EXPECT_EQ(ds.insertrow(0), -1);
}

TEST_F(Definitions, TestDirectoriesComeBeforeTheLibraryAndMemoryDefinitionsLast) {
  // Definitions in memory belong to the whole program and not to this test.
  dw::define("d_mem", R"j({"columns": [{"name": "a", "type": "char(5)"}]})j");
  DataStore ds;
  EXPECT_EQ(ds.set_dataobject("d_mem"), 1);
  EXPECT_EQ(ds.describe("datawindow.Column.Count"), "1");
  // The DataStore has used this definition, yet that does not keep the name findable once it is
  // taken out.
  dw::undefine("d_mem");
  EXPECT_EQ(ds.set_dataobject("d_mem"), -1);
  auto dirs = dw::search_directories();
  // The order is the order of search: a fixture hides a library definition of the same name.
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], fixtures());
  EXPECT_EQ(dirs[1], dw::library_directory());
}

// Each input is wrong in one way, and the error must contain the fragment given beside it. Only
// the fragment is compared, so the rest of a message may be reworded.
TEST_F(Definitions, MalformedDefinitionsAreRefusedWithTheReason) {
  struct Case {
    std::string json;
    std::string reason;
  };
  // 20,000 brackets opened and closed again. A parser that recursed once for each level could run
  // out of stack, so the depth has to be refused while reading.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  // Builds n objects inside one another: for n = 2 the text is {"a": {"a": 1}}.
  auto nested_objects = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{\"a\": ";
    return s + "1" + std::string(static_cast<std::size_t>(n), '}');
  };
  // Names that differ only in case count as the same, so "a" and "A" clash among the columns just
  // as "x" and "X" do among the objects. Numbers too large, such as 1e30, must be refused with a
  // reason, not converted. The two deep inputs reach the depth limit by different ways: arrays
  // within an object's font, and plain objects.
  const Case cases[] = {
      {"[1]", "JSON object"},
      {"{", "parse"},
      {R"({"units": 7})", "units"},
      {R"({"print": {"orientation": "sideways"}})", "print.orientation"},
      {R"({"bands": {"header.1": {"height": 1}}})", "unknown band"},
      {R"({"bands": {"detail": {"height": -5}}})", "height"},
      {R"({"columns": [{"name": "a b", "type": "long"}]})", "not a valid name"},
      {R"({"columns": [{"name": "a", "type": "long"}, {"name": "A", "type": "long"}]})", "twice"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail"}, {"name": "X", "type": "line", "band": "detail"}]})",
       "twice"},
      {R"({"objects": [{"name": "x", "type": "blob", "band": "detail"}]})", "unknown object type"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "middle"}]})", "unknown band"},
      {R"({"objects": [{"name": "x", "type": "column", "band": "detail"}]})", "must name a column"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail", "x": "left"}]})", "x.x"},
      {R"({"objects": [{"name": "c", "type": "compute", "band": "detail", "expression": "1 +"}]})", "expression"},
      {R"({"groups": [{"by": ["nope"]}]})", "group column"},
      {R"({"table": {"name": "t; drop table x"}})", "not a valid name"},
      {R"({"table": {"name": "t", "where": [{"column": "a", "argument": "b"}]}})", "unknown argument"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail", "visible": 1e30}]})", "x.visible: out of range"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail", "x": 1000000000000}]})", "x.x: out of range"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail", "width": 1e15, "alignment": 1}]})",
       "x.width: out of range"},
      {R"({"objects": [{"name": "x", "type": "text", "band": "detail", "font": {"x": )" + deep + "}}]}",
       "nested deeper than 64 levels"},
      {nested_objects(20000), "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    // Only a DefinitionError counts as a refusal; an exception of another type leaves the loop and
    // fails the test.
    try {
      dw::parse_definition(c.json, "x");
      ADD_FAILURE() << c.json.substr(0, 200) << " was accepted";
    } catch (const dw::DefinitionError& e) {
      // The input is cut to 200 characters in the message, as the deepest one is 140,001 long.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.json.substr(0, 200) << ": " << e.what();
    }
  }
}

TEST_F(Definitions, ObjectsAndColumnsAreFoundByNameInAnyCaseInCopiesAndAfterAdditions) {
  auto loaded = dw::load_definition("d_emp");
  ASSERT_TRUE(loaded);
  dw::Definition d = *loaded;  // a copy finds by its own lists
  // Gives up the test's hold on the loaded definition, so the lookups below have to work from the
  // copy alone.
  loaded.reset();
  struct Case {
    const char* name;
    bool object, column;
  };
  // "Emp_Name_T" is an object without a column of that name. The misses are near ones: a letter
  // too few, a character too many, no name and a trailing space.
  const Case cases[] = {{"emp_name", true, true}, {"EMP_NAME", true, true}, {"Emp_Name_T", true, false},
                        {"emp_nam", false, false}, {"emp_name_", false, false}, {"", false, false},
                        {"emp_namE ", false, false}};
  for (const auto& c : cases) {
    const dw::ObjectDef* o = d.find_object(c.name);
    EXPECT_EQ(o != nullptr, c.object) << c.name;
    if (o) {
      // The name found may be spelled differently from the one asked for, so the two are compared
      // without regard to case.
      EXPECT_TRUE(dw::same_name(o->name, c.name)) << c.name;
    }
    const int i = d.column_index(c.name);
    EXPECT_EQ(i >= 0, c.column) << c.name;
    if (i >= 0) {
      EXPECT_TRUE(dw::same_name(d.columns[static_cast<std::size_t>(i)].name, c.name)) << c.name;
    }
  }
  // An object added by hand is found before and after the index is rebuilt.
  d.objects.push_back(dw::ObjectDef{"Added_Line", "line", "detail", {}});
  // The addresses are compared, which shows that the very element added is returned. push_back may
  // move the list, so pointers taken from find_object before it must not be used after it.
  EXPECT_EQ(d.find_object("added_line"), &d.objects.back());
  // Rebuilds the name index after the list was changed directly; old and new objects must both be
  // found through it.
  d.reindex();
  EXPECT_EQ(d.find_object("ADDED_LINE"), &d.objects.back());
  EXPECT_EQ(d.find_object("emp_name")->name, "emp_name");
}

// Copies of a definition share their objects' properties until one of them changes some: whichever way a
// copy changes them, the other copies keep theirs.
TEST_F(Definitions, ACopysPropertiesChangeWithoutChangingTheOriginals) {
  auto loaded = dw::load_definition("d_emp");
  ASSERT_TRUE(loaded);
  // This makes a second holder of the same properties; together with the loaded definition it
  // shows whether a change leaks.
  const dw::Definition original = *loaded;
  const std::string x = original.find_object("emp_name")->props.at("x");
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the changes capture nothing.
    void (*change)(dw::PropertyMap&);
    const char* key;
    const char* value;  // after the change, or null when the key has gone
  };
  // Each case takes another way into the map, and each way must part the copy from the others
  // before it writes. That includes a loop over non-const elements, which writes through
  // references without calling the map again.
  const Case cases[] = {
      {"set", [](dw::PropertyMap& p) { p["x"] = "999"; }, "x", "999"},
      {"added at the end", [](dw::PropertyMap& p) { p.emplace_hint(p.end(), "zz.new", "1"); }, "zz.new", "1"},
      {"added by a hint into a shared block",
       [](dw::PropertyMap& p) {
         // The const reference picks the const begin(), so the hint can point into the block still
         // shared. The insertion has to part from that block and still find the right place,
         // although the hint belongs to the old one.
         const dw::PropertyMap& shared = p;
         p.emplace_hint(shared.begin(), "a.first", "2");
       },
       "a.first", "2"},
      {"erased", [](dw::PropertyMap& p) { EXPECT_EQ(p.erase("x"), 1u); }, "x", nullptr},
      {"changed while iterated",
       [](dw::PropertyMap& p) {
         for (auto& [k, v] : p)
           if (k == "x") v = "7";
       },
       "x", "7"},
      {"cleared", [](dw::PropertyMap& p) { p.clear(); }, "x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that every change starts from shared properties.
    dw::Definition copy = original;
    dw::PropertyMap& props = copy.find_object("emp_name")->props;
    c.change(props);
    if (c.value) EXPECT_EQ(props.at(c.key), c.value);
    else EXPECT_FALSE(props.contains(c.key));
    // The keys must stay in order whatever the hint said.
    EXPECT_TRUE(std::is_sorted(props.begin(), props.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // The original and a copy taken before the change are as they were.
    EXPECT_EQ(original.find_object("emp_name")->props.at("x"), x);
    // The original has "x" once whatever the case did to it, and none of the keys that were added:
    // "zz.new" and "a.first" count 0.
    EXPECT_EQ(original.find_object("emp_name")->props.count(c.key), std::string_view(c.key) == "x" ? 1u : 0u);
    // The whole map is compared as well, against the loaded definition, to catch a change to a key
    // that the case does not name.
    EXPECT_EQ(loaded->find_object("emp_name")->props, original.find_object("emp_name")->props);
  }
}

TEST_F(Definitions, NestingWithinTheBoundLoads) {
  std::string props;
  // 60 levels here and the outer object make 61, just under the limit of 64 that the refused
  // inputs break.
  for (int i = 0; i < 60; ++i) props += "{\"a\": ";
  props += "\"deep\"" + std::string(60, '}');
  dw::Definition d = dw::parse_definition(R"({"tag": )" + props + "}", "x");
  std::string key = "tag";
  // Nested objects become one property with a dotted name: {"tag": {"a": "deep"}} would be
  // "tag.a", and here ".a" follows 60 times.
  for (int i = 0; i < 60; ++i) key += ".a";
  EXPECT_EQ(d.prop(key), "deep");
}

// Writes a definition, reads that text and writes it again; the two texts must be equal. The
// file's own text is not compared, since its spacing and order may differ.
TEST_F(Definitions, TheWrittenFormReadsBackTheSame) {
  auto d = dw::load_definition("d_grouped");
  ASSERT_TRUE(d);
  dw::Definition again = dw::parse_definition(dw::to_json(*d), "d_grouped");
  EXPECT_EQ(dw::to_json(again), dw::to_json(*d));
  EXPECT_EQ(again.groups.size(), 1u);
  // The bands "header.1" and "trailer.1" exist only through the first group; without groups the
  // parser refuses such a name as unknown. Their heights show that the group's bands were written
  // too.
  EXPECT_EQ(again.band_height("header.1"), 50);
  EXPECT_EQ(again.band_height("trailer.1"), 50);
  // The print page adds what the grouped report may lack: a nested report, a computed footer and
  // texts outside ASCII.
  auto g = dw::load_definition("dw_general_print");
  ASSERT_TRUE(g);
  EXPECT_EQ(dw::to_json(dw::parse_definition(dw::to_json(*g), "dw_general_print")), dw::to_json(*g));
}

}  // namespace
}  // namespace pb::dwtest
