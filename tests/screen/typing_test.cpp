// What a person types replaces what a field holds. A field the focus comes to as its dialog opens, by Tab
// or Shift+Tab, by a caption's letter or by a script shows its whole text selected, so that typing replaces
// it; a click places the caret where it clicks.
#include <QLineEdit>
#include <QTabBar>

#include "host/w_modelname.h"
#include "host/w_set_print_font.h"
#include "host/w_set_print_title.h"
#include "printsetup/tab_print.h"
#include "printsetup/w_printer.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;

// Typed as a person types it: Latin text key by key, Chinese through the input method.
void type_text(QWidget& top, const QString& text) {
  bool latin = true;
  for (QChar c : text) latin = latin && c.unicode() < 0x80;
  if (latin) type(top, text.toLatin1().constData());
  else type_chinese(top, text);
}

class TypingReplaces : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    database = std::make_unique<TemplateDatabase>();
  }
  std::unique_ptr<TemplateDatabase> database;
};

// How the focus comes to the field, in the dialog shown; nothing for the field the dialog opens with.
using Reach = std::function<void(pb::Window& dialog, QWidget& shown)>;

void tab(pb::Window&, QWidget& shown) { press(shown, Qt::Key_Tab); }
void back_tab(pb::Window&, QWidget& shown) {
  press(shown, Qt::Key_Tab);
  press(shown, Qt::Key_Backtab, Qt::ShiftModifier);
}
// The print-setup dialog's tab page `index`, chosen by a click on its tab, then Alt with `letter`.
Reach letter_on_page(int index, Qt::Key letter) {
  return [index, letter](pb::Window&, QWidget& shown) {
    auto* strip = shown.findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index - 1).center());
    press_alt(letter);
  };
}

