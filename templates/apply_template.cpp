// ue_applymordal: a stored template set on a report and its print page.
#include <optional>
#include <set>
#include <string>

#include "host/globals.h"
#include "preview/redraw.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "templates/template_store.h"

namespace printer {
namespace {

using templates::assignment;
using templates::font_height_text;
using templates::height_text;
using templates::number_text;
using templates::width_text;

struct PlacedObject {
  const char* object;
  const char* column;
};
constexpr PlacedObject kPlacedObjects[] = {
    {"title_main", "maintitle"}, {"title_sub", "subtitle"}, {"current_date", "date"}, {"pagefooter", "pageindex"}};

// The print settings: dot-notation property and header column, in the order they are set.
struct PrintSetting {
  const char* property;
  const char* column;
  bool text;
};
constexpr PrintSetting kPrintSettings[] = {{"paper.size", "pagesize", false},
                                           {"orientation", "orientation", false},
                                           {"margin.left", "pageleft", false},
                                           {"margin.top", "pagetop", false},
                                           {"margin.right", "pageright", false},
                                           {"margin.bottom", "pagebottom", false},
                                           {"page.rangeinclude", "rangeinclude", false},
                                           {"copies", "copies", false},
                                           {"page.range", "pagerange", true},
                                           {"filename", "printfilename", true}};

std::set<std::string> object_names(const pb::DataWindowBase& report) {
  std::set<std::string> names;
  const std::string list = report.describe("datawindow.Objects");
  std::string::size_type start = 0;
  while (true) {
    std::string::size_type tab = list.find('\t', start);
    names.insert(list.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return names;
}

void apply_header_row(pb::DataWindowBase& header, long row, pb::DataWindowBase& adw_front,
                      pb::DataWindowBase& adw_back) {
  auto num = [&](const char* column) { return header.getitemnumber(row, column); };
  auto str = [&](const char* column) { return header.getitemstring(row, column); };

  for (const PrintSetting& s : kPrintSettings) {
    std::optional<std::string> value = s.text ? str(s.column) : number_text(num(s.column));
    adw_front.object(std::string("datawindow.print.") + s.property).set(pb::Value(value));
  }

  adw_back.modify(assignment("title_main.Font.Face", str("mainfont")));
  adw_back.modify(assignment("title_main.Font.Height", font_height_text(num("mainsize"))));
  adw_back.modify(assignment("title_main.Text", str("maintitle")));
  adw_back.modify(assignment("title_sub.Font.Face", str("subfont")));
  adw_back.modify(assignment("title_sub.Font.Height", font_height_text(num("subsize"))));
  adw_back.modify(assignment("title_sub.Text", str("subtitle")));
  adw_back.modify(assignment("current_date.Font.Height", font_height_text(num("datesize"))));
  adw_back.modify(assignment("current_date.Font.Face", str("datefont")));
  for (const PlacedObject& o : kPlacedObjects) {
    const std::string object(o.object);
    const std::string column(o.column);
    adw_back.modify(assignment(object + ".x", number_text(num((column + "left").c_str()))));
    adw_back.modify(assignment(object + ".y", number_text(num((column + "top").c_str()))));
    adw_back.modify(assignment(object + ".width", width_text(num((column + "width").c_str()))));
    adw_back.modify(assignment(object + ".height", height_text(num((column + "height").c_str()))));
  }
}

void apply_column_rows(pb::DataWindowBase& columns, pb::DataWindowBase& adw_front) {
  const long li_columncount = columns.rowcount();
  DwRedrawOff redraw(adw_front);
  // A stored name is used only when it is one of the report's own objects, so no text from the database
  // reaches a modify as an object name.
  const std::set<std::string> objects = object_names(adw_front);
  auto column_of = [&](long row) -> std::optional<std::string> {
    std::optional<std::string> name = columns.getitemstring(row, "colname");
    if (!name || !objects.count(*name)) return std::nullopt;
    return name;
  };

  // Every stored column is narrowed before any gets its layout back.
  for (long li_loop = 1; li_loop <= li_columncount; ++li_loop)
    if (std::optional<std::string> name = column_of(li_loop)) adw_front.modify(*name + ".width= 1");

  for (long li_loop = 1; li_loop <= li_columncount; ++li_loop) {
    std::optional<std::string> name = column_of(li_loop);
    if (!name) continue;
    auto num = [&](const char* column) { return columns.getitemnumber(li_loop, column); };
    auto str = [&](const char* column) { return columns.getitemstring(li_loop, column); };
    const std::string& n = *name;
    adw_front.modify(assignment(n + ".visible", number_text(num("colvisible"))));
    adw_front.modify(assignment(n + ".x", number_text(num("colx"))));
    adw_front.modify(assignment(n + ".width", width_text(num("colwidth"))));
    adw_front.modify(assignment(n + ".y", number_text(num("coly"))));
    adw_front.modify(assignment(n + ".color", str("color")));
    adw_front.modify(assignment(n + ".alignment", number_text(num("alignment"))));
    adw_front.modify(assignment(n + ".font.Face", str("fontface")));
    adw_front.modify(assignment(n + ".font.Italic", number_text(num("fontitalic"))));
    adw_front.modify(assignment(n + ".font.Height", font_height_text(num("fontsize"))));
    adw_front.modify(assignment(n + ".font.Weight", number_text(num("fontWeight"))));
    adw_front.modify(assignment(n + ".font.Strikethrough", number_text(num("fontstrikethrough"))));
    adw_front.modify(assignment(n + ".font.Underline", number_text(num("fontunderline"))));
  }
}

// The view after an apply, however it ended: the print page rebuilt while it is shown, and the page
// indicator counting the pages of what is shown now.
void refresh_view(w_print_preview& w) {
  if (w.cbx_preview->checked) w.trigger_event("ue_preview");
  w.trigger_event("ue_setpage");
}

}  // namespace

void w_print_preview::ue_applymordal(int ai_reportid, int ai_reportnum, pb::DataWindow& adw_front,
                                     pb::DataWindow& adw_back) {
  pb::DataWindow& header = *dw_reportsetting;
  pb::DataWindow& columns = *dw_reportsettingcolumn;
  try {
    header.settransobject(host::sqlca);
    columns.settransobject(host::sqlca);
    const pb::Args key{ai_reportid, ai_reportnum};
    const bool host_work_pending = host::sqlca.in_transaction();
    // Rows left from an earlier save or apply must not stand in for a template that could not be read.
    header.reset();
    columns.reset();
    if (header.retrieve(key) < 0 || columns.retrieve(key) < 0) {
      header.reset();
      columns.reset();
    }
    // The reads opened a transaction of their own when the host had none: ended here, it holds no lock on
    // the database until the host's next commit. A transaction of the host's stays as it is.
    if (!host_work_pending) host::sqlca.rollback();
    const long li_rowcount = header.rowcount();
    for (long li_loop = 1; li_loop <= li_rowcount; ++li_loop) apply_header_row(header, li_loop, adw_front, adw_back);
    apply_column_rows(columns, adw_front);
  } catch (const pb::RuntimeError&) {
    refresh_view(*this);
    throw;
  }
  refresh_view(*this);
}

}  // namespace printer
