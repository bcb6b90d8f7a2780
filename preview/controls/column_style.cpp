// A column's font through the host's font dialog, and its colour through the colour dialog.
#include <cstdlib>

#include "host/w_set_print_font.h"
#include "preview/controls/m_print_popmenu.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"

namespace printer {

void w_print_preview::ue_set_data_font(const std::string& as_columnname) {
  const std::string& col = as_columnname;
  host::struc_data_font lstru_font;
  lstru_font.facename = dw_print->describe(col + ".font.Face");
  // The engine gives point sizes as negative heights: the dialog gets the size, and the sign goes back
  // as it came.
  const int ls_height = pb::integer(dw_print->describe(col + ".font.Height"));
  const bool negative = ls_height < 0;
  lstru_font.height = static_cast<std::int16_t>(std::min(std::abs(ls_height), 32767));
  lstru_font.underline = dw_print->describe(col + ".font.Underline") == "1";
  lstru_font.italic = dw_print->describe(col + ".font.Italic") == "1";
  lstru_font.strikeout = dw_print->describe(col + ".font.Strikethrough") == "1";
  lstru_font.weight = pb::integer(dw_print->describe(col + ".font.Weight"));

  pb::open_with_parm<host::w_set_print_font>(pb::Value(&lstru_font));
  auto* answer = dynamic_cast<host::struc_data_font*>(pb::app().message().powerobjectparm.get());
  if (!answer) return;
  lstru_font.values() = answer->values();
  if (!lstru_font.ifapply) return;

  auto flag = [](bool on) { return on ? "=1" : "=0"; };
  dw_print->modify(col + ".font.Face=" + pb::quote(lstru_font.facename));
  dw_print->modify(col + ".font.Italic" + flag(lstru_font.italic));
  dw_print->modify(col + ".font.Underline" + flag(lstru_font.underline));
  dw_print->modify(col + ".font.Strikethrough" + flag(lstru_font.strikeout));
  dw_print->modify(col + ".font.Height='" + (negative ? "-" : "") + pb::number_string(lstru_font.height) + "'");
  dw_print->modify(col + ".font.Weight='" + pb::number_string(lstru_font.weight) + "'");
}

void m_print_popmenu::m_color_clicked() {
  long ll_color = pb::rgb(255, 0, 0);
  std::vector<long> ll_custom;
  long ll_rtn = pb::choosecolor(ll_color, ll_custom);
  if (ll_rtn != 1) return;
  std::optional<std::string> ls_modify;
  if (is_columnname) ls_modify = *is_columnname + ".Color = " + pb::number_string(static_cast<std::int64_t>(ll_color));
  idw_print->modify(ls_modify);
}

}  // namespace printer
