// Definitions are read once and shared: what one report changes stays its own, and a definition file that
// changes while the program runs is read again.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/dw/definition.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

namespace fs = std::filesystem;

class DefinitionStore : public DwTest {
 protected:
  void SetUp() override {
    DwTest::SetUp();
    dir = fs::temp_directory_path() / ("definition_store_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dw::add_search_directory(dir.string());
  }
  void TearDown() override {
    fs::remove_all(dir);
    DwTest::TearDown();
  }
  // A one-column definition; columns of names of one length make files of one size.
  void write(const std::string& name, const std::string& column) {
    std::ofstream(dir / (name + ".json"), std::ios::trunc)
        << R"j({"bands": {"detail": {"height": 80}}, "columns": [{"name": ")j" << column
        << R"j(", "type": "char(10)"}], "objects": [{"name": ")j" << column
        << R"j(", "type": "column", "band": "detail", "x": 10, "width": 100, "height": 60}]})j";
  }
  static std::string first_column(DataWindowBase& dw) { return dw.describe("#1.Name"); }

  fs::path dir;
};

TEST_F(DefinitionStore, AFileRewrittenIsReadAgainEvenAtTheSameSizeAtOnce) {
  write("d_rewritten", "aaa");
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_rewritten"), 1) << ds.last_error();
  EXPECT_EQ(first_column(ds), "aaa");
  const auto size = fs::file_size(dir / "d_rewritten.json");

  // The same size, within the resolution of the file's time: only its bytes tell.
  write("d_rewritten", "bbb");
  ASSERT_EQ(fs::file_size(dir / "d_rewritten.json"), size);
  ASSERT_EQ(ds.set_dataobject("d_rewritten"), 1);
  EXPECT_EQ(first_column(ds), "bbb");

  // Another size; a file turned malformed is refused, and mended it loads again.
  write("d_rewritten", "longer_name");
  ASSERT_EQ(ds.set_dataobject("d_rewritten"), 1);
  EXPECT_EQ(first_column(ds), "longer_name");
  std::ofstream(dir / "d_rewritten.json", std::ios::trunc) << "{";
  EXPECT_EQ(ds.set_dataobject("d_rewritten"), -1);
  EXPECT_NE(ds.last_error().find("parse"), std::string::npos) << ds.last_error();
  write("d_rewritten", "ccc");
  ASSERT_EQ(ds.set_dataobject("d_rewritten"), 1);
  EXPECT_EQ(first_column(ds), "ccc");

  // A file that has gone is not found.
  fs::remove(dir / "d_rewritten.json");
  EXPECT_EQ(ds.set_dataobject("d_rewritten"), -1);
  EXPECT_NE(ds.last_error().find("not found"), std::string::npos);
}

TEST_F(DefinitionStore, AFileLeftAloneIsReadOnceAndWrittenAgainLaterIsReadAgain) {
  write("d_settled", "aaa");
  // A file older than its time's resolution, as files are when a program starts.
  const auto old = fs::last_write_time(dir / "d_settled.json") - std::chrono::hours(1);
  fs::last_write_time(dir / "d_settled.json", old);
  DataStore first, second;
  ASSERT_EQ(first.set_dataobject("d_settled"), 1);
  ASSERT_EQ(second.set_dataobject("d_settled"), 1);
  EXPECT_EQ(&first.definition(), &second.definition());  // one parse, shared
  EXPECT_EQ(first_column(second), "aaa");
  write("d_settled", "bbb");
  ASSERT_EQ(second.set_dataobject("d_settled"), 1);
  EXPECT_EQ(first_column(second), "bbb");
  EXPECT_EQ(first_column(first), "aaa");  // a report keeps what it loaded
}

TEST_F(DefinitionStore, WhatAReportChangesStaysItsOwn) {
  DataStore changed, other;
  ASSERT_EQ(changed.set_dataobject("d_emp"), 1);
  ASSERT_EQ(other.set_dataobject("d_emp"), 1);
  const std::string x = other.describe("emp_name.x"), header = other.describe("datawindow.header.height");
  // A modify to the value a property holds changes nothing; another value changes this report alone.
  ASSERT_EQ(changed.modify("emp_name.x=" + x), "");
  ASSERT_EQ(changed.modify("emp_name.x=777 datawindow.header.height=3 emp_name_t.text='Mine'"), "");
  changed.object("datawindow.print.orientation") = Value(1);
  EXPECT_EQ(changed.describe("emp_name.x datawindow.header.height emp_name_t.text"), "777\n3\nMine");
  EXPECT_EQ(other.describe("emp_name.x"), x);
  EXPECT_EQ(other.describe("datawindow.header.height"), header);
  EXPECT_NE(other.describe("emp_name_t.text"), "Mine");
  EXPECT_EQ(other.describe("datawindow.print.orientation"), "0");
  DataStore later;
  ASSERT_EQ(later.set_dataobject("d_emp"), 1);
  EXPECT_EQ(later.describe("emp_name.x"), x);
  EXPECT_EQ(dw::load_definition("d_emp")->find_object("emp_name")->props.at("x"), x);

  // The print page's nested report changes its own copy too.
  DataWindow page("dw_temp");
  Ref<DataWindowChild> child;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 0, child));
  ASSERT_EQ(child->modify("emp_name.x=5"), "");
  EXPECT_EQ(later.describe("emp_name.x"), x);
  ASSERT_EQ(page.modify("rpt.dataobject='d_emp'"), "");
  ASSERT_EQ(page.getchild("rpt", child), 1);
  EXPECT_EQ(child->describe("emp_name.x"), x);  // loaded anew, as stored
}

