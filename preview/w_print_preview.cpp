/*
 * Builds the print-preview window: its properties and named events in the constructor, its toolbar
 * and DataWindows in create, the size of the DataWindows in resize. The event scripts unpack their
 * arguments and hand them to the member routines, so a trigger by name and a direct call end in
 * the same code. The control pointers are null until create has run, so resize and the routines
 * that use a control must come after it. dw_print and dw_temp share one area below the toolbar.
 */
#include "preview/w_print_preview.h"

#include <algorithm>

#include "host/dialog_font.h"
#include "runtime/application.h"
#include "runtime/args.h"
#include "runtime/builtins.h"

namespace printer {
namespace {

// Returns the control with its own type, so that creating, placing and decorating nest in one
// expression. Without a taborder the control gets 0, which keeps it out of the tab sequence.
template <class C>
C* place(C* c, int x, int y, int w, int h, int taborder = 0) {
  c->x = x;
  c->y = y;
  c->width = w;
  c->height = h;
  c->taborder = taborder;
  return c;
}

host::uo_button* image_button(host::uo_button* b, const char* picture, const char* tip) {
  b->set_picturename(picture);
  b->powertiptext = tip;
  b->originalsize = true;
  return b;
}

// The hidden controls that hold template rows.
pb::DataWindow* template_rows(pb::DataWindow* dw, const char* dataobject) {
  dw->visible = false;
  dw->title = "none";
  dw->set_dataobject(dataobject);
  dw->livescroll = true;
  dw->borderstyle = 5;
  return dw;
}

}  // namespace

w_print_preview::w_print_preview() : pb::Window("w_print_preview") {
  title = "打印窗口";
  x = 206;
  y = 324;
  width = 3666;
  height = 3164;
  titlebar = true;
  controlmenu = true;
  windowtype = pb::WindowType::Response;
  windowstate = 2;
  backcolor = pb::kColorAppWorkspace;
  icon = "None!";
  center = true;

  on_event("open", pb::PowerObject::Script([this](const pb::Args&) { return open(); }));
  // Arguments are read in their order, so that a call that lacks several is told of the first.
  on_event("resize", pb::PowerObject::Script([this](const pb::Args& a) {
             // Each argument goes into its own local because C++ does not fix the order in which
             // the arguments of a call are evaluated. Read inside the call, the last could be
             // asked for first.
             const auto sizetype = pb::integer_arg<unsigned long>(a, 0, "sizetype");
             const int newwidth = pb::integer_arg<int>(a, 1, "newwidth");
             const int newheight = pb::integer_arg<int>(a, 2, "newheight");
             return resize(sizetype, newwidth, newheight);
           }));
  on_event("ue_scale", [this] { ue_scale(); });
  on_event("ue_setpage", [this] { ue_setpage(); });
  on_event("ue_set_print_title", [this] { ue_set_print_title(); });
  on_event("ue_refreshdata", [this] { ue_refreshdata(); });
  on_event("ue_preview", [this] { ue_preview(); });
  on_event("ue_loadmordal", pb::PowerObject::Script([this](const pb::Args& a) {
             const int dwnum = pb::integer_arg<int>(a, 0, "ai_mordaldwnum");
             const int num = pb::integer_arg<int>(a, 1, "ai_mordalnum");
             ue_loadmordal(dwnum, num, pb::object_arg<pb::DataWindow>(a, 2, "adw_imput").get());
             return 0L;
           }));
  on_event("ue_applymordal", pb::PowerObject::Script([this](const pb::Args& a) {
             const int id = pb::integer_arg<int>(a, 0, "ai_reportid");
             const int num = pb::integer_arg<int>(a, 1, "ai_reportnum");
             // Bound before the call, so that a missing adw_front is reported ahead of a missing
             // adw_back.
             pb::DataWindow& front = *pb::object_arg<pb::DataWindow>(a, 2, "adw_front");
             ue_applymordal(id, num, front, *pb::object_arg<pb::DataWindow>(a, 3, "adw_back"));
             return 0L;
           }));
  on_event("ue_savemordal", pb::PowerObject::Script([this](const pb::Args& a) {
             const int id = pb::integer_arg<int>(a, 0, "ai_reportid");
             const int num = pb::integer_arg<int>(a, 1, "ai_reportnum");
             const std::string name = pb::string_arg(a, 2, "as_reportname");
             pb::DataWindow& front = *pb::object_arg<pb::DataWindow>(a, 3, "adw_front");
             ue_savemordal(id, num, name, front, *pb::object_arg<pb::DataWindow>(a, 4, "adw_back"));
             return 0L;
           }));
  on_event("ue_set_data_font", pb::PowerObject::Script([this](const pb::Args& a) {
             ue_set_data_font(pb::string_arg(a, 0, "as_columnname"));
             return 0L;
           }));
  // Registered as a function because its result is a DataWindow and not the long an event script
  // returns.
  define_function("wf_getcurrentdw", [this](const pb::Args&) { return pb::Value(wf_getcurrentdw()); });
}

w_print_preview::~w_print_preview() = default;

void w_print_preview::create() {
  const pb::Font a = host::dialog_font();
  // The page buttons are created from right to left but tab from left to right: pb_first stands at
  // x 27 with taborder 70, pb_last at 535 with 100. pb_next starts where pb_prior ends, 197 + 169
  // = 366.
  pb_last = image_button(place(create_control<host::uo_button>("pb_last"), 535, 32, 169, 96, 100),
                         "bmp\\cb_PageLast.bmp", "最后一页");
  pb_next = image_button(place(create_control<host::uo_button>("pb_next"), 366, 32, 169, 96, 90),
                         "bmp\\cb_PageDown.bmp", "下一页");
  pb_prior = image_button(place(create_control<host::uo_button>("pb_prior"), 197, 32, 169, 96, 80),
                          "bmp\\cb_PageUp.bmp", "上一页");
  pb_first = image_button(place(create_control<host::uo_button>("pb_first"), 27, 32, 169, 96, 70),
                          "bmp\\cb_PageFirst.bmp", "第一页");
  // The slot to its right belongs to cb_savemodel, which is created last: 2313 + 279 = 2592 is
  // where that button starts, and 2592 + 279 = 2871 is where cb_close starts.
  cb_modelmanage = image_button(place(create_control<host::uo_button>("cb_modelmanage"), 2313, 32, 279, 96, 40),
                                "bmp\\cb_modelmanage.bmp", "使用和管理以前保存的模板");

  dw_reportsettingcolumn = template_rows(place(create_control<pb::DataWindow>("dw_reportsettingcolumn"), 2089, 1248,
                                               686, 400),
                                         "dw_report_setting_column");
  dw_reportsetting = template_rows(place(create_control<pb::DataWindow>("dw_reportsetting"), 1358, 1248, 686, 400),
                                   "dw_report_setting");

  cbx_preview = place(create_control<pb::CheckBox>("cbx_preview"), 1262, 52, 215, 68, 110);
  cbx_preview->text = "预览";
  cbx_preview->font = a;
  cbx_preview->textcolor = pb::kColorWindowText;
  cbx_preview->backcolor = pb::kColorButtonFace;

  cb_rule = image_button(place(create_control<host::uo_button>("cb_rule"), 1477, 32, 279, 96, 10),
                         "bmp\\cb_rule.bmp", "显示/隐藏标尺");
  cb_print = image_button(place(create_control<host::uo_button>("cb_print"), 1755, 32, 279, 96, 20),
                          "bmp\\fr_print.bmp", "打印报表");
  cb_option = image_button(place(create_control<host::uo_button>("cb_option"), 2034, 32, 279, 96, 30),
                           "bmp\\fr_printset.bmp", "打印页面及打印机设置");
  cb_close = image_button(place(create_control<host::uo_button>("cb_close"), 2871, 32, 279, 96, 60),
                          "bmp\\cb_close.bmp", "退出打印窗口");

  st_page = place(create_control<pb::StaticText>("st_page"), 3159, 40, 466, 64);
  st_page->font = a;
  st_page->backcolor = pb::rgb(192, 220, 192);
  st_page->alignment = 1;
  st_page->border = true;
  st_page->borderstyle = 1;
  st_page->focusrectangle = false;

  st_per = place(create_control<pb::StaticText>("st_per"), 1193, 52, 59, 76);
  st_per->text = "%";
  st_per->font = host::dialog_font(-12);
  st_per->textcolor = pb::kColorWindowText;
  st_per->backcolor = pb::kColorButtonFace;
  st_per->enabled = false;
  st_per->focusrectangle = false;
  // The "%" reads as part of the zoom box: it takes no click, but it is not greyed out.
  st_per->greyed_when_disabled = false;

  st_scale = place(create_control<pb::StaticText>("st_scale"), 731, 64, 274, 68);
  st_scale->text = "显示比例：";
  st_scale->font = a;
  st_scale->textcolor = pb::kColorWindowText;
  st_scale->backcolor = pb::kColorButtonFace;
  st_scale->focusrectangle = false;

  sle_scale = place(create_control<pb::SingleLineEdit>("sle_scale"), 987, 44, 197, 80);
  sle_scale->bringtotop = true;
  sle_scale->font = a;
  sle_scale->textcolor = pb::kColorWindowText;
  sle_scale->autohscroll = false;
  // Three characters at most, so 999 is the largest zoom that can be typed.
  sle_scale->limit = 3;
  sle_scale->borderstyle = 5;

  // The arrows lie inside the zoom box: they span x 1106 to 1175, the box 987 to 1184. They are
  // therefore created and raised after it, or the box could cover them.
  vsb_scale = place(create_control<pb::VScrollBar>("vsb_scale"), 1106, 52, 69, 64);
  vsb_scale->bringtotop = true;
  vsb_scale->stdwidth = false;

  // Starts hidden, with the DataObject of the print page already set; ue_refreshdata later puts
  // the nested report, the titles and the date into it.
  dw_temp = place(create_control<pb::DataWindow>("dw_temp"), 50, 156, 3077, 796);
  dw_temp->visible = false;
  dw_temp->bringtotop = true;
  dw_temp->title = "保存实际打印数据";
  dw_temp->set_dataobject("dw_general_print");
  dw_temp->hscrollbar = dw_temp->vscrollbar = dw_temp->livescroll = true;
  dw_temp->borderstyle = 5;

  // No DataObject is set here. ue_refreshdata copies this control's DataObject and title to the
  // print page, so both must be in place before it runs; the sample title below would otherwise
  // become the main title.
  dw_print = place(create_control<pb::DataWindow>("dw_print"), 46, 188, 3086, 960);
  dw_print->tag = "显示数据窗口";
  dw_print->dragicon = "Application!";
  dw_print->bringtotop = true;
  dw_print->title = "例如：个人信息";
  dw_print->controlmenu = true;
  dw_print->hscrollbar = dw_print->vscrollbar = dw_print->livescroll = true;
  dw_print->borderstyle = 5;

  cb_savemodel = image_button(place(create_control<host::uo_button>("cb_savemodel"), 2592, 32, 279, 96, 50),
                              "bmp\\cb_SaveModel.bmp", "将报表格式设置保存到模板");
  cb_savemodel->bringtotop = true;

  // Follows the order of creation. A new control needs an entry here and a line in destroy.
  control = {pb_last,  pb_next, pb_prior, pb_first, cb_modelmanage, dw_reportsettingcolumn, dw_reportsetting,
             cbx_preview, cb_rule, cb_print, cb_option, cb_close, st_page, st_per, st_scale, sle_scale, vsb_scale,
             dw_temp, dw_print, cb_savemodel};

  // Attached last, when every control pointer is set.
  install_control_scripts();
  install_template_scripts();
}

void w_print_preview::destroy() {
  destroy_control(pb_last);
  destroy_control(pb_next);
  destroy_control(pb_prior);
  destroy_control(pb_first);
  destroy_control(cb_modelmanage);
  destroy_control(dw_reportsettingcolumn);
  destroy_control(dw_reportsetting);
  destroy_control(cbx_preview);
  destroy_control(cb_rule);
  destroy_control(cb_print);
  destroy_control(cb_option);
  destroy_control(cb_close);
  destroy_control(st_page);
  destroy_control(st_per);
  destroy_control(st_scale);
  destroy_control(sle_scale);
  destroy_control(vsb_scale);
  destroy_control(dw_temp);
  destroy_control(dw_print);
  destroy_control(cb_savemodel);
}

// Ignores the event's arguments and measures the workspace itself, so the values a caller passes
// do not matter. Only the two DataWindows are laid out; the toolbar keeps its design positions.
long w_print_preview::resize(unsigned long, int, int) {
  dw_print->x = 0;
  // The gap above the buttons is repeated below them: with y 32 and height 96 the DataWindow
  // starts at 32 * 2 + 96 = 160.
  dw_print->y = pb_next->y * 2 + pb_next->height;
  // Leaves 20 units free at the bottom. A workspace 1000 high gives 1000 - 160 - 20 = 820; one
  // lower than 180 would give a negative height and is held at 0.
  dw_print->height = std::max(0, workspaceheight() - dw_print->y - 20);
  dw_print->width = workspacewidth();
  // dw_temp covers exactly the area of dw_print, so showing one and hiding the other swaps them
  // without a shift.
  dw_temp->x = 0;
  dw_temp->y = dw_print->y;
  dw_temp->height = dw_print->height;
  dw_temp->width = workspacewidth();
  return 0;
}

void w_print_preview::ue_loadmordal(int, int, pb::DataWindow*) {}

}  // namespace printer
