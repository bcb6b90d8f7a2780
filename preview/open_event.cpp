// The window's open event: the intake of the host's report, the carry-over of the host's run-time
// layout, and the start of the preview.
#include <vector>

#include "host/gf_substr.h"
#include "host/globals.h"
#include "preview/column_walk.h"
#include "preview/print_page.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "preview/redraw.h"

namespace printer {
namespace {

// Takes the report handed over in the message's object parameter, fills dw_print from it and
// starts the preview. A DataWindow shares its rows and has its run-time layout copied over, while
// a DataStore is transferred as one full state. A parameter of another type, or a report without
// rows, ends in a message and a closed window. dw_print has to be filled before start_preview,
// which reads and changes its layout.
const char* const kNoData = "没有要打印的数据，请重新选择！";

}  // namespace

long w_print_preview::open() {
  my_object = pb::app().message().powerobjectparm;
  pb::PowerObject* parm = my_object.get();
  // A null parameter is refused like one of the wrong type.
  pb::ObjectType type = parm ? parm->type_of() : pb::ObjectType::Structure;

  if (type == pb::ObjectType::DataWindow) {
    dw_data = pb::Ref<pb::DataWindow>(dynamic_cast<pb::DataWindow*>(parm));
    if (dw_data->rowcount() <= 0) {
      pb::messagebox("警告信息", kNoData);
      pb::close(*this);
      return 0;
    }
    // The data object comes first because sharedata shares rows, not layout. What the host changed
    // at run time is therefore carried over separately, after the sharing.
    dw_print->set_dataobject(dw_data->dataobject());
    dw_print->tag = dw_data->tag;
    dw_data->sharedata(*dw_print);
    hide_source_columns(*dw_data, *dw_print);
    carry_over_runtime_layout();
  } else if (type == pb::ObjectType::DataStore) {
    ds_data = pb::Ref<pb::DataStore>(dynamic_cast<pb::DataStore*>(parm));
    pb::Blob lb_blob;
    ds_data->getfullstate(lb_blob);
    dw_print->setfullstate(lb_blob);
    hide_source_columns(*ds_data, *dw_print);
  } else {
    pb::messagebox("错误信息", "传入参数错误，无法浏览数据！");
    pb::close(*this);
    return 0;
  }

  // The DataStore branch has no row check of its own, so this one covers it.
  if (dw_print->rowcount() <= 0) {
    pb::messagebox("警告信息", kNoData);
    pb::close(*this);
    return 0;
  }
  start_preview();
  return 0;
}

void w_print_preview::hide_source_columns(pb::DataWindowBase& source, pb::DataWindowBase& target) {
  DwRedrawOff redraw(target);
  long ll_colcount = static_cast<long>(pb::to_long_value(source.describe("datawindow.Column.Count")));
  // Columns are numbered from 1. If column 3 is named "salary", is_colname[3] becomes "salary" and
  // its title is read from "salary_t.text"; "!" there means no such header exists.
  for (long ll_i = 1; ll_i <= ll_colcount; ++ll_i) {
    std::string n = pb::number_string(ll_i);
    is_colname.set(ll_i, source.describe("#" + n + ".Name"));
    const std::string name = is_colname[ll_i];
    is_titlename.set(ll_i, source.describe(name + "_t.text"));
    // A column the host hides is hidden whether or not it has a header text; the header text only
    // where there is one.
    is_colvisible.set(ll_i, source.describe("#" + n + ".visible"));
    // Only a plain "0" hides. A visible property holding an expression reads as something else and
    // leaves the target as it is.
    if (is_colvisible[ll_i] == "0") {
      target.modify(name + ".Visible = 0");
      if (is_titlename[ll_i] != "!") target.modify(name + "_t.visible=0");
    }
  }
}

void w_print_preview::carry_over_runtime_layout() {
  dw_print->title = dw_data->title;

  std::string ls_photofilename = dw_data->describe("p_photo.FileName");
  if (ls_photofilename != "bmp\\photo.jpg" && ls_photofilename != "!")
    dw_print->modify("p_photo.FileName = " + pb::quote(ls_photofilename));

  std::string ls_object = dw_data->describe("DataWindow.Objects");
  std::vector<std::string> ls_objectname;
  long ll_num = 0;
  long ll_return = host::gf_substr(ls_object, pb::char_(9), ls_objectname, ll_num);
  // Without a usable object list the expressions and positions stay those of the data object;
  // title and picture are already copied by now.
  if (ll_return != 0) return;
  for (const std::string& name : ls_objectname) {
    if (pb::lower(dw_data->describe(name + ".Type")) == "compute") {
      std::string ls_expression = dw_data->describe(name + ".Expression");
      if (!ls_expression.empty()) dw_print->modify(name + ".Expression = " + pb::quote(ls_expression));
    }
    std::string type = pb::lower(dw_data->describe(name + ".Type"));
    // Only a plain "1" passes, so a column shown by an expression keeps the x it has in the data
    // object.
    if ((type == "compute" || type == "column") && dw_data->describe(name + ".visible") == "1")
      dw_print->modify(name + ".x =" + pb::quote(dw_data->describe(name + ".x")));
  }
}

void w_print_preview::start_preview() {
  dw_print->modify("datawindow.print.preview=yes");
  cb_close->enabled = false;
  cb_option->enabled = false;
  cb_print->enabled = false;
  cb_rule->enabled = false;
  sle_scale->enabled = false;

  // Orientation 0 leaves the choice to the printer's default, so it is pinned to portrait (2); an
  // explicit landscape (1) is kept.
  if (dw_print->describe("datawindow.print.orientation") == "0") dw_print->modify("datawindow.print.orientation='2'");
  pb::changedirectory(host::gs_apppath);

  // The enabled state of cbx_preview also tells other scripts which display to use:
  // wf_getcurrentdw returns dw_temp when it is enabled and dw_print otherwise.
  if (printed_alone(*dw_print)) {
    cbx_preview->enabled = false;
    cb_modelmanage->uf_setenabled(false);
    cb_savemodel->uf_setenabled(false);
  } else {
    cbx_preview->enabled = true;
    cb_modelmanage->uf_setenabled(true);
    cb_savemodel->uf_setenabled(true);
    trigger_event("ue_refreshdata");
  }
  trigger_event("ue_scale");
  trigger_event("ue_setpage");

  for (const std::string& name : detail_columns(*dw_print)) {
    // White is 255 + 255 * 256 + 255 * 65536 = 16777215, and it replaces whatever background the
    // detail columns had.
    long ll_color = pb::rgb(255, 255, 255);
    dw_print->modify(name + ".Background.Color" + pb::char_(9) + "=" + pb::number_string(ll_color));
  }
}

}  // namespace printer