TEST_F(DefinitionStore, ADefinitionGivenAnewInMemoryReplacesTheOld) {
  dw::define("d_given", R"j({"columns": [{"name": "a", "type": "char(5)"}]})j");
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_given"), 1);
  EXPECT_EQ(first_column(ds), "a");
  dw::define("d_given", R"j({"columns": [{"name": "b", "type": "char(5)"}, {"name": "c", "type": "long"}]})j");
  ASSERT_EQ(ds.set_dataobject("D_GIVEN"), 1);
  EXPECT_EQ(ds.describe("datawindow.Column.Count #1.Name"), "2\nb");
  EXPECT_EQ(ds.definition().name, "D_GIVEN");
  dw::undefine("d_given");
  EXPECT_EQ(ds.set_dataobject("d_given"), -1);
}

// A definition given in memory is looked for in the search folders first, by a name in any case; a file
// put there later is found whether the folder was listed long ago or just now, and gone, the memory's again.
TEST_F(DefinitionStore, AFileAddedToASearchFolderIsFoundUnderAnyCaseBeforeTheMemorysDefinition) {
  dw::define("d_later", R"j({"columns": [{"name": "from_memory", "type": "char(5)"}]})j");
  struct Case {
    const char* what;
    bool settled;  // the folder last changed long before it was listed
  };
  for (const Case& c : {Case{"folder changed just now", false}, Case{"folder settled", true}}) {
    SCOPED_TRACE(c.what);
    if (c.settled) fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));
    DataStore ds;
    ASSERT_EQ(ds.set_dataobject("d_later"), 1) << ds.last_error();
    EXPECT_EQ(first_column(ds), "from_memory");
    write("D_Later", "from_file");
    ASSERT_EQ(ds.set_dataobject("d_later"), 1) << ds.last_error();
    EXPECT_EQ(first_column(ds), "from_file");
    fs::remove(dir / "D_Later.json");
    ASSERT_EQ(ds.set_dataobject("d_later"), 1) << ds.last_error();
    EXPECT_EQ(first_column(ds), "from_memory");
  }
  dw::undefine("d_later");
}

// A definition built into a library stands for a file of exactly the bytes it was built from, found under any
// name, and for nothing else: a file changed by one byte is parsed as it now is.
TEST_F(DefinitionStore, ABuiltInDefinitionStandsOnlyForTheBytesItWasBuiltFrom) {
  // Built, the column's object says so; parsed, it says what the file says.
  static const std::string text =
      R"j({"columns": [{"name": "c", "type": "char(10)"}], "objects": [{"name": "c", "type": "column",)j"
      R"j( "band": "detail", "tag": "parsed"}], "$comment": "ABuiltInDefinitionStandsOnlyForTheBytes"})j";
  dw::build_in(text, [] {
    dw::Definition d = dw::parse_definition(text);
    d.objects[0].props["tag"] = "built";
    return d;
  });
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / (name + ".json"), std::ios::trunc | std::ios::binary) << bytes;
  };
  put("d_built", text);
  put("d_same_bytes", text);
  std::string changed = text;
  changed.replace(changed.find("Bytes"), 5, "bytes");
  put("d_changed", changed);

  struct Case {
    const char* dataobject;
    const char* tag;
  };
  for (const Case& c : {Case{"d_built", "built"}, Case{"D_SAME_BYTES", "built"}, Case{"d_changed", "parsed"}}) {
    SCOPED_TRACE(c.dataobject);
    DataStore ds;
    ASSERT_EQ(ds.set_dataobject(c.dataobject), 1) << ds.last_error();
    EXPECT_EQ(ds.describe("c.tag"), c.tag);
    EXPECT_EQ(ds.dataobject(), c.dataobject);
    ds.importstring("x\n");
    EXPECT_EQ(ds.getitemstring(1, "c"), "x");
  }
  // Written again with other bytes, the file is parsed; with the built bytes again, it is the built one.
  put("d_built", changed);
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_built"), 1);
  EXPECT_EQ(ds.describe("c.tag"), "parsed");
  put("d_built", text);
  ASSERT_EQ(ds.set_dataobject("d_built"), 1);
  EXPECT_EQ(ds.describe("c.tag"), "built");
  // What a report changes stays its own, the built definition as it was.
  ASSERT_EQ(ds.modify("c.tag='mine'"), "");
  DataStore other;
  ASSERT_EQ(other.set_dataobject("d_built"), 1);
  EXPECT_EQ(other.describe("c.tag"), "built");
}

}  // namespace
}  // namespace pb::dwtest
