// The library's own DataWindow objects are built into it (tools/definition_code.cpp): each is exactly what
// parsing its file gives, and a file of the same bytes, wherever it lies, gives that one definition without
// being parsed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"

namespace printer::testing {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(BuiltInDefinitions, EachIsWhatItsFileParsesToAndNoFileOfItsBytesIsParsed) {
  pb::reset_application(std::make_shared<pb::ScriptedUi>());
  pb::dw::clear_search_directories();
  const fs::path copies = fs::temp_directory_path() / ("built_in_definitions_" + std::to_string(::getpid()));
  fs::remove_all(copies);
  fs::create_directories(copies);
  int objects = 0;
  for (const auto& entry : fs::directory_iterator(pb::dw::library_directory())) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++objects;
    const std::string bytes = read_bytes(entry.path());
    pb::DataStore from_library;
    ASSERT_EQ(from_library.set_dataobject(name), 1) << from_library.last_error();
    pb::dw::Definition parsed = pb::dw::parse_definition(bytes, name);
    parsed.name = name;
    EXPECT_EQ(pb::dw::to_json(from_library.definition()), pb::dw::to_json(parsed));

    // The same bytes in another folder: one definition for both files, neither parsed.
    std::ofstream(copies / entry.path().filename(), std::ios::binary) << bytes;
    pb::dw::add_search_directory(copies.string());
    pb::DataStore from_copy;
    ASSERT_EQ(from_copy.set_dataobject(name), 1) << from_copy.last_error();
    EXPECT_EQ(&from_copy.definition(), &from_library.definition());
    pb::dw::clear_search_directories();
  }
  EXPECT_EQ(objects, 4);  // dw_general_print, dw_printerlist and the two template objects
  fs::remove_all(copies);
  pb::reset_application();
}

}  // namespace
}  // namespace printer::testing
