/*
 * Builds the three pages of the print-setup tab: printer and paper, margins, and output with
 * copies. The tab's create makes the pages, and each page's create makes its controls and attaches
 * their scripts. Most scripts change only controls of their own page; a change of orientation or
 * paper and a margin increase also go to the w_printer dialog, which is looked up at that moment
 * through dialog_of. The margin and copies arrows use step functions that return nothing at a
 * limit, and the text then stays as it was.
 */
#include "printsetup/tab_print.h"

#include <array>

#include "host/globals.h"
#include "printsetup/w_printer.h"
#include "runtime/args.h"
#include "runtime/builtins.h"
#include "runtime/decimal.h"
#include "runtime/error.h"

namespace printsetup {
namespace {

// The position is the item number less one: item 9 is the A4 sheet at index 8. Reordering the
// entries changes what a stored item number means. Dropping one without lowering kPaperItems would
// leave a null pointer at the end, which must not be turned into a std::string.
constexpr std::array<const char*, kPaperItems> kPaperTexts = {
    "Letter 8 1/2 x 11英寸",
    "Letter Transverse 8 1/2 x 11 英寸",
    "Tabloid 17 x 11 英寸",
    "Ledger 17 x11 英寸",
    "Legal 8 1/2 x 14 英寸",
    "Statement 5 1/2 x 8 1/2 英寸",
    "Executive 7 1/4 x 10 1/2 英寸",
    "A3 297 x 420 毫米",
    "A4 210 x 297 毫米",
    "A4 Transverse 210 x 297 毫米",
    "A5 148 x 210 毫米",
    "B4 250 x 354 毫米",
    "B5 182 x 257 毫米",
    "Folio 8 1/2 x 13 英寸",
    "Quarto 215 x 275 毫米",
    "10 x 14 英寸",
    "11 x 17 英寸",
    "Note 8 1/2 x 11 英寸",
    "Envelope 3 7/8 x 8 7/8",
    "Envelope 4 1/8 x 9 1/2",
    "Envelope 4 1/2 x 10 3/8",
    "Envelope 4 x 11 1/276",
    "Envelope 5 x 11 1/2",
    "C size sheet",
    "D size sheet",
    "E size sheet",
    "Envelope DL 110 x 220 毫米",
    "Envelope C5 162 x 229 毫米",
    "Envelope C3 324 x 458 毫米",
    "Envelope C4 229 x 324 毫米",
    "Envelope C6 114 x 162 毫米",
    "Envelope C65 114 x 229 毫米",
    "Envelope B4 250 x 353 毫米",
    "Envelope B5 176 x 250 毫米",
    "Envelope B6 176 x 125 毫米",
    "Envelope 110 x 230 毫米",
    "Envelope Monarch 3.875 x 7.5 英寸",
    "6 3/4 Envelope 3 5/8 x 6 1/2 英寸",
    "US Std Fanfold 14 7/8 x 11 英寸",
    "German Std Fanfold 8 1/2 x 12 英寸",
    "German Legal Fanfold 8 1/2 x 13 英寸",
    "打印机默认纸张",
};

// Creates a control on its page at its place; the caller sets the rest of its design properties.
template <class C>
C* place(pb::Container& page, const char* name, int x, int y, int width, int height, int taborder = 0) {
  C* c = page.create_control<C>(name);
  c->x = x;
  c->y = y;
  c->width = width;
  c->height = height;
  c->taborder = taborder;
  // Types that do not derive from pb::TextControl have this line compiled out, so the template
  // also serves controls without a font member.
  if constexpr (std::is_base_of_v<pb::TextControl, C>) c->font = dialog_font();
  return c;
}

pb::StaticText* label(pb::Container& page, const char* name, int x, int y, int width, int height,
                      const char* text) {
  auto* st = place<pb::StaticText>(page, name, x, y, width, height);
  st->text = text;
  // A caption is disabled so that it takes no clicks.
  st->enabled = false;
  st->focusrectangle = false;
  return st;
}

pb::RadioButton* radio(pb::Container& page, const char* name, int x, int y, int width, const char* text,
                       bool checked) {
  auto* rb = place<pb::RadioButton>(page, name, x, y, width, 76);
  rb->text = text;
  rb->set_checked(checked);
  return rb;
}

pb::GroupBox* group(pb::Container& page, const char* name, int x, int y, int width, int height, int taborder,
                    const char* text) {
  auto* gb = place<pb::GroupBox>(page, name, x, y, width, height, taborder);
  gb->text = text;
  return gb;
}

pb::SingleLineEdit* edit(pb::Container& page, const char* name, int x, int y, int width, int height,
                         int taborder) {
  auto* sle = place<pb::SingleLineEdit>(page, name, x, y, width, height, taborder);
  sle->autohscroll = false;
  sle->borderstyle = 5;
  return sle;
}

pb::VScrollBar* spin(pb::Container& page, const char* name, int x, int y) {
  auto* vsb = place<pb::VScrollBar>(page, name, x, y, 69, 64);
  // The arrows are drawn over the edit box they step: vsb_left spans x 571 to 640 within sle_left,
  // 302 to 649. Some bars are created before their box, so without this the box could cover them.
  vsb->bringtotop = true;
  vsb->stdwidth = false;
  return vsb;
}

picture* image(pb::Container& page, const char* name, int x, int y, int width, int height, const char* file) {
  auto* p = place<picture>(page, name, x, y, width, height);
  p->set_picturename(file);
  p->focusrectangle = false;
  return p;
}

// The three pages share this geometry, so changing the tab does not shift the page area. It fits
// the tab control: 18 + 1975 = 1993 of 2011 wide, 112 + 1064 = 1176 of 1192 high.
void page_look(pb::TabPage& page, const char* text, const char* picturename, const char* tip) {
  page.x = 18;
  page.y = 112;
  page.width = 1975;
  page.height = 1064;
  page.text = text;
  page.picturename = picturename;
  page.powertiptext = tip;
  page.backcolor = pb::kColorAppWorkspace;
  page.tabtextcolor = pb::kColorWindowText;
  page.picturemaskcolor = pb::kColorMask;
}

// The dialog that holds a page control; a page outside the dialog is an object that is not there.
w_printer& dialog_of(const pb::WindowObject& control) {
  // The cast gives null both for a control without a window and for one in another kind of window,
  // so both end in the error below. The scripts call this when they run, not while the page is
  // being created.
  if (auto* w = dynamic_cast<w_printer*>(control.window())) return *w;
  throw pb::RuntimeError("Null object reference: w_printer");
}

void set_text_if(pb::SingleLineEdit& edit, const std::optional<std::string>& text) {
  if (text) edit.text = *text;
}

}  // namespace

// Items count from 1. Zero, a negative number or one above kPaperItems gives an empty string, so
// the table is never read outside its bounds.
std::string paper_item_text(int item) {
  return item >= 1 && item <= kPaperItems ? kPaperTexts[static_cast<std::size_t>(item - 1)] : "";
}

std::optional<std::string> margin_step(const std::string& text, bool up) {
  double v = pb::to_double_value(text);
  // Stepping up stops at 100 and stepping down at 0: 99.9 still goes to 100, but 100 is refused.
  // Written as negated comparisons, the tests also refuse a value that is not a number, for which
  // every comparison is false.
  if (up ? !(v < 100) : !(v > 0)) return std::nullopt;
  // The step is a decimal tenth; the sum is formed in double and rounded back to tenths.
  double sum = up ? v + 0.1 : v - 0.1;
  // Without the rounding, binary error would reach the text: 0.2 + 0.1 is 0.30000000000000004 in
  // double and becomes 0.3 here.
  return pb::dec(sum).round(1).to_string();
}

std::optional<std::string> copies_step(const std::string& text, bool up) {
  double v = pb::to_double_value(text);
  // The lowest count reached by stepping down from a whole number is 1: 2 goes to 1, and 1 is
  // refused. Stepping up needs a count above 0 and has no upper limit here.
  if (up ? !(v > 0) : !(v > 1)) return std::nullopt;
  return pb::number_string(up ? v + 1 : v - 1);
}

// ---- printer page ----

tabpage_printer::tabpage_printer() : pb::TabPage("tabpage_printer") {
  page_look(*this, "打印机", "Print!", "选择打印机/页范围及方向");
}

void tabpage_printer::create() {
  ddlb_printerlist = place<dropdownlist>(*this, "ddlb_printerlist", 393, 120, 1454, 392, 90);
  ddlb_printerlist->sorted = false;
  ddlb_printerlist->vscrollbar = true;
  ddlb_printerlist->borderstyle = 5;
  st_5 = label(*this, "st_5", 96, 924, 974, 72, "（例如：1,3,5-12）。");
  st_5->bringtotop = true;
  sle_range = edit(*this, "sle_range", 558, 720, 549, 76, 70);
  // Disabled because rb_all is the choice checked at the start; only rb_range opens the box.
  sle_range->enabled = false;
  rb_range = radio(*this, "rb_range", 91, 724, 439, "页码范围(G):", false);
  rb_current = radio(*this, "rb_current", 91, 632, 357, "当前页(&E)", false);
  rb_all = radio(*this, "rb_all", 91, 540, 302, "全部(&A)", true);
  // The two orientation pictures lie on the same spot and one is visible at a time. p_t starts
  // visible to match rb_t, which starts checked; the two defaults must be changed together.
  p_l = image(*this, "p_l", 1262, 536, 201, 176, "bmp\\p_2.bmp");
  p_l->visible = false;
  p_l->originalsize = true;
  p_t = image(*this, "p_t", 1262, 536, 201, 176, "bmp\\p_1.bmp");
  p_t->originalsize = true;
  st_driver = label(*this, "st_driver", 393, 228, 1061, 76, "未知");
  st_13 = label(*this, "st_13", 96, 228, 183, 76, "类型;");
  rb_l = radio(*this, "rb_l", 1536, 648, 302, "横向(&L)", false);
  rb_t = radio(*this, "rb_t", 1536, 544, 302, "纵向(&R)", true);
  ddlb_papersize = place<dropdownlist>(*this, "ddlb_papersize", 1207, 940, 727, 484, 60);
  ddlb_papersize->sorted = false;
  ddlb_papersize->vscrollbar = true;
  ddlb_papersize->borderstyle = 5;
  // Added in table order with sorting off, so that a row of the list and an item of
  // paper_item_text mean the same paper.
  for (const char* t : kPaperTexts) ddlb_papersize->additem(t);
  st_6 = label(*this, "st_6", 1207, 864, 288, 68, "纸张大小:");
  st_port = label(*this, "st_port", 393, 308, 1083, 76, "LPT1:");
  st_1 = label(*this, "st_1", 96, 140, 270, 76, "名称(&N):");
  st_2 = label(*this, "st_2", 96, 308, 192, 76, "位置:");
  gb_5 = group(*this, "gb_5", 1198, 448, 736, 348, 60, "布局方向");
  gb_1 = group(*this, "gb_1", 32, 48, 1902, 364, 40, "打印机");
  gb_2 = group(*this, "gb_2", 37, 448, 1120, 576, 90, "页面范围");
  st_4 = label(*this, "st_4", 110, 844, 974, 68, "请键入页码和/或用逗号分隔的页码范围");
  st_4->bringtotop = true;
  control = {ddlb_printerlist, st_5, sle_range, rb_range, rb_current, rb_all, p_l,
             p_t, st_driver, st_13, rb_l, rb_t, ddlb_papersize, st_6,
             st_port, st_1, st_2, gb_5, gb_1, gb_2, st_4};

  // Shows the chosen printer's driver and port; both are asked before either label changes, so a
  // failing question leaves both as they were.
  ddlb_printerlist->on_event("selectionchanged", [this] {
    // Without a printer name there is nothing to ask, and the labels keep what they show.
    std::string ls_printername = pb::trim(ddlb_printerlist->text);
    if (ls_printername.empty()) return;
    w_printer& w = dialog_of(*this);
    std::string ls_driver = w.inv_printer.of_getdrivername(ls_printername);
    std::string ls_port = w.inv_printer.of_getportname(ls_printername);
    st_driver->text = ls_driver;
    st_port->text = ls_port;
  });
  rb_range->on_event("clicked", [this] {
    // Enabled before the focus is set, because a disabled control cannot take it.
    sle_range->enabled = true;
    sle_range->setfocus();
  });
  // Shared by the two choices that need no range. The text is cleared as well as disabled, so a
  // range typed earlier does not linger behind another choice.
  auto no_range = [this] {
    sle_range->text.clear();
    sle_range->enabled = false;
  };
  rb_current->on_event("clicked", no_range);
  rb_all->on_event("clicked", no_range);
  // A turned or another sheet may leave the margins no room: they are pulled in at once.
  rb_l->on_event("clicked", [this] {
    // The visible picture serves as the record of the current orientation. A click on the
    // orientation already chosen ends here and leaves the margins alone; otherwise the pictures
    // are swapped before the dialog checks the room.
    if (p_l->visible) return;
    p_l->visible = true;
    p_t->visible = false;
    dialog_of(*this).keep_room();
  });
  rb_t->on_event("clicked", [this] {
    if (p_t->visible) return;
    p_t->visible = true;
    p_l->visible = false;
    dialog_of(*this).keep_room();
  });
  ddlb_papersize->on_event("selectionchanged", pb::PowerObject::Script([this](const pb::Args& args) {
                             w_printer& w = dialog_of(*this);
                             // The index and the flag are stored before keep_room runs, so the
                             // dialog already holds the new paper when it checks the margins. A
                             // call without the index fails at this line and leaves ib_paperchosen
                             // unchanged.
                             w.ii_index = pb::integer_arg<std::int16_t>(args, 0, "index");
                             w.ib_paperchosen = true;
                             w.keep_room();
                             return 0L;
                           }));
}

// Mirrors create: a control added there needs a line here and an entry in the control list.
void tabpage_printer::destroy() {
  destroy_control(ddlb_printerlist);
  destroy_control(st_5);
  destroy_control(sle_range);
  destroy_control(rb_range);
  destroy_control(rb_current);
  destroy_control(rb_all);
  destroy_control(p_l);
  destroy_control(p_t);
  destroy_control(st_driver);
  destroy_control(st_13);
  destroy_control(rb_l);
  destroy_control(rb_t);
  destroy_control(ddlb_papersize);
  destroy_control(st_6);
  destroy_control(st_port);
  destroy_control(st_1);
  destroy_control(st_2);
  destroy_control(gb_5);
  destroy_control(gb_1);
  destroy_control(gb_2);
  destroy_control(st_4);
}

// ---- margins page ----

tabpage_page::tabpage_page() : pb::TabPage("tabpage_page") {
  page_look(*this, "页边距", "ListBox!", "设置页边距");
  tabbackcolor = pb::kColorAppWorkspace;
}

void tabpage_page::create() {
  // The unit label lies inside the edit box, just left of the arrows: st_15 spans x 443 to 566 and
  // vsb_left starts at 571. Moving a box means moving its label and its arrows too.
  auto unit = [this](const char* name, int px, int py) {
    auto* st = label(*this, name, px, py, 123, 56, "厘米");
    st->bringtotop = true;
    st->backcolor = pb::kColorWhite;
    st->textcolor = 0;
    return st;
  };
  auto margin = [this](const char* name, int px, int py, int order) {
    auto* sle = edit(*this, name, px, py, 347, 80, order);
    // Typing is switched off, so a person changes a margin only through the arrows and stays
    // within the limits of margin_step.
    sle->displayonly = true;
    return sle;
  };
  p_page = image(*this, "p_page", 768, 284, 453, 520, "bmp\\p_3.jpg");
  p_page->originalsize = true;
  vsb_right = spin(*this, "vsb_right", 1746, 488);
  vsb_top = spin(*this, "vsb_top", 1147, 160);
  st_12 = label(*this, "st_12", 1298, 500, 178, 60, "右(R):");
  st_11 = label(*this, "st_11", 91, 500, 206, 60, " 左(&L):");
  st_10 = label(*this, "st_10", 695, 888, 174, 60, "下(&B):");
  st_9 = label(*this, "st_9", 695, 168, 174, 56, "上(&T):");
  st_9->bringtotop = true;
  vsb_left = spin(*this, "vsb_left", 571, 488);
  sle_left = margin("sle_left", 302, 480, 80);
  sle_top = margin("sle_top", 878, 152, 80);
  sle_right = margin("sle_right", 1477, 480, 60);
  sle_bottom = margin("sle_bottom", 878, 872, 60);
  gb_4 = group(*this, "gb_4", 41, 48, 1893, 968, 30, "页边距");
  vsb_bottom = spin(*this, "vsb_bottom", 1147, 880);
  st_14 = unit("st_14", 1019, 168);
  st_3 = unit("st_3", 1618, 496);
  st_15 = unit("st_15", 443, 496);
  st_16 = unit("st_16", 1019, 888);
  control = {p_page, vsb_right, vsb_top, st_12, st_11, st_10, st_9, vsb_left, sle_left,
             sle_top, sle_right, sle_bottom, gb_4, vsb_bottom, st_14, st_3, st_15, st_16};

  // Ties one bar to its edit box and its side of the sheet. The scripts copy the pointer and the
  // side, because these parameters are gone by the time an arrow is clicked.
  auto arrows = [this](pb::VScrollBar* bar, pb::SingleLineEdit* sle, int side) {
    // The upper arrow also stops where its step would leave the page no room to print on.
    bar->on_event("lineup", [this, sle, side] {
      // The new value is tried before it is shown. At the upper limit there is no value and the
      // dialog is not asked; if the dialog finds no room, the old text stays.
      std::optional<std::string> up = margin_step(sle->text, true);
      if (up && dialog_of(*this).leaves_room(side, *up)) sle->text = *up;
    });
    // A smaller margin only gives the page more room, so the dialog is not asked here.
    bar->on_event("linedown", [sle] { set_text_if(*sle, margin_step(sle->text, false)); });
  };
  arrows(vsb_right, sle_right, w_printer::kRight);
  arrows(vsb_top, sle_top, w_printer::kTop);
  arrows(vsb_left, sle_left, w_printer::kLeft);
  arrows(vsb_bottom, sle_bottom, w_printer::kBottom);
}

void tabpage_page::destroy() {
  destroy_control(p_page);
  destroy_control(vsb_right);
  destroy_control(vsb_top);
  destroy_control(st_12);
  destroy_control(st_11);
  destroy_control(st_10);
  destroy_control(st_9);
  destroy_control(vsb_left);
  destroy_control(sle_left);
  destroy_control(sle_top);
  destroy_control(sle_right);
  destroy_control(sle_bottom);
  destroy_control(gb_4);
  destroy_control(vsb_bottom);
  destroy_control(st_14);
  destroy_control(st_3);
  destroy_control(st_15);
  destroy_control(st_16);
}

// ---- output page ----

tabpage_other::tabpage_other() : pb::TabPage("tabpage_other") {
  page_look(*this, "其它", "Report!", "打印文件/副本/奇偶页");
  tabbackcolor = pb::kColorAppWorkspace;
}

void tabpage_other::create() {
  pb_selectfile = place<picturebutton>(*this, "pb_selectfile", 1623, 136, 128, 112, 110);
  pb_selectfile->set_picturename("bmp\\OpenFolder.bmp");
  pb_selectfile->disabledname = "bmp\\OpenFolder.bmp";
  pb_selectfile->originalsize = true;
  pb_selectfile->htextalign = 0;
  pb_selectfile->powertiptext = "创建打印文件";
  p_2 = image(*this, "p_2", 1253, 436, 187, 208, "bmp\\duplicate.bmp");
  p_1 = image(*this, "p_1", 1024, 436, 187, 208, "bmp\\duplicate.bmp");
  p_1->originalsize = true;
  rb_printsingle = radio(*this, "rb_printsingle", 1275, 860, 357, "打印奇数页", false);
  rb_printdouble = radio(*this, "rb_printdouble", 727, 860, 357, "打印偶数页", false);
  rb_printall = radio(*this, "rb_printall", 219, 860, 357, "打印所有页", true);
  st_17 = label(*this, "st_17", 229, 512, 338, 76, "打印份数(&C):");
  sle_printtofile = edit(*this, "sle_printtofile", 608, 152, 997, 80, 90);
  // Matches cbx_printtofile, which is not checked at the start.
  sle_printtofile->enabled = false;
  cbx_printtofile = place<pb::CheckBox>(*this, "cbx_printtofile", 219, 152, 384, 76);
  cbx_printtofile->text = "打印到文件:";
  gb_3 = group(*this, "gb_3", 55, 756, 1861, 260, 80, "打印范围");
  vsb_copies = spin(*this, "vsb_copies", 763, 508);
  sle_copies = edit(*this, "sle_copies", 576, 500, 265, 80, 90);
  // The steps need a starting number above 0, since copies_step refuses to go up from 0. With
  // typing switched off, the arrows then keep the count at 1 or more.
  sle_copies->text = std::string("1");
  sle_copies->displayonly = true;
  gb_7 = group(*this, "gb_7", 55, 48, 1861, 260, 90, "输出");
  gb_8 = group(*this, "gb_8", 55, 364, 1861, 332, 70, "副本");
  control = {pb_selectfile, p_2, p_1, rb_printsingle, rb_printdouble, rb_printall, st_17,
             sle_printtofile, cbx_printtofile, gb_3, vsb_copies, sle_copies, gb_7, gb_8};

  // The dialog offers no preset name; the application directory is the current one again afterwards,
  // whatever the person answered.
  pb_selectfile->on_event("clicked", [this] {
    std::string ls_pathname;
    std::string ls_filename;
    // The filter lists pairs of a description and a pattern, separated by commas, so a comma
    // inside a description would break the pairing.
    int li_return = pb::getfilesavename("选择要打印到哪个文件", ls_pathname, ls_filename, "prn",
                                        std::string("打印机文件 (*.prn),*.prn,") + "所有文件(*.*),*.*");
    // Any other result, such as a cancelled dialog, keeps the file name entered before.
    if (li_return == 1) sle_printtofile->text = ls_pathname;
    // A file dialog can move the current directory, and the picture names on these pages are
    // relative to it, like bmp\OpenFolder.bmp.
    pb::changedirectory(host::gs_apppath);
  });
  cbx_printtofile->on_event("clicked", [this] {
    if (cbx_printtofile->checked) {
      sle_printtofile->enabled = true;
      pb_selectfile->enabled = true;
      sle_printtofile->setfocus();
    } else {
      // The path stays in the box when printing to a file is switched off, so the text alone does
      // not tell whether a file is wanted; the check box does.
      sle_printtofile->enabled = false;
      pb_selectfile->enabled = false;
    }
  });
  // Both arrows go through set_text_if, so a refused step, such as down from 1, leaves the text
  // untouched.
  vsb_copies->on_event("lineup", [this] { set_text_if(*sle_copies, copies_step(sle_copies->text, true)); });
  vsb_copies->on_event("linedown", [this] { set_text_if(*sle_copies, copies_step(sle_copies->text, false)); });
}

void tabpage_other::destroy() {
  destroy_control(pb_selectfile);
  destroy_control(p_2);
  destroy_control(p_1);
  destroy_control(rb_printsingle);
  destroy_control(rb_printdouble);
  destroy_control(rb_printall);
  destroy_control(st_17);
  destroy_control(sle_printtofile);
  destroy_control(cbx_printtofile);
  destroy_control(gb_3);
  destroy_control(vsb_copies);
  destroy_control(sle_copies);
  destroy_control(gb_7);
  destroy_control(gb_8);
}

// ---- tab control ----

tab_print::tab_print() : pb::Tab("tab_print") {
  x = 37;
  y = 40;
  width = 2011;
  height = 1192;
  taborder = 10;
  // Tab pages count from 1, so the tab opens on tabpage_printer, the first in the control list.
  selectedtab = 1;
  powertips = true;
  raggedright = true;
  backcolor = pb::kColorAppWorkspace;
  font = dialog_font();
}

void tab_print::create() {
  // The class is named with its namespace because the member of the same name hides it inside
  // tab_print.
  tabpage_printer = create_control<printsetup::tabpage_printer>();
  tabpage_page = create_control<printsetup::tabpage_page>();
  tabpage_other = create_control<printsetup::tabpage_other>();
  control = {tabpage_printer, tabpage_page, tabpage_other};
}

// The pages go in the order they were made; the controls on them are the business of each page's
// own destroy.
void tab_print::destroy() {
  destroy_control(tabpage_printer);
  destroy_control(tabpage_page);
  destroy_control(tabpage_other);
}

}  // namespace printsetup
