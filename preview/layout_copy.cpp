// ue_preview: brings the print page in step with the report's layout and print attributes.
#include <cmath>

#include "host/globals.h"
#include "preview/column_walk.h"
#include "preview/redraw.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "runtime/dw/pagination.h"
#include "runtime/guards.h"

namespace printer {
namespace {

// The style properties copied one by one from the report's column to the print page's.
const char* const kStyleProperties[] = {".font.Face",          ".font.Italic",    ".font.Height", ".font.Weight",
                                        ".font.Strikethrough", ".font.Underline", ".color"};

}  // namespace

void w_print_preview::ue_preview() {
  pb::PointerGuard pointer(pb::kPointerHourGlass);
  DwRedrawOff redraw(*dw_temp);
  pb::Ref<pb::DataWindowChild> ldwc_child;
  dw_temp->getchild("rpt", ldwc_child);
  if (pb::DataWindowChild* child = ldwc_child.get()) {
    child->settransobject(host::sqlca);
    std::vector<OrderedColumn> columns = columns_in_order(*dw_print);
    for (std::size_t k = 0; k < columns.size(); ++k) is_colname.set(static_cast<long>(k + 1), columns[k].name);

    for (std::size_t k = 0; k < columns.size(); ++k) {
      const long i = static_cast<long>(k + 1);
      const std::string name = is_colname[i];
      const std::string ls_coly = dw_print->describe(name + ".Y");
      const std::string ls_colheight = dw_print->describe(name + ".Height");
      const std::string ls_colwidth = dw_print->describe(name + ".Width");
      const std::string ls_colalignment = dw_print->describe(name + ".Alignment");
      is_colvisible.set(i, dw_print->describe(name + ".Visible"));
      if (is_colvisible[i] == "0") {
        child->modify(name + ".X =0");
        child->modify(name + ".Width=0");
        child->modify(name + ".Visible = 0");
        child->modify(name + "_t.visible=0");
        continue;
      }
      // The report's own x (a column shown by an expression keeps its place), and its shown state.
      child->modify(name + ".X = " + pb::quote(dw_print->describe(name + ".X")));
      child->modify(name + ".Y = " + pb::quote(ls_coly));
      child->modify(name + ".Height = " + pb::quote(ls_colheight));
      child->modify(name + ".Width = " + pb::quote(ls_colwidth));
      child->modify(name + ".Alignment = " + pb::quote(ls_colalignment));
      for (const char* property : kStyleProperties)
        child->modify(name + property + "=" + pb::quote(dw_print->describe(name + property)));
      child->modify(name + ".Visible=" + pb::quote(is_colvisible[i]));
      std::string header_visible = dw_print->describe(name + "_t.visible");
      if (header_visible != "!") child->modify(name + "_t.visible=" + pb::quote(header_visible));
    }
    copy_grown_bands(*child);
  }
  copy_print_attributes();
  stamp_print_date();
}

// The bands fonts grew in the report (column_style.cpp) have that room on the print page too: the grown
// boxes, copied above, would be cut at their band's foot there.
void w_print_preview::copy_grown_bands(pb::DataWindowBase& nested) {
  for (const auto& [band, grown] : grown_bands_) {
    const std::string band_height = "datawindow." + band + ".height";
    nested.modify(band_height + "=" + pb::quote(dw_print->describe(band_height)));
  }
}

void w_print_preview::copy_print_attributes() {
  static const char* const kAttributes[] = {"orientation", "paper.size",    "margin.left",     "margin.top",
                                            "margin.right", "margin.bottom", "copies",          "filename",
                                            "page.rangeinclude", "page.range"};
  const int from_units = static_cast<int>(pb::to_long_value(dw_print->describe("datawindow.units")));
  const int to_units = static_cast<int>(pb::to_long_value(dw_temp->describe("datawindow.units")));
  for (const char* attribute : kAttributes) {
    std::string path = std::string("datawindow.print.") + attribute;
    pb::Value value = dw_print->object(path).get();
    std::string a(attribute);
    if (from_units != to_units && a.rfind("margin.", 0) == 0) {
      // Margins are lengths in their object's units: carried across, they keep their length.
      bool across = a == "margin.left" || a == "margin.right";
      double length = across ? pb::dw::units_to_px_x(from_units, value.to_double())
                             : pb::dw::units_to_px_y(from_units, value.to_double());
      double per_unit = across ? pb::dw::units_to_px_x(to_units, 1) : pb::dw::units_to_px_y(to_units, 1);
      value = pb::Value(static_cast<std::int64_t>(std::llround(length / per_unit)));
    }
    dw_temp->object(path).set(value);
  }
}

}  // namespace printer
