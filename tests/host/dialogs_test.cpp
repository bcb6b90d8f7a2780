// The host's small dialogs worked through their controls, as a person on the screen works them: what
// each one answers its opener.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/w_modelname.h"
#include "host/w_savemodelchoose.h"
#include "host/w_set_print_font.h"
#include "runtime/application.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"

namespace host {
namespace {

// Gives each test a fresh application whose modal dialogs are answered by a scripted person.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<pb::ScriptedUi>();
    pb::reset_application(ui);
  }
  void TearDown() override { pb::reset_application(); }

  // Opens a dialog of class W as its opener does, the person working it, and answers what it closed with.
  template <class W>
  pb::Value open(const std::string& window_class, std::function<void(W&)> person, pb::Value parm = {}) {
    // The handler is registered before the opening, since it has to be there when the dialog comes
    // up. The cast is to a reference, so a window of another class throws std::bad_cast instead of
    // passing a null on to the person.
    ui->on_modal(window_class, [person](pb::Window& w) { person(dynamic_cast<W&>(w)); });
    pb::app().step([&] {
      // A null parm means the dialog is opened without one.
      if (parm.is_null()) pb::open<W>();
      else pb::open_with_parm<W>(parm);
    });
    // The answer is read from the application's message once the step has ended. An object takes
    // precedence; without one the string is the answer, so a dialog that answers nothing and one
    // that answers "" look alike here.
    const pb::Message& m = pb::app().message();
    return m.powerobjectparm.valid() ? pb::Value(m.powerobjectparm.get()) : pb::Value(m.stringparm);
  }

  std::shared_ptr<pb::ScriptedUi> ui;
};

// Cancel answers "" even after a name was typed, the same as OK on an empty field, so an opener
// cannot tell the two apart by this answer.
TEST_F(Dialogs, TheTemplateNameIsWhatThePersonTyped) {
  struct Case {
    const char* typed;
    bool ok;
    const char* answer;
  } cases[] = {{"宽客户栏", true, "宽客户栏"}, {"", true, ""}, {"宽客户栏", false, ""}};
  for (const Case& c : cases) {
    const pb::Value answer = open<w_modelname>("w_modelname", [&c](w_modelname& d) {
      pb::person::type(*d.sle_name, c.typed);
      pb::person::click(c.ok ? *d.cb_ok : *d.cb_cancel);
    });
    EXPECT_EQ(answer.to_string(), c.answer) << c.typed << " " << c.ok;
  }
}

TEST_F(Dialogs, TheSaveChoiceIsTheButtonPressed) {
  struct Case {
    // A pointer to member lets the table name a button before any dialog exists; the person
    // applies it to the window that opens.
    pb::CommandButton* w_savemodelchoose::*button;
    const char* answer;
  } cases[] = {{&w_savemodelchoose::cb_overwrite, "overriding"},
               {&w_savemodelchoose::cb_saveas, "saveas"},
               {&w_savemodelchoose::cb_cancel, "cancel"}};
  for (const Case& c : cases) {
    const pb::Value answer =
        open<w_savemodelchoose>("w_savemodelchoose", [&c](w_savemodelchoose& d) { pb::person::click(*(d.*c.button)); });
    EXPECT_EQ(answer.to_string(), c.answer);
  }
}

TEST_F(Dialogs, TheFontDialogShowsTheFontAndOkGivesBackWhatThePersonSet) {
  // One object serves all cases, and each opening expects to find 宋体, 9 and italic in it again. A
  // dialog that wrote its changes into the object it was given would fail the case that follows.
  auto given = std::make_shared<struc_data_font>();
  given->facename = "宋体";
  given->height = 9;
  given->weight = 400;
  given->italic = true;
  struct Case {
    const char* face;
    const char* size;
    bool toggle_bold, toggle_italic, ok;
    // In the order of the values: face, size, a flag that stays false, italic, another false flag,
    // weight, and whether to apply. Bold shows in the weight: ticking the box turns 400 into 700
    // while the flag after the size stays false. Clicking italic, which was given as true, turns
    // it false.
    data_font_values answer;
  } cases[] = {
      // Untouched: the font as given, to be applied.
      {nullptr, nullptr, false, false, true, {"宋体", 9, false, true, false, 400, true}},
      {"黑体", "14", true, true, true, {"黑体", 14, false, false, false, 700, true}},
      {nullptr, "abc", false, false, true, {"宋体", 9, false, true, false, 400, true}},  // no number: size kept
      {"黑体", "14", true, false, false, {"宋体", 9, false, true, false, 400, false}},   // Cancel
  };
  for (const Case& c : cases) {
    const pb::Value answer = open<w_set_print_font>(
        "w_set_print_font",
        [&c](w_set_print_font& d) {
          // Checked before the person touches anything; weight 400 must show as an unticked bold
          // box.
          EXPECT_EQ(d.sle_face->text, "宋体");
          EXPECT_EQ(d.sle_size->text, "9");
          EXPECT_FALSE(d.cbx_bold->checked);
          EXPECT_TRUE(d.cbx_italic->checked);
          if (c.face) pb::person::type(*d.sle_face, c.face);
          if (c.size) pb::person::type(*d.sle_size, c.size);
          if (c.toggle_bold) pb::person::click(*d.cbx_bold);
          if (c.toggle_italic) pb::person::click(*d.cbx_italic);
          pb::person::click(c.ok ? *d.cb_ok : *d.cb_cancel);
        },
        pb::Value(given.get()));
    auto font = answer.to_object_as<struc_data_font>();
    // Stops the test here, as the next line reads through the reference. Cancel too must answer an
    // object, with the given font and the last value false.
    ASSERT_TRUE(font.valid());
    EXPECT_EQ(font->values(), c.answer) << (c.face ? c.face : "-") << " " << (c.size ? c.size : "-");
  }
}

}  // namespace
}  // namespace host
