// The current report of the window, and the export of its data to an Excel or a Word file.
#include <memory>

#include "host/dw_export.h"
#include "host/globals.h"
#include "preview/controls/m_print_popmenu.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "runtime/guards.h"
#include "runtime/window.h"

namespace printer {
namespace {

// The option members every export sets, in the order it sets them.
void set_members(host::n_export_parm& p, bool prompt_openfile) {
  p.ib_detail = true;
  p.ib_footer = true;
  p.ib_group_header = true;
  p.ib_group_trailer = true;
  p.ib_header = true;
  p.ib_show_progress = true;
  p.ib_summary = true;
  p.ib_prompt_openfile = prompt_openfile;
}

// A big export needs the person's yes; no and cancel both leave it.
bool confirmed(pb::DataWindowBase& dw, const char* question) {
  pb::Ref<pb::DataWindowChild> nested;
  if (host::export_source(dw, nested).rowcount() <= 800) return true;
  return pb::messagebox("提示信息", question, pb::Icon::Exclamation, pb::Buttons::YesNoCancel, 1) == 1;
}

}  // namespace

pb::DataWindow* w_print_preview::wf_getcurrentdw() { return cbx_preview->enabled ? dw_temp : dw_print; }

void m_print_popmenu::m_dataexport_clicked(pb::MenuItem& item) {
  pb::Window* parent = item.parentwindow();
  if (!parent) throw pb::RuntimeError("Null object reference: parentwindow of " + item.classname());
  pb::Ref<pb::DataWindow> ldw_datawindow = parent->call_function("wf_getcurrentdw").to_object_as<pb::DataWindow>();

  std::string ls_fullpathfile;
  std::string ls_file;
  long ll_value =
      pb::getfilesavename("请输入要保存的文件", ls_fullpathfile, ls_file, "XLS", "EXCEL表格文件(*.XLS),*.xls");
  pb::changedirectory(host::gs_apppath);
  if (ll_value != 1) return;

  long ll_rtn = 0;
  const std::string kind = pb::upper(pb::right(ls_file, 3));
  if (kind == "DOC") {
    if (!confirmed(*ldw_datawindow, "数据较多，您确认要导出数据到Word文件中吗？")) return;
    pb::PointerGuard pointer(pb::kPointerHourGlass);
    auto lnvo_parm_word = std::make_unique<host::n_word_parm>();
    set_members(*lnvo_parm_word, true);
    ll_rtn = host::gf_dw_to_word_parm(*ldw_datawindow, ls_fullpathfile, lnvo_parm_word.get());
    lnvo_parm_word.reset();
  } else if (kind == "XLS") {
    if (!confirmed(*ldw_datawindow, "数据较多，您确认要导出数据到Excel文件中吗？")) return;
    pb::PointerGuard pointer(pb::kPointerHourGlass);
    auto lnvo_parm_excel = std::make_unique<host::n_excel_parm>();
    set_members(*lnvo_parm_excel, false);
    ll_rtn = host::gf_dw_to_excel_parm(*ldw_datawindow, ls_fullpathfile, lnvo_parm_excel);
    lnvo_parm_excel.reset();
  } else {
    ldw_datawindow->set_last_error("\"" + ls_file + "\" ends in neither XLS nor DOC: no kind of file to export");
  }

  // The person is told that it failed; why is in the report's last_error() (and the host's export records).
  if (ll_rtn != 1) pb::messagebox("警告信息", "数据导出失败！");
  else pb::messagebox("成功信息", "数据导出成功！");
}

}  // namespace printer
