// ue_applymordal: a stored template set on a report and its print page.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/globals.h"
#include "preview/redraw.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "runtime/dw/property_store.h"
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

// A template as read, before anything of it is set: every header row's print settings (dot-notation path
// and value) and title modifies, and the modifies of the column rows that name one of the report's objects.
struct PrintValue {
  std::string path;
  std::optional<std::string> value;
};
struct HeaderRow {
  std::vector<PrintValue> print;
  std::vector<std::optional<std::string>> titles;
};
struct StoredTemplate {
  std::vector<HeaderRow> headers;
  std::vector<std::string> narrowed;                // every stored column 1 unit wide, in the first pass
  std::vector<std::optional<std::string>> columns;  // then each column's layout, row after row
};

HeaderRow read_header_row(const pb::DataWindowBase& header, long row) {
  auto num = [&](const char* column) { return header.getitemnumber(row, column); };
  auto str = [&](const char* column) { return header.getitemstring(row, column); };
  HeaderRow r;
  for (const PrintSetting& s : kPrintSettings) {
    std::optional<std::string> value = s.text ? str(s.column) : number_text(num(s.column));
    r.print.push_back({std::string("datawindow.print.") + s.property, std::move(value)});
  }

  r.titles = {
      assignment("title_main.Font.Face", str("mainfont")),
      assignment("title_main.Font.Height", font_height_text(num("mainsize"))),
      assignment("title_main.Text", str("maintitle")),
      assignment("title_sub.Font.Face", str("subfont")),
      assignment("title_sub.Font.Height", font_height_text(num("subsize"))),
      assignment("title_sub.Text", str("subtitle")),
      assignment("current_date.Font.Height", font_height_text(num("datesize"))),
      assignment("current_date.Font.Face", str("datefont")),
  };
  for (const PlacedObject& o : kPlacedObjects) {
    const std::string object(o.object);
    const std::string column(o.column);
    r.titles.push_back(assignment(object + ".x", number_text(num((column + "left").c_str()))));
    r.titles.push_back(assignment(object + ".y", number_text(num((column + "top").c_str()))));
    r.titles.push_back(assignment(object + ".width", width_text(num((column + "width").c_str()))));
    r.titles.push_back(assignment(object + ".height", height_text(num((column + "height").c_str()))));
  }
  return r;
}

void read_column_rows(const pb::DataWindowBase& columns, const pb::DataWindowBase& adw_front, StoredTemplate& t) {
  // A stored name is used only when it is one of the report's own objects, so no text from the database
  // reaches a modify as an object name.
  const std::set<std::string> objects = object_names(adw_front);
  const long li_columncount = columns.rowcount();
  for (long li_loop = 1; li_loop <= li_columncount; ++li_loop) {
    std::optional<std::string> name = columns.getitemstring(li_loop, "colname");
    if (!name || !objects.count(*name)) continue;
    auto num = [&](const char* column) { return columns.getitemnumber(li_loop, column); };
    auto str = [&](const char* column) { return columns.getitemstring(li_loop, column); };
    const std::string& n = *name;
    t.narrowed.push_back(n + ".width= 1");
    t.columns.insert(t.columns.end(),
                     {assignment(n + ".visible", number_text(num("colvisible"))),
                      assignment(n + ".x", number_text(num("colx"))),
                      assignment(n + ".width", width_text(num("colwidth"))),
                      assignment(n + ".y", number_text(num("coly"))),
                      assignment(n + ".color", str("color")),
                      assignment(n + ".alignment", number_text(num("alignment"))),
                      assignment(n + ".font.Face", str("fontface")),
                      assignment(n + ".font.Italic", number_text(num("fontitalic"))),
                      assignment(n + ".font.Height", font_height_text(num("fontsize"))),
                      assignment(n + ".font.Weight", number_text(num("fontWeight"))),
                      assignment(n + ".font.Strikethrough", number_text(num("fontstrikethrough"))),
                      assignment(n + ".font.Underline", number_text(num("fontunderline")))});
  }
}

// Reads every value the apply sets; a run-time error of a read (a column the host's object lacks) ends the
// apply here, before anything has changed.
StoredTemplate read_template(const pb::DataWindowBase& header, const pb::DataWindowBase& columns,
                             const pb::DataWindowBase& adw_front) {
  StoredTemplate t;
  const long li_rowcount = header.rowcount();
  for (long li_loop = 1; li_loop <= li_rowcount; ++li_loop) t.headers.push_back(read_header_row(header, li_loop));
  read_column_rows(columns, adw_front, t);
  return t;
}

// A print setting the report refuses is a run-time error that ends the apply: it is found here, before the
// first change, so that a template applies whole or not at all. The engine itself judges each value, and a
// refused one is then assigned for the engine to raise its own error (a refused assignment changes nothing).
// A modify the engine refuses ends nothing: it is skipped as the apply goes on.
void check_print_settings(const StoredTemplate& t, pb::DataWindowBase& adw_front) {
  for (const HeaderRow& row : t.headers) {
    for (const PrintValue& p : row.print) {
      if (!p.value) continue;  // a null leaves the property as it is
      std::string why;
      if (!pb::dw::plan_assignment(adw_front.definition(), p.path, *p.value, &why))
        adw_front.object(p.path).set(pb::Value(p.value));
    }
  }
}

void apply_template(const StoredTemplate& t, pb::DataWindowBase& adw_front, pb::DataWindowBase& adw_back) {
  for (const HeaderRow& row : t.headers) {
    for (const PrintValue& p : row.print) adw_front.object(p.path).set(pb::Value(p.value));
    for (const auto& title : row.titles) adw_back.modify(title);
  }
  DwRedrawOff redraw(adw_front);
  // Every stored column is narrowed before any gets its layout back.
  for (const std::string& narrow : t.narrowed) adw_front.modify(narrow);
  for (const auto& layout : t.columns) adw_front.modify(layout);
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
    const StoredTemplate stored = read_template(header, columns, adw_front);
    check_print_settings(stored, adw_front);
    apply_template(stored, adw_front, adw_back);
  } catch (const pb::RuntimeError&) {
    refresh_view(*this);
    throw;
  }
  refresh_view(*this);
}

}  // namespace printer
