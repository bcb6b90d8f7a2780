// A column's font through the host's font dialog, and its colour through the colour dialog.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/w_set_print_font.h"
#include "preview/controls/m_print_popmenu.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/line_height.h"
#include "runtime/dw/pagination.h"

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

  pb::dw::FontLayout font;
  font.face = lstru_font.facename;
  font.height = negative ? -lstru_font.height : lstru_font.height;
  font.weight = lstru_font.weight;
  font.italic = lstru_font.italic;
  font.underline = lstru_font.underline;
  font.strikethrough = lstru_font.strikeout;
  make_room_for_font(col, font);
}

// A font taller than its column's box had its lines cut at the box's foot: a 20-point amount read "294 9",
// its decimal point cut away. The box grows to hold a line of the font, and its band with it (the pages are
// counted again); a smaller font gives back what was grown, down to the heights they had before.
void w_print_preview::make_room_for_font(const std::string& column, const pb::dw::FontLayout& font) {
  const std::optional<double> line = pb::dw::line_height(font);
  const std::string band = dw_print->describe(column + ".band");
  const std::string height_text = dw_print->describe(column + ".height");
  if (!line || !std::isfinite(*line) || band == "!" || !pb::isnumber(height_text)) return;
  const int units = pb::integer(dw_print->describe("datawindow.units"));
  const double unit = pb::dw::units_to_px_y(units, 1);
  const auto needed = static_cast<long>(std::min(std::ceil(*line / unit - 1e-6), 32767.0));
  const long box_height = static_cast<long>(pb::to_long_value(height_text));

  // A record that no longer matches the report (a template changed the height since) starts afresh.
  GrownBox& box = grown_boxes_[column];
  if (box.height != box_height || box.band != band) box = {band, box_height, box_height};
  const long wanted = std::max(box.before, needed);
  if (wanted != box_height && dw_print->modify(column + ".height=" + pb::number_string(wanted)).empty())
    box.height = wanted;
  if (band == "foreground" || band == "background") return;

  // The band grows by the most any of its boxes has grown.
  const std::string band_height = "datawindow." + band + ".height";
  const long current = static_cast<long>(pb::to_long_value(dw_print->describe(band_height)));
  GrownBand& grown = grown_bands_[band];
  if (grown.height != current) grown = {current, current};
  long most = 0;
  for (const auto& [name, b] : grown_boxes_)
    if (b.band == band && pb::to_long_value(dw_print->describe(name + ".height")) == b.height)
      most = std::max(most, b.height - b.before);
  const long band_wanted = grown.before + most;
  if (band_wanted == current || !dw_print->modify(band_height + "=" + pb::number_string(band_wanted)).empty()) return;
  grown.height = band_wanted;
  trigger_event("ue_setpage");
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
