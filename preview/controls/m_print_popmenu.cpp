// The column menu: its item tree, mf_setdw, and the alignment, font and title entries.
#include "preview/controls/m_print_popmenu.h"

#include "runtime/args.h"
#include "runtime/window.h"

namespace printer {
namespace {

// Builds the column menu as one top item with nine entries and wires a clicked handler to each
// except the two separators. Handlers read the report and column from the owning menu only at the
// click, so mf_setdw has to run before the menu pops up. Alignment changes the report directly,
// colour and export go to the menu's own methods, and font and title are events triggered on the
// parent window.
pb::MenuItem* entry(pb::MenuItem& parent, const char* name, std::string text, std::optional<std::string> microhelp) {
  pb::MenuItem* i = parent.create_item(name);
  i->text = std::move(text);
  if (microhelp) i->microhelp = std::move(*microhelp);
  return i;
}

m_print_popmenu& owner(const pb::MenuItem& item) {
  auto* m = dynamic_cast<m_print_popmenu*>(item.menu());
  if (!m) throw pb::RuntimeError("Menu item " + item.classname() + " belongs to no m_print_popmenu");
  return *m;
}

pb::Window& parent_window(const pb::MenuItem& item) {
  pb::Window* w = item.parentwindow();
  if (!w) throw pb::RuntimeError("Null object reference: parentwindow of " + item.classname());
  return *w;
}

// A null column name makes the whole text null, which modify refuses.
std::optional<std::string> with_column(const std::optional<std::string>& column, const char* rest) {
  if (!column) return std::nullopt;
  // Column "salary" with ".alignment = 2" gives "salary.alignment = 2", so rest has to bring its
  // own leading dot.
  std::string out = *column;
  out.append(rest);
  return out;
}

void align(pb::MenuItem& item, const char* text) {
  m_print_popmenu& m = owner(item);
  m.idw_print->modify(with_column(m.is_columnname, text));
}

}  // namespace

m_print_popmenu::m_printset_item::m_printset_item() : pb::MenuItem("m_printset") {
  text = "打印设置";
  microhelp = "打印设置";
  m_left = entry(*this, "m_left", "左对齐(&L)", "左对齐");
  m_center = entry(*this, "m_center", "居中(&C)", "居中");
  m_right = entry(*this, "m_right", "右对齐(&R)", "右对齐");
  m_0 = entry(*this, "m_0", "-", std::nullopt);
  m_font_set = entry(*this, "m_font_set", "字体设置(&Z)", "字体设置");
  m_color = entry(*this, "m_color", "颜色设置(&C)", "颜色设置");
  m_1 = entry(*this, "m_1", "-", std::nullopt);
  m_dataexport = entry(*this, "m_dataexport", "数据导出(&S)...", "数据导出");
  m_title = entry(*this, "m_title", "标题设置(&T)", "标题设置");
  // This order matters beyond the display: the right-click code disables entries by position,
  // indexes 0 to 6 of these nine, when no column was clicked. Data export and title stay usable
  // then only because they come last.
  for (pb::MenuItem* i : {m_left, m_center, m_right, m_0, m_font_set, m_color, m_1, m_dataexport, m_title}) append(i);

  // The alignment codes do not follow the menu's order: 0 is left, 2 is centre and 1 is right.
  m_left->on_event("clicked", [this] { align(*m_left, ".alignment = 0"); });
  m_center->on_event("clicked", [this] { align(*m_center, ".alignment = 2"); });
  m_right->on_event("clicked", [this] { align(*m_right, ".alignment = 1"); });
  m_font_set->on_event("clicked", [this] {
    parent_window(*m_font_set).trigger_event("ue_set_data_font", {pb::Value(owner(*m_font_set).is_columnname)});
  });
  m_color->on_event("clicked", [this] { owner(*m_color).m_color_clicked(); });
  m_dataexport->on_event("clicked", [this] { m_print_popmenu::m_dataexport_clicked(*m_dataexport); });
  m_title->on_event("clicked", [this] { parent_window(*m_title).trigger_event("ue_set_print_title"); });
}

m_print_popmenu::m_printset_item::~m_printset_item() { destroy(); }

void m_print_popmenu::m_printset_item::destroy() {
  for (pb::MenuItem** i : {&m_left, &m_center, &m_right, &m_0, &m_font_set, &m_color, &m_1, &m_dataexport, &m_title})
    destroy_item(*i);
  // The entries have gone: the list must not hand them out any more.
  item.clear();
}

m_print_popmenu::m_print_popmenu() : pb::Menu("m_print_popmenu") {
  text = "m_print_popmenu";
  m_printset = create_item<m_printset_item>();
  append(m_printset);
  define_function("mf_setdw", [this](const pb::Args& a) {
    pb::DataWindow* adw_print = pb::object_arg<pb::DataWindow>(a, 0, "adw_print").get();
    mf_setdw(adw_print, pb::optional_string_arg(a, 1, "as_columnname"));
    return pb::Value();
  });
}

m_print_popmenu::~m_print_popmenu() { destroy(); }

void m_print_popmenu::destroy() {
  if (m_printset) {
    // The member is cleared before the item is destroyed, so a second call finds null and only
    // clears the list again.
    pb::MenuItem* set = m_printset;
    m_printset = nullptr;
    destroy_item(set);
  }
  item.clear();
}

// A null column is kept as null, which with_column passes on, so an alignment click then names no
// object.
void m_print_popmenu::mf_setdw(pb::DataWindow* adw_print, std::optional<std::string> as_columnname) {
  idw_print = pb::Ref<pb::DataWindow>(adw_print);
  is_columnname = std::move(as_columnname);
}

}  // namespace printer