TEST_F(TypingReplaces, AFieldTheKeyboardOrItsDialogBringsTheFocusToIsTypedOverAClickPlacesTheCaret) {
  auto font_dialog = [this](w_print_preview& w) { column_menu(w, "salary", QString("字体设置(&Z)")); };
  auto title_dialog = [this](w_print_preview& w) { column_menu(w, "salary", QString("标题设置(&T)")); };
  auto name_dialog = [this](w_print_preview& w) { click(*w.cb_savemodel); };
  auto setup_dialog = [this](w_print_preview& w) { click(*w.cb_option); };
  auto face = [](pb::Window& d) { return dynamic_cast<host::w_set_print_font&>(d).sle_face; };
  auto size = [](pb::Window& d) { return dynamic_cast<host::w_set_print_font&>(d).sle_size; };
  auto main_title = [](pb::Window& d) { return dynamic_cast<host::w_set_print_title&>(d).sle_main; };
  auto subtitle = [](pb::Window& d) { return dynamic_cast<host::w_set_print_title&>(d).sle_sub; };
  auto name = [](pb::Window& d) { return dynamic_cast<host::w_modelname&>(d).sle_name; };
  auto setup_with_range = [this](w_print_preview& w) {
    w.dw_print->modify("datawindow.print.page.range='2-3'");
    click(*w.cb_option);
  };
  auto setup = [](pb::Window& d) -> printsetup::tab_print& { return *dynamic_cast<printsetup::w_printer&>(d).tab_print; };
  auto range = [setup](pb::Window& d) { return setup(d).tabpage_printer->sle_range; };
  auto file = [setup](pb::Window& d) { return setup(d).tabpage_other->sle_printtofile; };
  auto left = [setup](pb::Window& d) { return setup(d).tabpage_page->sle_left; };
  // The range's button clicked: its script puts the focus into the range.
  const Reach range_button = [this, setup](pb::Window& d, QWidget&) { click(*setup(d).tabpage_printer->rb_range); };
  // The print file's box ticked (its script puts the focus into the name), a name typed, the box unticked
  // and ticked again.
  const Reach file_box_again = [this, setup](pb::Window& d, QWidget& shown) {
    auto* strip = shown.findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    pb::CheckBox& box = *setup(d).tabpage_other->cbx_printtofile;
    click(box);
    type_text(shown, "a.prn");
    click(box);
    click(box);
  };
  // A click at the field's left or right end, inside its frame.
  auto click_at = [this](std::function<pb::SingleLineEdit*(pb::Window&)> field, bool at_left) -> Reach {
    return [this, field, at_left](pb::Window& d, QWidget&) {
      QWidget* edit = widget(*field(d));
      ASSERT_NE(edit, nullptr);
      QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(at_left ? 3 : edit->width() - 3, edit->height() / 2));
    };
  };
  // The template name is empty when its dialog opens: a name typed, then Tab round to it again.
  const Reach name_typed_then_tab_round = [](pb::Window&, QWidget& shown) {
    type_text(shown, "月报");
    for (int i = 0; i < 3; ++i) press(shown, Qt::Key_Tab);
  };

  enum class Then { Replaced, TypedBefore, TypedAfter, Unchanged };
  const struct Case {
    const char* what;
    const char* dialog;
    std::function<void(w_print_preview&)> open;
    std::function<pb::SingleLineEdit*(pb::Window&)> field;
    Reach reach;
    QString typed;
    Then then;
  } cases[] = {
      {"字体 as the font dialog opens", "w_set_print_font", font_dialog, face, nullptr, "黑体", Then::Replaced},
      {"字号 by Tab", "w_set_print_font", font_dialog, size, tab, "12", Then::Replaced},
      {"字体 by Shift+Tab", "w_set_print_font", font_dialog, face, back_tab, "宋体", Then::Replaced},
      {"字体 clicked at its left end", "w_set_print_font", font_dialog, face, click_at(face, true), "X", Then::TypedBefore},
      {"主标题 as the title dialog opens", "w_set_print_title", title_dialog, main_title, nullptr, "一月", Then::Replaced},
      {"副标题 by Tab", "w_set_print_title", title_dialog, subtitle, tab, "分店", Then::Replaced},
      {"副标题 clicked at its right end", "w_set_print_title", title_dialog, subtitle, click_at(subtitle, false), "A",
       Then::TypedAfter},
      {"模板名称 by Tab round the dialog", "w_modelname", name_dialog, name, name_typed_then_tab_round, "年报",
       Then::Replaced},
      {"页码范围 by its button's script", "w_printer", setup_with_range, range, range_button, "1-4", Then::Replaced},
      {"打印到文件 by its box's script", "w_printer", setup_dialog, file, file_box_again, "b.prn", Then::Replaced},
      // A margin takes no typing (its spin bar steps it), but shows itself reached all the same.
      {"左 by its caption's letter", "w_printer", setup_dialog, left, letter_on_page(2, Qt::Key_L), "2.5",
       Then::Unchanged},
  };

  host_opens_preview(60, [&](w_print_preview& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      work_dialog<pb::Window>(c.dialog, [&] { c.open(w); }, [&](pb::Window& d, QWidget& shown) {
        if (c.reach) c.reach(d, shown);
        pb::SingleLineEdit* field = c.field(d);
        auto* edit = widget<QLineEdit>(*field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(d.focused(), field);
        ASSERT_TRUE(edit->hasFocus());
        const QString before = edit->text();
        ASSERT_FALSE(before.isEmpty());
        if (c.then == Then::Replaced || c.then == Then::Unchanged) EXPECT_EQ(edit->selectedText(), before);
        else EXPECT_FALSE(edit->hasSelectedText());

        type_text(shown, c.typed);
        const QString expected = c.then == Then::Replaced      ? c.typed
                                 : c.then == Then::TypedBefore ? c.typed + before
                                 : c.then == Then::TypedAfter  ? before + c.typed
                                                               : before;
        EXPECT_EQ(edit->text(), expected);
        EXPECT_EQ(QString::fromStdString(field->text), expected);
        press(shown, Qt::Key_Escape);
      });
    }
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
