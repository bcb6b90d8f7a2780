/*
 * Drives controls and a popup menu the way a person or a script would and checks which events fire
 * and what state their scripts see. The fixture installs a ScriptedUi and opens one small window;
 * the tests then act either through the person functions, which fire events, or by setting the
 * control directly, which here stays silent. Event scripts write into local variables of the test,
 * and the expectations compare those records with the state of the controls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "runtime/application.h"
#include "runtime/menu.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"
#include "runtime/window.h"

namespace pb {
namespace {

// Test window with one control of each kind the tests need. The member pointers are null until
// create() has run, which open() brings about in the fixture, and they are plain pointers that
// this class never deletes.
class w_form : public Window {
 public:
  w_form() : Window("w_form") {}
  void create() override {
    gb_orient = create_control<GroupBox>("gb_orient");
    rb_portrait = create_control<RadioButton>("rb_portrait");
    rb_landscape = create_control<RadioButton>("rb_landscape");
    rb_other = create_control<RadioButton>("rb_other");
    cbx_file = create_control<CheckBox>("cbx_file");
    sle_scale = create_control<SingleLineEdit>("sle_scale");
    ddlb_paper = create_control<DropDownListBox>("ddlb_paper");
    control = {gb_orient, rb_portrait, rb_landscape, rb_other, cbx_file, sle_scale, ddlb_paper};
    // No radio button is given its box, so only the coordinates decide the grouping: portrait (10,
    // 10) and landscape (10, 100) lie inside the 500 by 300 box, while rb_other at x = 600 lies
    // outside. Moving a control here can change what the radio button test proves.
    gb_orient->x = 0, gb_orient->y = 0, gb_orient->width = 500, gb_orient->height = 300;
    rb_portrait->x = 10, rb_portrait->y = 10, rb_portrait->width = 100, rb_portrait->height = 50;
    rb_landscape->x = 10, rb_landscape->y = 100, rb_landscape->width = 100, rb_landscape->height = 50;
    rb_other->x = 600, rb_other->y = 10, rb_other->width = 100, rb_other->height = 50;
    sle_scale->limit = 3;
  }
  GroupBox* gb_orient = nullptr;
  RadioButton *rb_portrait = nullptr, *rb_landscape = nullptr, *rb_other = nullptr;
  CheckBox* cbx_file = nullptr;
  SingleLineEdit* sle_scale = nullptr;
  DropDownListBox* ddlb_paper = nullptr;
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    // The application must have its test person before the window opens.
    reset_application(ui);
    w = open<w_form>();
  }
  void TearDown() override { reset_application(); }
  std::shared_ptr<ScriptedUi> ui;
  Ref<w_form> w;
};

TEST_F(Controls, RadioButtonsInOneGroupBoxClearEachOther) {
  std::vector<bool> seen_in_clicked;
  w->rb_landscape->on_event("clicked", [&] {
    // Read inside the script, so the expected {false, true} proves that the other button is
    // cleared before clicked runs, not just afterwards.
    seen_in_clicked = {w->rb_portrait->checked(), w->rb_landscape->checked()};
  });
  w->rb_portrait->set_checked(true);
  w->rb_other->set_checked(true);  // outside the box: its own group
  EXPECT_TRUE(w->rb_portrait->checked());
  person::click(*w->rb_landscape);
  EXPECT_EQ(seen_in_clicked, (std::vector<bool>{false, true}));
  EXPECT_FALSE(w->rb_portrait->checked());
  EXPECT_TRUE(w->rb_other->checked());
  w->rb_portrait->set_checked(true);  // by a script: clears the others, fires nothing
  EXPECT_FALSE(w->rb_landscape->checked());
  EXPECT_EQ(seen_in_clicked, (std::vector<bool>{false, true}));
}

TEST_F(Controls, CheckBoxFlipsBeforeClickedAndDisabledControlsIgnoreThePerson) {
  std::vector<bool> seen;
  w->cbx_file->on_event("clicked", [&] { seen.push_back(w->cbx_file->checked); });
  person::click(*w->cbx_file);
  person::click(*w->cbx_file);
  w->cbx_file->enabled = false;
  // The refused click returns false and adds nothing to seen, which keeps only the two earlier
  // flips, on and then off.
  EXPECT_FALSE(person::click(*w->cbx_file));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Controls, EditTakesAtMostItsLimitAndReportsModifiedOnceWhenTheEditEnds) {
  int modified = 0, focused = 0;
  w->sle_scale->on_event("modified", [&] { ++modified; });
  w->sle_scale->on_event("getfocus", [&] { ++focused; });
  // The limit of 3 cuts "1500" to "150". This call also ends the edit, so modified has fired once,
  // and the Enter below finds no new change to report.
  person::type(*w->sle_scale, "1500");
  EXPECT_EQ(w->sle_scale->text, "150");
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(focused, 1);
  person::press_enter(*w->sle_scale);
  EXPECT_EQ(modified, 1);
  // Unlike type, this leaves the edit open, so modified stays at 1 until the focus moves. The
  // limit counts characters, not bytes: three of the four remain.
  person::type_only(*w->sle_scale, "一二三四");
  EXPECT_EQ(w->sle_scale->text, "一二三");
  person::focus(*w->cbx_file);  // leaving the edit ends it
  EXPECT_EQ(modified, 2);
  EXPECT_EQ(w->sle_scale->selecttext(1, 3), 3);
  EXPECT_EQ(w->sle_scale->selectedtext(), "一二三");
}

TEST_F(Controls, DropDownListSelectsByPositionAndFiresOnlyOnAPersonsChoice) {
  std::vector<long> changes;
  // Keeps the items in the order they are added; sorted, "A3" would come first and the positions
  // used below would be wrong.
  w->ddlb_paper->sorted = false;
  w->ddlb_paper->on_event("selectionchanged", PowerObject::Script([&](const Args& a) {
                            changes.push_back(a.at(0).to_long());
                            return 0L;
                          }));
  for (auto* s : {"A4 210 x 297 毫米", "Letter", "A3"}) w->ddlb_paper->additem(s);
  EXPECT_EQ(w->ddlb_paper->totalitems(), 3);
  EXPECT_EQ(w->ddlb_paper->selectitem(2), 2);
  EXPECT_EQ(w->ddlb_paper->text, "Letter");
  // A position beyond the list returns -1 and also clears the earlier choice, so "Letter" does not
  // stay in the text.
  EXPECT_EQ(w->ddlb_paper->selectitem(9), -1);
  EXPECT_EQ(w->ddlb_paper->text, "");
  EXPECT_EQ(w->ddlb_paper->selected_index(), 0);
  EXPECT_TRUE(changes.empty());
  person::choose(*w->ddlb_paper, 3);
  EXPECT_EQ(changes, (std::vector<long>{3}));
  EXPECT_EQ(w->ddlb_paper->text, "A3");
}

TEST_F(Controls, PicturesAreFoundWithoutRegardToCase) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("pbrt_images_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "bmp");
  std::ofstream(dir / "bmp" / "cb_savemodel.bmp") << "BM";
  app().set_image_root(dir.string());
  PictureButton* pb = w->create_control<PictureButton>("cb_savemodel");
  // The name has a backslash and capitals while the file on disk is all lower case; the path found
  // must be the real one.
  pb->set_picturename("bmp\\cb_SaveModel.bmp");
  EXPECT_EQ(pb->picture_file(), (dir / "bmp" / "cb_savemodel.bmp").string());
  pb->set_picturename("bmp\\cb_close.bmp");
  EXPECT_EQ(pb->picture_file(), "");
  // A name of this form is passed through unchanged instead of being looked up as a file.
  pb->set_picturename("Application!");
  EXPECT_EQ(pb->picture_file(), "Application!");
  std::filesystem::remove_all(dir);
}

class m_test : public Menu {
 public:
  m_test() : Menu("m_test") {
    m_top = create_item<>("m_top");
    m_a = m_top->create_item<>("m_a");
    m_sep = m_top->create_item<>("m_sep");
    m_a->text = "左对齐(&L)";
    m_sep->text = "-";
    // The order of the append calls sets the positions: the popup test expects m_a as item[0].
    m_top->append(m_a);
    m_top->append(m_sep);
    append(m_top);
    // The script captures this and reads column only when the item is chosen, so the menu must
    // stay where it was built.
    m_a->on_event("clicked", [this] { chosen = column; });
  }
  MenuItem *m_top, *m_a, *m_sep;
  std::string column = "emp_name";
  std::string chosen;
};

TEST_F(Controls, PopupMenuLetsThePersonChooseAndItemsReachTheirMenu) {
  m_test menu;
  ui->set_pointer_position(120, 340);
  // Plays the person while the menu is up, so it has to be installed before popmenu is called. The
  // separator refuses to be chosen; m_a accepts and runs its clicked script.
  ui->on_popup([](Menu& m, MenuItem& shown) {
    EXPECT_EQ(shown.item.size(), 2u);
    EXPECT_FALSE(static_cast<m_test&>(m).m_sep->choose());
    EXPECT_TRUE(shown.item[0]->choose());
  });
  menu.m_top->popmenu(app().ui().pointer_x(*w), app().ui().pointer_y(*w));
  EXPECT_EQ(menu.chosen, "emp_name");
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].x, 120);
  // popmenu receives only coordinates, yet the item must still find the open window as its parent.
  EXPECT_TRUE(menu.m_a->parentwindow() == w.get());
}

}  // namespace
}  // namespace pb
