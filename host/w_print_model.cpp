/*
 * Lists the saved templates of one report and sends a chosen one to the preview window. The open
 * event takes the report's name from the message, reads the templates into listed_ and fills the
 * drop-down in the same order, so a position in the list leads back to a template's key. That
 * event uses ddlb_template, so create() has to run before it.
 */
#include "host/w_print_model.h"

#include "host/dialog_controls.h"
#include "host/globals.h"
#include "host/recent_records.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"

namespace host {

w_print_model::w_print_model() : pb::Window("w_print_model") {
  title = "模板管理";
  windowtype = pb::WindowType::Response;
  width = 2400;
  height = 1600;
  on_event("open", [this] {
    // Set before templates() is called, because the query binds report_object_.
    report_object_ = pb::app().message().stringparm;
    keep_recent(openings(), report_object_);
    listed_ = templates();
    for (const Template& t : listed_)
      ddlb_template->additem(std::to_string(t.report_num) + "  " + t.report_name.value_or(""));
    if (!listed_.empty()) ddlb_template->selectitem(1);
  });
}

void w_print_model::create() {
  dialog_control<pb::StaticText>(*this, "st_template", 60, 80, 400, 72, "已保存的模板：");
  ddlb_template = dialog_control<pb::DropDownListBox>(*this, "ddlb_template", 480, 66, 1800, 500);
  // Sorting the entries would break their match with listed_, and a chosen position would then
  // apply another template.
  ddlb_template->sorted = false;
  ddlb_template->vscrollbar = true;
  cb_apply = dialog_button(*this, "cb_apply", 1580, 1300, "应用", [this] {
    const int chosen = ddlb_template->selected_index();
    // Positions count from 1, so choice 2 is listed_[1]. A position outside the list applies
    // nothing.
    if (chosen >= 1 && chosen <= static_cast<int>(listed_.size()))
      apply(listed_[static_cast<std::size_t>(chosen - 1)].report_id, listed_[static_cast<std::size_t>(chosen - 1)].report_num);
  });
  cb_close = dialog_button(*this, "cb_close", 1950, 1300, "关闭", [this] { done(); });
  cb_apply->default_ = true;
  cb_close->cancel = true;
  control = {ddlb_template, cb_apply, cb_close};
}

std::vector<w_print_model::Template> w_print_model::templates() const {
  // Noted before the query: a transaction that was already open belongs to other work, and rolling
  // it back would lose that work's uncommitted changes.
  const bool pending = sqlca.in_transaction();
  pb::SqlRows rows;
  const long rc = sqlca.query(
      "SELECT report_id, report_num, report_name FROM report_setting WHERE report_object = ? "
      "ORDER BY report_id, report_num, rowid",
      {report_object_}, rows);
  if (!pending) sqlca.rollback();  // a read of its own holds no lock afterwards
  if (rc != 0) return {};
  std::vector<Template> out;
  for (const auto& r : rows.rows) {
    Template t;
    t.report_id = static_cast<int>(r[0].as_integer().value_or(0));
    t.report_num = static_cast<int>(r[1].as_integer().value_or(0));
    t.report_name = r[2].as_text();
    out.push_back(std::move(t));
  }
  return out;
}

bool w_print_model::apply(int report_id, int report_num) {
  pb::Ref<pb::Window> preview = pb::app().global_window("w_print_preview");
  if (!preview.valid()) return false;
  // The cast gives null for a control of another type, and the method then answers false without
  // triggering the event.
  auto* report = dynamic_cast<pb::DataWindow*>(preview->find_control("dw_print"));
  auto* print_page = dynamic_cast<pb::DataWindow*>(preview->find_control("dw_temp"));
  if (!report || !print_page) return false;
  // The event's own result is not read, so true means that it was triggered, not that the template
  // was applied.
  preview->trigger_event("ue_applymordal", {report_id, report_num, pb::Value(*report), pb::Value(*print_page)});
  return true;
}

void w_print_model::done() { pb::close(*this); }

std::vector<std::string>& w_print_model::openings() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace host
