// ue_savemordal: the report's print settings, the print page's titles and the report's detail columns,
// written as one template in one transaction.
#include <optional>
#include <string>

#include "host/globals.h"
#include "preview/column_walk.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "runtime/window.h"
#include "templates/template_store.h"

namespace printer {
namespace {

// The print page's objects whose place and size a template keeps, with the prefix of their columns.
struct PlacedObject {
  const char* object;
  const char* column;
};
constexpr PlacedObject kPlacedObjects[] = {
    {"title_main", "maintitle"}, {"title_sub", "subtitle"}, {"current_date", "date"}, {"pagefooter", "pageindex"}};

}  // namespace

void w_print_preview::ue_savemordal(int ai_reportid, int ai_reportnum, const std::string& as_reportname,
                                    pb::DataWindow& adw_front, pb::DataWindow& adw_back) {
  using templates::stored_font_size;
  using templates::to_integer;
  using templates::value_integer;
  pb::DataWindow& header = *dw_reportsetting;
  pb::DataWindow& columns = *dw_reportsettingcolumn;
  pb::Transaction& sqlca = host::sqlca;
  const templates::OwnTransaction own(sqlca);

  auto fail = [&] {
    sqlca.rollback_after_failure();
    pb::messagebox("警告信息", "保存失败！");
  };
  // The reads below come before the writes: the transaction takes the write lock first, so that another
  // writer's save is waited for instead of failing this one's first write.
  if (sqlca.begin_write() != 0) {
    fail();
    return;
  }

  header.settransobject(sqlca);
  columns.settransobject(sqlca);
  const pb::Args key{ai_reportid, ai_reportnum};
  // Rows that could not be read could not be replaced either: saving beside them would leave two
  // templates under one key.
  if (header.retrieve(key) < 0 || columns.retrieve(key) < 0) {
    fail();
    return;
  }

  std::optional<std::string> ls_reportname = as_reportname;
  long li_rowcount = header.rowcount();
  for (long li_loop = 1; li_loop <= li_rowcount; ++li_loop) {
    ls_reportname = header.getitemstring(1, "report_name");
    header.deleterow(1);
  }
  li_rowcount = columns.rowcount();
  for (long li_loop = 1; li_loop <= li_rowcount; ++li_loop) columns.deleterow(1);

  const long ll_newrow = header.insertrow(0);
  header.scrolltorow(ll_newrow);
  auto put = [&](const char* column, const pb::Value& value) { header.setitem(ll_newrow, column, value); };
  auto print = [&](const char* property) {
    return adw_front.object(std::string("datawindow.print.") + property).get();
  };
  auto page = [&](const std::string& text) { return adw_back.describe(text); };

  put("report_id", ai_reportid);
  put("report_num", ai_reportnum);
  put("report_object", dw_print->dataobject());
  put("pagesize", value_integer(print("paper.size")));
  put("orientation", value_integer(print("orientation")));
  put("pageleft", value_integer(print("margin.left")));
  put("pagetop", value_integer(print("margin.top")));
  put("pageright", value_integer(print("margin.right")));
  put("pagebottom", value_integer(print("margin.bottom")));
  put("units", value_integer(adw_front.object("datawindow.units").get()));
  put("rangeinclude", value_integer(print("page.rangeinclude")));
  put("copies", value_integer(print("copies")));
  put("pagerange", print("page.range"));
  put("printfilename", print("filename"));
  put("maintitle", pb::trim(page("title_main.Text")));
  put("subtitle", pb::trim(page("title_sub.Text")));
  put("mainfont", page("title_main.Font.Face"));
  put("subfont", page("title_sub.Font.Face"));
  put("mainsize", stored_font_size(page("title_main.Font.Height")));
  put("subsize", stored_font_size(page("title_sub.Font.Height")));
  put("datefont", page("current_date.Font.Face"));
  put("datesize", stored_font_size(page("current_date.Font.Height")));
  for (const PlacedObject& o : kPlacedObjects) {
    const std::string object(o.object);
    const std::string column(o.column);
    put((column + "left").c_str(), to_integer(page(object + ".x")));
    put((column + "top").c_str(), to_integer(page(object + ".y")));
    put((column + "width").c_str(), pb::units_to_pixels_x(to_integer(page(object + ".width"))));
    put((column + "height").c_str(), pb::units_to_pixels_y(to_integer(page(object + ".height"))));
  }
  put("report_name", ls_reportname);

  long li_loop = 0;
  for (const std::string& name : detail_columns(adw_front)) {
    const long row = columns.insertrow(0);
    columns.scrolltorow(row);
    ++li_loop;
    auto cput = [&](const char* column, const pb::Value& value) { columns.setitem(row, column, value); };
    auto col = [&](const char* suffix) { return adw_front.describe(name + suffix); };
    cput("report_id", ai_reportid);
    cput("report_num", ai_reportnum);
    cput("column_id", li_loop);
    cput("colname", name);
    cput("colvisible", to_integer(col(".visible")));
    if (to_integer(col(".visible")) == 0) {
      cput("colwidth", 0);
      cput("colx", 0);
    } else {
      cput("colwidth", pb::units_to_pixels_x(to_integer(col(".width"))));
      cput("colx", to_integer(col(".x")));
    }
    cput("coly", to_integer(col(".y")));
    cput("color", col(".color"));
    cput("font", col(".font"));
    cput("alignment", to_integer(col(".alignment")));
    cput("fontface", col(".font.Face"));
    cput("fontitalic", to_integer(col(".font.Italic")));
    cput("fontsize", stored_font_size(col(".font.Height")));
    cput("fontWeight", to_integer(col(".font.Weight")));
    cput("fontstrikethrough", to_integer(col(".font.Strikethrough")));
    cput("fontunderline", to_integer(col(".font.Underline")));
  }

  // Both tables are written in the one transaction; it is committed only when both were, and a commit
  // that fails is a failed save.
  const int li_columns = columns.update();
  const int li_header = header.update();
  const bool committed = li_columns == 1 && li_header == 1 && sqlca.commit() == 0;
  if (committed)
    pb::messagebox("提示", "保存成功！");
  else
    fail();
  templates::record_save(object_id(), committed);
}

}  // namespace printer
