#pragma once
#include <optional>
#include <string>

#include "host/dialog_font.h"
#include "runtime/controls.h"

// The tab control of the print-setup dialog and its three pages. Each page creates its controls in a
// fixed order with their design-time properties; the page events change nothing but the pages' controls
// and the dialog's paper-size item. The report is read and written only by the dialog itself.
namespace printsetup {

class w_printer;

// Every text on the dialog is in the application's dialog font.
using host::dialog_font;

// Design properties the run time's control classes leave out.
class dropdownlist : public pb::DropDownListBox {
 public:
  using pb::DropDownListBox::DropDownListBox;
  int borderstyle = 0;
};

class picture : public pb::Picture {
 public:
  using pb::Picture::Picture;
  bool focusrectangle = true;
};

class picturebutton : public pb::PictureButton {
 public:
  using pb::PictureButton::PictureButton;
  int htextalign = 0;
};

// The number of paper-size items, the last of which is the printer's default paper.
constexpr int kPaperItems = 42;
constexpr int kPrinterDefaultPaperItem = 42;
// The text of paper-size item n (1 to 42), "" for any other n.
std::string paper_item_text(int item);

// Printer page: printer list with driver and port, page range, orientation, paper size.
class tabpage_printer : public pb::TabPage {
 public:
  tabpage_printer();
  void create() override;
  void destroy() override;

  dropdownlist* ddlb_printerlist = nullptr;
  pb::StaticText* st_5 = nullptr;
  pb::SingleLineEdit* sle_range = nullptr;
  pb::RadioButton* rb_range = nullptr;
  pb::RadioButton* rb_current = nullptr;
  pb::RadioButton* rb_all = nullptr;
  picture* p_l = nullptr;
  picture* p_t = nullptr;
  pb::StaticText* st_driver = nullptr;
  pb::StaticText* st_13 = nullptr;
  pb::RadioButton* rb_l = nullptr;
  pb::RadioButton* rb_t = nullptr;
  dropdownlist* ddlb_papersize = nullptr;
  pb::StaticText* st_6 = nullptr;
  pb::StaticText* st_port = nullptr;
  pb::StaticText* st_1 = nullptr;
  pb::StaticText* st_2 = nullptr;
  pb::GroupBox* gb_5 = nullptr;
  pb::GroupBox* gb_1 = nullptr;
  pb::GroupBox* gb_2 = nullptr;
  pb::StaticText* st_4 = nullptr;
};

// Margins page: the four margins in centimetres, each stepped by its spin bar.
class tabpage_page : public pb::TabPage {
 public:
  tabpage_page();
  void create() override;
  void destroy() override;

  picture* p_page = nullptr;
  pb::VScrollBar* vsb_right = nullptr;
  pb::VScrollBar* vsb_top = nullptr;
  pb::StaticText* st_12 = nullptr;
  pb::StaticText* st_11 = nullptr;
  pb::StaticText* st_10 = nullptr;
  pb::StaticText* st_9 = nullptr;
  pb::VScrollBar* vsb_left = nullptr;
  pb::SingleLineEdit* sle_left = nullptr;
  pb::SingleLineEdit* sle_top = nullptr;
  pb::SingleLineEdit* sle_right = nullptr;
  pb::SingleLineEdit* sle_bottom = nullptr;
  pb::GroupBox* gb_4 = nullptr;
  pb::VScrollBar* vsb_bottom = nullptr;
  pb::StaticText* st_14 = nullptr;
  pb::StaticText* st_3 = nullptr;
  pb::StaticText* st_15 = nullptr;
  pb::StaticText* st_16 = nullptr;
};

// Output page: print file, copies, all, even or odd pages.
class tabpage_other : public pb::TabPage {
 public:
  tabpage_other();
  void create() override;
  void destroy() override;

  picturebutton* pb_selectfile = nullptr;
  picture* p_2 = nullptr;
  picture* p_1 = nullptr;
  pb::RadioButton* rb_printsingle = nullptr;
  pb::RadioButton* rb_printdouble = nullptr;
  pb::RadioButton* rb_printall = nullptr;
  pb::StaticText* st_17 = nullptr;
  pb::SingleLineEdit* sle_printtofile = nullptr;
  pb::CheckBox* cbx_printtofile = nullptr;
  pb::GroupBox* gb_3 = nullptr;
  pb::VScrollBar* vsb_copies = nullptr;
  pb::SingleLineEdit* sle_copies = nullptr;
  pb::GroupBox* gb_7 = nullptr;
  pb::GroupBox* gb_8 = nullptr;
};

class tab_print : public pb::Tab {
 public:
  tab_print();
  void create() override;
  void destroy() override;

  printsetup::tabpage_printer* tabpage_printer = nullptr;
  printsetup::tabpage_page* tabpage_page = nullptr;
  printsetup::tabpage_other* tabpage_other = nullptr;
};

// One click on a margin spin bar: the margin text one tenth of a centimetre up (below 100) or down (above
// 0), rounded to one decimal place so that repeated steps never drift; nothing when the bound stops it.
// (The upper arrow asks the dialog besides whether the page keeps room to print on.)
std::optional<std::string> margin_step(const std::string& text, bool up);
// One click on the copies spin bar: one more (from 1 up), or one fewer (down to 1); nothing otherwise.
std::optional<std::string> copies_step(const std::string& text, bool up);

}  // namespace printsetup
