#include "printsetup/w_printer.h"

#include <algorithm>
#include <cmath>

#include "host/user_log.h"
#include "host/w_main.h"
#include "preview/print_page.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/decimal.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/pagination.h"
#include "runtime/error.h"

namespace printsetup {
namespace {

constexpr const char* kMarginPath[4] = {"datawindow.print.margin.left", "datawindow.print.margin.top",
                                        "datawindow.print.margin.right", "datawindow.print.margin.bottom"};
constexpr bool kMarginHorizontal[4] = {true, false, true, false};

std::string read(pb::DataWindow& dw, const char* path) { return dw.object(path).get().to_string(); }

std::int16_t to_int16(long v) { return static_cast<std::int16_t>(v); }

}  // namespace

std::string margin_to_centimetres(const std::string& units, const std::string& margin, bool horizontal) {
  pb::Decimal cm;
  if (units == "0") {
    // Layout units go to whole pixels first; 0.026 cm a pixel, exactly.
    std::int16_t n = pb::integer(margin);
    std::int16_t p = to_int16(horizontal ? pb::units_to_pixels_x(n) : pb::units_to_pixels_y(n));
    cm = pb::Decimal::from_int(p) * pb::dec("0.026");
  } else if (units == "1") {
    cm = pb::dec(pb::to_double_value(margin) * 0.026);
  } else if (units == "2") {
    cm = pb::dec(pb::to_double_value(margin) / 1000.0 * 2.54);
  } else if (units == "3") {
    cm = pb::dec(pb::to_double_value(margin) / 1000.0);
  } else {
    return margin;
  }
  return cm.round(1).to_string();
}

std::string margin_from_centimetres(const std::string& units, const std::string& centimetres, bool horizontal) {
  double c = pb::to_double_value(centimetres);
  if (units == "0") {
    // 38 pixels a centimetre, the pixel count cut (not rounded) before it becomes layout units.
    std::int16_t p = to_int16(static_cast<long>(std::trunc(c * 38.0)));
    std::int16_t u = to_int16(horizontal ? pb::pixels_to_units_x(p) : pb::pixels_to_units_y(p));
    return pb::number_string(static_cast<std::int64_t>(u));
  }
  double per_cm = units == "1" ? 38.0 : units == "2" ? 395.0 : units == "3" ? 1000.0 : 0.0;
  if (per_cm == 0.0) return centimetres;
  return pb::dec(c * per_cm).round(0).to_string();
}

w_printer::w_printer() : pb::Window("w_printer") {
  title = "打印设置窗口";
  titlebar = true;
  controlmenu = true;
  windowtype = pb::WindowType::Response;
  backcolor = pb::kColorAppWorkspace;
  icon = "None!";
  center = true;
  x = 827;
  y = 588;
  width = 2103;
  height = 1500;

  on_event("open", [this] {
    idw_data = pb::app().message().powerobjectparm.cast<pb::DataWindow>();
    trigger_event("ue_getprinterinfo");
    trigger_event("ue_initialize");
  });
  on_event("ue_getprinterinfo", [this] { ue_getprinterinfo(); });
  on_event("ue_initialize", [this] { ue_initialize(); });
}

void w_printer::create() {
  cb_exit = create_control<host::uo_button>("cb_exit");
  cb_exit->x = 1701;
  cb_exit->y = 1280;
  cb_exit->width = 279;
  cb_exit->height = 96;
  cb_exit->originalsize = true;
  cb_exit->set_picturename("bmp\\cb_cancel.bmp");
  cb_ok = create_control<host::uo_button>("cb_ok");
  cb_ok->x = 1335;
  cb_ok->y = 1280;
  cb_ok->width = 279;
  cb_ok->height = 96;
  cb_ok->originalsize = true;
  cb_ok->set_picturename("bmp\\cb_ok.bmp");
  dw_1 = create_control<pb::DataWindow>("dw_1");
  dw_1->x = 96;
  dw_1->y = 1248;
  dw_1->width = 777;
  dw_1->height = 160;
  dw_1->visible = false;
  dw_1->set_dataobject("dw_printerlist");
  dw_1->title = "保存打印机信息的临时数据窗口";
  dw_1->hscrollbar = true;
  dw_1->vscrollbar = true;
  dw_1->livescroll = true;
  dw_1->borderstyle = 5;
  dw_1->taborder = 40;
  tab_print = create_control<printsetup::tab_print>();
  control = {cb_exit, cb_ok, dw_1, tab_print};
  // Enter confirms and Esc cancels, as the two buttons do.
  cb_ok->default_ = true;
  cb_exit->cancel = true;

  cb_exit->on_event("clicked", [this] { pb::closewithreturn(*this, pb::Value("cancel")); });
  cb_ok->on_event("clicked", [this] { cb_ok_clicked(); });
}

void w_printer::destroy() {
  destroy_control(cb_exit);
  destroy_control(cb_ok);
  destroy_control(dw_1);
  destroy_control(tab_print);
}

void w_printer::ue_getprinterinfo() {
  auto& page = *tab_print->tabpage_printer;
  // Slot 1 is the default printer's; it has no value until written.
  auto slot1 = [this]() -> std::optional<std::string> {
    if (is_printername.empty()) return std::nullopt;
    return is_printername.front();
  };
  auto set_slot = [this](std::size_t slot, const std::string& name) {
    if (is_printername.size() < slot) is_printername.resize(slot);
    is_printername[slot - 1] = name;
  };

  // The default printer and the list come from one asking of the print server.
  const pb::PrinterRegistry::OneAsking once(pb::app().printers());
  std::string ls_defaultprinter = pb::printgetprinter();
  long ll_tab = pb::pos(ls_defaultprinter, pb::char_(9));
  if (ll_tab > 1) set_slot(1, pb::left(ls_defaultprinter, ll_tab - 1));

  std::string ls_printerlist = pb::printgetprinters();
  dw_1->importstring(ls_printerlist);
  std::size_t li_j = 1;
  for (long li_i = 1; li_i <= dw_1->rowcount(); ++li_i) {
    std::string ls_pname = dw_1->getitemstring(li_i, "printername").value_or("");
    if (slot1() == ls_pname) continue;  // the default printer is listed once, first
    ++li_j;
    set_slot(li_j, ls_pname);
  }
  for (const std::string& name : is_printername) page.ddlb_printerlist->additem(name);
  if (page.ddlb_printerlist->totalitems() > 0) {
    page.ddlb_printerlist->selectitem(1);
    page.st_driver->text = inv_printer.of_getdrivername(slot1().value_or(""));
    page.st_port->text = inv_printer.of_getportname(slot1().value_or(""));
  }
}

void w_printer::ue_initialize() {
  auto& pp = *tab_print->tabpage_printer;
  auto& mp = *tab_print->tabpage_page;
  auto& op = *tab_print->tabpage_other;
  pb::DataWindow& dw = *idw_data;

  pp.rb_all->set_checked(true);
  pp.rb_current->set_checked(false);
  pp.rb_range->set_checked(false);
  pp.sle_range->enabled = false;

  std::string ls_tmp = read(dw, "datawindow.print.paper.size");
  if (ls_tmp == "0") {
    pp.ddlb_papersize->selectitem(kPrinterDefaultPaperItem);
    ii_index = kPrinterDefaultPaperItem;
  } else {
    std::int16_t li_papersize = pb::integer(ls_tmp);
    pp.ddlb_papersize->selectitem(li_papersize);
    ii_index = li_papersize;
  }

  ls_tmp = read(dw, "datawindow.print.orientation");
  if (ls_tmp == "1") {
    pp.rb_l->set_checked(true);
    pp.p_l->visible = true;
    pp.rb_t->set_checked(false);
    pp.p_t->visible = false;
  } else {
    pp.rb_t->set_checked(true);
    pp.p_t->visible = true;
    pp.rb_l->set_checked(false);
    pp.p_l->visible = false;
  }

  for (int i = 0; i < 4; ++i) is_marginread[i] = read(dw, kMarginPath[i]);
  ls_tmp = read(dw, "datawindow.units");
  for (int i = 0; i < 4; ++i) is_marginshown[i] = margin_to_centimetres(ls_tmp, is_marginread[i], kMarginHorizontal[i]);
  mp.sle_left->text = is_marginshown[0];
  mp.sle_top->text = is_marginshown[1];
  mp.sle_right->text = is_marginshown[2];
  mp.sle_bottom->text = is_marginshown[3];
  keep_room();

  // Print file, copies and odd or even pages always start afresh.
  op.cbx_printtofile->checked = false;
  op.sle_printtofile->enabled = false;
  op.pb_selectfile->enabled = false;
  op.sle_copies->text = std::string("1");
  op.rb_printall->set_checked(true);
  op.rb_printdouble->set_checked(false);
  op.rb_printsingle->set_checked(false);

  if (read(dw, "datawindow.print.page.range") != "") {
    pp.rb_range->set_checked(true);
    pp.sle_range->enabled = true;
    pp.sle_range->text = read(dw, "datawindow.print.page.range");
  }
}

void w_printer::cb_ok_clicked() {
  auto& pp = *tab_print->tabpage_printer;
  auto& op = *tab_print->tabpage_other;
  pb::DataWindow& dw = *idw_data;

  // Every value is worked out before the report is touched; one modify then writes them all or, if the
  // report refuses any, none.
  std::string changes;
  auto set = [&changes](const char* path, const std::string& value) {
    changes += std::string(changes.empty() ? "" : " ") + path + "=" + pb::quote(value);
  };

  set("datawindow.print.orientation", pp.rb_t->checked() ? "2" : "1");

  // The printer's default paper is written only when the person chose it; shown for the report's own
  // size, it leaves that size alone.
  if (ii_index != kPrinterDefaultPaperItem) set("datawindow.print.paper.size", pb::number_string(ii_index));
  else if (ib_paperchosen) set("datawindow.print.paper.size", "0");

  // Margins that leave the paper chosen no room to print on are not confirmed as they stand.
  keep_room();
  for (int i = 0; i < 4; ++i) {
    const std::string& text = margin_edit(i).text;
    if (text != is_marginshown[i]) set(kMarginPath[i], margin_written(i, text));
  }

  set("datawindow.print.copies", op.sle_copies->text);

  // Print to file off means no print file, whatever an earlier confirmation wrote.
  if (!op.cbx_printtofile->checked) set("datawindow.print.filename", "");
  else if (pb::len(pb::trim(op.sle_printtofile->text)) > 0) set("datawindow.print.filename", op.sle_printtofile->text);

  if (op.rb_printall->checked()) set("datawindow.print.page.rangeinclude", "0");
  if (op.rb_printdouble->checked()) set("datawindow.print.page.rangeinclude", "1");
  if (op.rb_printsingle->checked()) set("datawindow.print.page.rangeinclude", "2");

  long ll_currentpagerow = 0;
  if (pp.rb_all->checked()) set("datawindow.print.page.range", "");
  if (pp.rb_current->checked()) {
    // The page shown, found as the preview's page indicator finds it; a page that cannot be found
    // leaves the report's range alone rather than naming a page 0.
    long ll_pagecount = 0;
    long ll_currentpagecount = 0;
    std::string ls_tmp = dw.describe("evaluate('pagecount()',1)");
    if (pb::isnumber(ls_tmp)) ll_pagecount = static_cast<long>(pb::to_long_value(ls_tmp));
    if (ll_pagecount > 0) {
      ls_tmp = dw.describe("Datawindow.FirstRowOnPage");
      if (pb::isnumber(ls_tmp)) {
        ll_currentpagerow = static_cast<long>(pb::to_long_value(ls_tmp));
        ll_currentpagecount = static_cast<long>(pb::to_long_value(
            dw.describe("Evaluate('page()'," + pb::number_string(static_cast<std::int64_t>(ll_currentpagerow)) + ")")));
      }
    }
    if (ll_currentpagecount > 0)
      set("datawindow.print.page.range", pb::number_string(static_cast<std::int64_t>(ll_currentpagecount)));
    else
      ll_currentpagerow = 0;
  }
  if (pp.rb_range->checked() && pb::len(pb::trim(pp.sle_range->text)) > 0)
    set("datawindow.print.page.range", pb::trim(pp.sle_range->text));

  std::string refused = dw.modify(changes);
  if (!refused.empty()) throw pb::RuntimeError("The report refused the print settings: " + refused);
  if (ll_currentpagerow > 0) dw.setrow(ll_currentpagerow);

  if (pb::Ref<pb::Window> preview = pb::app().global_window("w_print_preview"); preview.valid())
    preview->post_event("ue_setpage");

  pb::Window* activesheet = nullptr;
  if (auto frame = host::main_window(); frame.valid()) activesheet = frame->getactivesheet();
  if (activesheet && (activesheet->classname() == "w_syscheck" || activesheet->classname() == "w_waitdeal"))
    host::gf_userlog(activesheet->tag, 7, dw.tag);
  else
    host::gf_userlog(dw.tag, 7, dw.dataobject());

  pb::closewithreturn(*this, pb::Value("ok"));
}

pb::SingleLineEdit& w_printer::margin_edit(int side) const {
  auto& mp = *tab_print->tabpage_page;
  pb::SingleLineEdit* edits[4] = {mp.sle_left, mp.sle_top, mp.sle_right, mp.sle_bottom};
  return *edits[side];
}

std::string w_printer::margin_written(int side, const std::string& centimetres) const {
  if (centimetres == is_marginshown[side]) return is_marginread[side];
  return margin_from_centimetres(read(*idw_data, "datawindow.units"), centimetres, kMarginHorizontal[side]);
}

double w_printer::room_left(int side, const std::string& centimetres) const {
  pb::DataWindow& dw = *idw_data;
  const pb::dw::Definition& report = dw.definition();
  const bool across = kMarginHorizontal[side];
  const int opposite = (side + 2) % 4;
  auto px = [&](int s, const std::string& text) {
    const double v = pb::to_double_value(margin_written(s, text));
    return across ? pb::dw::units_to_px_x(report.units(), v) : pb::dw::units_to_px_y(report.units(), v);
  };
  // The paper confirming would leave the report with: the printer's default item keeps the report's size
  // unless the person chose it.
  long paper = ii_index;
  if (ii_index == kPrinterDefaultPaperItem)
    paper = ib_paperchosen ? 0 : pb::to_long_value(read(dw, "datawindow.print.paper.size"));
  const pb::dw::PageGeometry sheet =
      pb::dw::paper_geometry(static_cast<int>(paper), !tab_print->tabpage_printer->rb_t->checked());
  double need = pb::dw::kLeastPrintableWidth;
  if (!across) {
    // The preview prints the report inside its print page, which takes the report's margins, unless it
    // prints it alone: then the report's own bands are all a page needs.
    const pb::dw::SharedDefinition print_page =
        printer::printed_alone(dw) ? nullptr : pb::dw::shared_definition("dw_general_print");
    need = print_page ? pb::dw::least_printable_height(*print_page, &report) : pb::dw::least_printable_height(report);
  }
  const double length = across ? sheet.paper_width : sheet.paper_height;
  return length - px(side, centimetres) - px(opposite, margin_edit(opposite).text) - need;
}

bool w_printer::leaves_room(int side, const std::string& centimetres) const {
  return room_left(side, centimetres) >= -1e-6;
}

void w_printer::pull_in(int side) {
  pb::SingleLineEdit& edit = margin_edit(side);
  const double now = pb::to_double_value(edit.text);
  if (!(now > 0)) return;
  auto text = [](long tenths) { return pb::dec(static_cast<double>(tenths) / 10.0).round(1).to_string(); };
  // Near the tenth the room allows; the conversions into the report's units may take a little more or less.
  const double most_tenths = std::floor(std::min(now, 1e9) * 10 + 1e-9);
  const double room_tenths = std::floor(room_left(side, "0") / (96.0 / 2.54) * 10 + 1e-9);
  const long most = static_cast<long>(most_tenths);
  long tenths = std::isfinite(room_tenths) ? static_cast<long>(std::clamp(room_tenths, 0.0, most_tenths)) : 0;
  while (tenths > 0 && !leaves_room(side, text(tenths))) --tenths;
  while (tenths < most && leaves_room(side, text(tenths + 1))) ++tenths;
  edit.text = text(tenths);
}

void w_printer::keep_room() {
  for (int side : {kLeft, kTop}) {
    const int opposite = side + 2;
    // At most two pulls: the larger margin to what the other leaves (0 at least), then the other.
    for (int pull = 0; pull < 2 && !leaves_room(side, margin_edit(side).text); ++pull) {
      const double mine = pb::to_double_value(margin_edit(side).text);
      pull_in(mine >= pb::to_double_value(margin_edit(opposite).text) ? side : opposite);
    }
  }
}

}  // namespace printsetup
