// A stored template with outside values (texts and numbers of any size in every column the apply reads),
// applied to the preview window as the host's template manager applies it: the apply ends, with no
// transaction of its own left open, whatever the rows hold.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/w_main.h"
#include "preview/w_print_preview.h"
#include "runtime/sql/transaction.h"
#include "tests/fuzz/engine.h"
#include "tests/fuzz/font_caches.h"
#include "tests/preview/staff_rows.h"

namespace {

// The order is part of the input format: insert() names the columns and values() fills them from
// this same list, so the nth piece of the input lands in the nth name. Moving a name changes what
// a saved input means.
constexpr const char* kHeaderColumns[] = {
    "pagesize",       "orientation",   "pageleft",      "pagetop",        "pageright",     "pagebottom",
    "units",          "rangeinclude",  "copies",        "pagerange",      "printfilename", "maintitle",
    "subtitle",       "mainfont",      "subfont",       "mainsize",       "subsize",       "datefont",
    "datesize",       "maintitleleft", "maintitletop",  "maintitlewidth", "subtitleleft",  "dateheight",
    "pageindexwidth"};
// One row of this table takes 14 pieces, read from where the 25 header pieces ended.
constexpr const char* kColumnColumns[] = {"colname",   "colvisible", "colwidth", "colx",       "coly",
                                          "color",     "font",       "alignment", "fontface",  "fontitalic",
                                          "fontsize",  "fontWeight", "fontstrikethrough", "fontunderline"};

// The input's pieces between NULs; a piece that is a number is stored as one, anything else as text.
std::vector<pb::SqlValue> values(const std::string& input, std::size_t count, std::size_t& at) {
  std::vector<pb::SqlValue> out;
  // Gives back exactly count values however short the input is, so the bindings match the question
  // marks that insert() writes for the same list.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string piece = fuzz::next_piece(input, at);
    char* stop = nullptr;
    const long long n = std::strtoll(piece.c_str(), &stop, 10);
    // The whole piece must be digits for a number: "12" is stored as 12, while "12a" stops at the
    // a and stays text. The emptiness test is needed because strtoll leaves stop on the closing
    // NUL of an empty piece, which would otherwise be stored as 0.
    if (!piece.empty() && stop && *stop == '\0')
      out.emplace_back(static_cast<std::int64_t>(n));
    else
      out.emplace_back(piece);
  }
  return out;
}

// For columns a and b this gives "INSERT INTO t (report_id, report_num, a, b) VALUES (1, 1, ?,
// ?)". Table and column names are pasted into the text, so they must come from constants; the
// input travels only through the marks.
std::string insert(const char* table, const char* const* columns, std::size_t count) {
  std::string sql = std::string("INSERT INTO ") + table + " (report_id, report_num";
  std::string marks = "1, 1";
  for (std::size_t i = 0; i < count; ++i) {
    sql += std::string(", ") + columns[i];
    marks += ", ?";
  }
  return sql + ") VALUES (" + marks + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::shared_ptr<pb::ScriptedUi> ui;
  static pb::Ref<printer::w_print_preview> w;
  // The preview is opened once and kept in statics, so each input meets the window as earlier
  // inputs left it.
  if (!w.valid()) {
    char tmpl[] = "/tmp/fuzz-templates-XXXXXX";
    fuzz::check(mkdtemp(tmpl) != nullptr, "a folder of its own");
    ui = std::make_shared<pb::ScriptedUi>();
    ui->on_unexpected = [](const std::string&) {};
    pb::reset_application(ui);
    pb::app().set_image_root(PRINTING_SOURCE_DIR);
    pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/tests/templates/fixtures");
    host::gs_apppath = tmpl;
    fuzz::check(host::connect_database(std::string(tmpl) + "/printing.db") == 0, "the database opens");
    ui->keep_open("w_print_preview");
    pb::Window* sheet = host::open_frame("w_salary", "工资表")->getactivesheet();
    auto* report = sheet->create_control<pb::DataWindow>("dw_list");
    report->set_dataobject("d_payroll");
    report->importstring(printer::testing::staff(30));
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(*report)); });
    fuzz::check(w.valid(), "the preview opens");
  }
  const std::string input = fuzz::text_of(data, size);
  std::size_t at = 0;
  pb::Transaction& sqlca = host::sqlca;
  sqlca.execute(insert("report_setting", kHeaderColumns, std::size(kHeaderColumns)),
                values(input, std::size(kHeaderColumns), at));
  // At most three column rows, and none once the header has used up the input.
  for (int row = 0; row < 3 && at < input.size(); ++row)
    sqlca.execute(insert("report_setting_column", kColumnColumns, std::size(kColumnColumns)),
                  values(input, std::size(kColumnColumns), at));
  // Committed before the apply, so that a transaction open afterwards can only be the apply's.
  fuzz::check(sqlca.commit() == 0, "the template is stored");

  pb::app().step([&] {
    // The leading 1, 1 matches the report_id and report_num that insert() writes into every row.
    w->trigger_event("ue_applymordal", {1, 1, pb::Value(*w->dw_print), pb::Value(*w->dw_temp)});
  });
  fuzz::check(!sqlca.in_transaction(), "the apply leaves no transaction of its own open");
  (void)w->dw_temp->render_page(1);

  // Rows of this input must go, or the next apply would read them along with its own.
  sqlca.execute("DELETE FROM report_setting");
  sqlca.execute("DELETE FROM report_setting_column");
  sqlca.commit();
  pb::app().clear_errors();
  ui->messages.clear();
  ui->errors.clear();
  return 0;
}
