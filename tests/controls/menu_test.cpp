/*
 * Tests the right-click menu of the print preview window, and then the key, scroll and
 * double-click events of its two report areas. Each test works on an open window: it queues a
 * person's answer on `ui` before the step that opens a dialog, pops up the menu, chooses an entry,
 * and reads the outcome back as text with describe. Two areas matter throughout: dw_print is the
 * report the entries change, while dw_temp is the print page, whose child "rpt" takes those
 * changes over later. The FontRoom tests check that a row's height and the page count follow the
 * chosen font, partly in child processes.
 */
#include "controls_support.h"
#include "runtime/dw/line_height.h"
#include "tests/platform/child_process.h"
#include "tests/print/qt_environments.h"

namespace printer::testing {
namespace {

using Set = m_print_popmenu::m_printset_item;

class Menu : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(20);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference `w`
    // without checking it again.
    ASSERT_TRUE(w.valid());
  }
  // The enabled state of the nine entries of the menu popped up by a right click on `object`.
  std::vector<bool> entries_enabled(const std::string& object) {
    std::vector<bool> out;
    // The flags are copied out while the menu is up, because it is freed once the click has been
    // dealt with. If the callback never ran, the result would be empty and match neither list of
    // nine.
    right_click(*w, object, [&](m_print_popmenu&, pb::MenuItem& set) {
      for (pb::MenuItem* e : set.item) out.push_back(e->enabled);
    });
    return out;
  }
  pb::Ref<w_print_preview> w;
};

// The parentheses matter: they make nine copies of true, where braces would be read as a list of
// the elements themselves.
const std::vector<bool> kAllOn(9, true);
// In menu order: the three alignment entries, a separator, font, colour and the second separator
// are off; data export and title stay on.
const std::vector<bool> kColumnEntriesOff = {false, false, false, false, false, false, false, true, true};

TEST_F(Menu, RightClickOnAColumnPopsUpTheNineEntriesForThatColumn) {
  // The menu has to pop up where the pointer is, so the position is set before the click and
  // compared with the recorded popup at the end.
  ui->set_pointer_position(640, 480);
  right_click(*w, "salary", [&](m_print_popmenu& menu, pb::MenuItem& set) {
    EXPECT_EQ(menu.text, "m_print_popmenu");
    ASSERT_EQ(menu.item.size(), 1u);
    EXPECT_EQ(menu.item[0], &set);
    EXPECT_EQ(set.text, "打印设置");
    EXPECT_EQ(set.microhelp, "打印设置");
    EXPECT_EQ(set.parentwindow(), w.get());
    EXPECT_TRUE(menu.idw_print.same(w->dw_print));
    EXPECT_EQ(menu.is_columnname, "salary");
    struct Entry {
      const char* name;
      const char* text;
      const char* microhelp;
    } entries[] = {{"m_left", "左对齐(&L)", "左对齐"},       {"m_center", "居中(&C)", "居中"},
                   {"m_right", "右对齐(&R)", "右对齐"},      {"m_0", "-", ""},
                   {"m_font_set", "字体设置(&Z)", "字体设置"}, {"m_color", "颜色设置(&C)", "颜色设置"},
                   {"m_1", "-", ""},                          {"m_dataexport", "数据导出(&S)...", "数据导出"},
                   {"m_title", "标题设置(&T)", "标题设置"}};
    // A failed ASSERT returns from this lambda only, which is enough to keep the loop from
    // indexing past a shorter menu; the popup checks below still run.
    ASSERT_EQ(set.item.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(set.item[i]->classname(), entries[i].name);
      EXPECT_EQ(set.item[i]->text, entries[i].text);
      EXPECT_EQ(set.item[i]->microhelp, entries[i].microhelp);
      EXPECT_TRUE(set.item[i]->enabled);
      EXPECT_TRUE(set.item[i]->visible);
      EXPECT_TRUE(set.item[i]->item.empty());
    }
    // The separators do nothing when chosen.
    EXPECT_FALSE(set.item[3]->choose());
  });
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].menu, "m_print_popmenu");
  EXPECT_EQ(ui->popups[0].item, "m_printset");
  EXPECT_EQ(ui->popups[0].x, 640);
  EXPECT_EQ(ui->popups[0].y, 480);
}

TEST_F(Menu, RightClickOffAColumnSwitchesTheColumnEntriesOff) {
  for (const char* object : {"emp_name_t", "p_photo", "note_t", ""}) EXPECT_EQ(entries_enabled(object), kColumnEntriesOff) << object;
  // Each right click has a menu of its own.
  EXPECT_EQ(entries_enabled("emp_name"), kAllOn);
  EXPECT_EQ(entries_enabled("pay"), kAllOn);

  // Being of type column is not enough: this object must get the same entries as one that is no
  // column. It is not part of the report, so the click is sent with the object itself rather than
  // through the helper that takes a name.
  pb::DwObject nameless("", "column", "detail");
  std::vector<bool> enabled;
  ui->on_popup([&](pb::Menu&, pb::MenuItem& set) {
    for (pb::MenuItem* e : set.item) enabled.push_back(e->enabled);
    // A disabled entry refuses to be chosen, so the flag is more than a matter of looks.
    EXPECT_FALSE(set.item[0]->choose());
  });
  pb::dw::person::right_click(*w->dw_print, nameless);
  EXPECT_EQ(enabled, kColumnEntriesOff);
}

TEST_F(Menu, DisabledPreviewBoxOffersNoMenu) {
  auto fixed = open_on(5, "d_report_staff");
  ASSERT_FALSE(fixed->cbx_preview->enabled);
  // The tick is set on the control directly, so the menu has to stay away because the box is
  // disabled, even though it is ticked.
  fixed->cbx_preview->checked = true;
  EXPECT_TRUE(pb::dw::person::right_click(*fixed->dw_print, "emp_name"));
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(Menu, AlignmentEntriesAlignTheReportsColumn) {
  // Left comes last so that its "0" is a change from the "1" that right has just set; tried first,
  // it could pass on a column that was already left-aligned.
  pb::MenuItem* Set::*entries[] = {&Set::m_center, &Set::m_right, &Set::m_left};
  const char* alignments[] = {"2", "1", "0"};
  pb::Ref<pb::DataWindowChild> rpt;
  w->dw_temp->getchild("rpt", rpt);
  // The print page's own alignment is noted first, since the menu must change the report alone and
  // leave the child report as it was through all three choices.
  const std::string print_page = rpt->describe("emp_name.alignment");
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(choose(*w, "emp_name", entries[i]));
    EXPECT_EQ(w->dw_print->describe("emp_name.alignment"), alignments[i]);
    EXPECT_EQ(w->dw_print->describe("dept.alignment"), "0");
    EXPECT_EQ(rpt->describe("emp_name.alignment"), print_page);
  }
}

TEST_F(Menu, ColumnEntriesActOnAColumnOfAnyBand) {
  // Guards the premise: if "total" were moved into the detail band, the rest would pass without
  // testing another band.
  ASSERT_EQ(w->dw_print->describe("total.band"), "summary");
  EXPECT_EQ(entries_enabled("total"), kAllOn);
  right_click(*w, "total", [](m_print_popmenu& menu, pb::MenuItem&) { EXPECT_EQ(menu.is_columnname, "total"); });
  ASSERT_TRUE(choose(*w, "total", &Set::m_right));
  EXPECT_EQ(w->dw_print->describe("total.alignment"), "1");
  // The report's last object is left alone.
  EXPECT_EQ(w->dw_print->describe("pay.alignment"), "0");
}

TEST_F(Menu, MenuIsFreedOnceItsChoiceHasRun) {
  // A Ref does not keep its object alive. Both are pointed at the menu's objects inside the
  // callback and are expected to turn invalid when the menu is destroyed.
  pb::Ref<pb::MenuItem> menu;
  pb::Ref<pb::MenuItem> entry;
  bool alive_in_choice = false;
  right_click(*w, "dept", [&](m_print_popmenu& m, pb::MenuItem&) {
    menu = pb::Ref<pb::MenuItem>(&m);
    entry = pb::Ref<pb::MenuItem>(m.m_printset->m_center);
    // This handler runs as part of the click and notes whether the menu still exists then. Freeing
    // the menu any earlier would pull it away under the running script.
    m.m_printset->m_center->on_event("clicked", [&] { alive_in_choice = menu.valid(); });
    m.m_printset->m_center->choose();
  });
  EXPECT_TRUE(alive_in_choice);
  EXPECT_FALSE(menu.valid());
  EXPECT_FALSE(entry.valid());
  EXPECT_EQ(w->dw_print->describe("dept.alignment"), "2");
}

TEST_F(Menu, EntriesWithoutAReportOrColumnChangeNothing) {
  const std::string before = w->dw_print->describe("emp_name.alignment");
  {
    m_print_popmenu menu;
    menu.parentwindow_ = w.get();
    // The second argument is a null column name, which leaves is_columnname without a value. The
    // menu is built by hand to reach that state, and choosing an entry must then neither raise an
    // error nor touch the report.
    menu.call_function("mf_setdw", {pb::Value(w->dw_print), pb::Value()});
    EXPECT_FALSE(menu.is_columnname.has_value());
    pb::app().step([&] { menu.m_printset->m_left->choose(); });
    EXPECT_TRUE(pb::app().errors().empty());
  }
  {
    m_print_popmenu menu;
    // Here mf_setdw was not called, so the entry has no report to work on. The error raised inside
    // the step lands in the application's list instead of ending the test.
    pb::app().step([&] { menu.m_printset->m_right->choose(); });
    EXPECT_EQ(pb::app().errors().size(), 1u);  // no report: the click ends
  }
  EXPECT_EQ(w->dw_print->describe("emp_name.alignment"), before);
  // The error list belongs to the application, not to this test, so the expected entry is taken
  // out again.
  pb::app().clear_errors();
}

// ---- Font and colour

// The font dialog's person: changes the font and presses OK.
std::function<void(pb::Window&)> font_person(std::function<void(host::data_font_values&)> edit) {
  // `edit` is captured by value because the dialog opens after this function has returned. A null
  // `edit` means pressing OK with nothing changed, and the cast to a reference throws if some
  // other window was opened.
  return [edit](pb::Window& dialog) {
    auto& d = dynamic_cast<host::w_set_print_font&>(dialog);
    if (edit) edit(d.font());
    d.apply();
  };
}

// The order is face, height, italic, underline, strikethrough, weight; expected lists must follow
// it.
std::vector<std::string> font_of(pb::DataWindowBase& dw, const std::string& column) {
  std::vector<std::string> out;
  for (const char* p : {".font.face", ".font.height", ".font.italic", ".font.underline", ".font.strikethrough",
                        ".font.weight"})
    out.push_back(dw.describe(column + p));
  return out;
}

TEST_F(Menu, FontDialogShowsTheColumnsFontAndItsChoiceIsWrittenBack) {
  ui->on_modal("w_set_print_font", font_person([](host::data_font_values& f) {
                 f.facename = "黑体";
                 f.height = 12;
                 f.italic = true;
                 f.underline = true;
                 f.weight = 700;
               }));
  ASSERT_TRUE(choose(*w, "emp_name", &Set::m_font_set));
  ASSERT_EQ(host::w_set_print_font::openings().size(), 1u);
  // The opening is recorded with the values the dialog was given, before the person's edits: the
  // height is a plain 9.
  EXPECT_EQ(host::w_set_print_font::openings()[0],
            (host::data_font_values{"宋体", 9, false, false, false, 400, false}));
  // The 12 entered comes back as "-12", with the minus sign the column's height carries, and
  // strikethrough stays "0" because the person did not touch it.
  EXPECT_EQ(font_of(*w->dw_print, "emp_name"), (std::vector<std::string>{"黑体", "-12", "1", "1", "0", "700"}));
  // The print page takes it over when it is next brought in step.
  pb::Ref<pb::DataWindowChild> rpt;
  w->dw_temp->getchild("rpt", rpt);
  EXPECT_EQ(rpt->describe("emp_name.font.face"), "宋体");
}

TEST_F(Menu, FontHeightGoesBackWithItsSignAndAllItsDigits) {
  // The dialog is given the height without its sign, and the sign is put back on OK: "-120" is
  // shown as 120 and written as "-120", while "100" stays positive. The three-digit values would
  // expose a height cut to two digits.
  for (const char* height : {"-9", "12", "-10", "-120", "100"}) {
    w->dw_print->modify(std::string("dept.font.height=") + pb::quote(height) + " dept.font.italic=1");
    ui->on_modal("w_set_print_font", font_person(nullptr));
    choose(*w, "dept", &Set::m_font_set);
    EXPECT_EQ(w->dw_print->describe("dept.font.height"), height);
    EXPECT_EQ(host::w_set_print_font::openings().back().height, std::abs(std::stoi(height)));
    EXPECT_TRUE(host::w_set_print_font::openings().back().italic);
    EXPECT_EQ(w->dw_print->describe("dept.font.italic"), "1");
  }
}

TEST_F(Menu, FontLeftAloneWhenTheDialogIsCancelledOrClosed) {
  const auto before = font_of(*w->dw_print, "emp_name");
  // The first person edits the height before cancelling, so a write-back would show. The null one
  // does nothing with the dialog, which then has to end like a closed one.
  std::function<void(pb::Window&)> people[] = {
      [](pb::Window& d) {
        dynamic_cast<host::w_set_print_font&>(d).font().height = 30;
        dynamic_cast<host::w_set_print_font&>(d).cancel();
      },
      [](pb::Window& d) { pb::person::close_box(d); },
      nullptr,
  };
  for (auto& person : people) {
    ui->on_modal("w_set_print_font", person);
    choose(*w, "emp_name", &Set::m_font_set);
    EXPECT_EQ(font_of(*w->dw_print, "emp_name"), before);
  }
  EXPECT_EQ(host::w_set_print_font::openings().size(), 3u);
}

TEST_F(Menu, FontFaceIsTakenAsTextWhateverItHolds) {
  // The quote in this face would end the string early if it were pasted into a modify expression
  // as it is, and the rest would set the face of emp_id to x. Both columns are checked for that
  // reason.
  const std::string face = "宋体' emp_id.font.face='x";
  ui->on_modal("w_set_print_font", font_person([&](host::data_font_values& f) { f.facename = face; }));
  choose(*w, "emp_name", &Set::m_font_set);
  EXPECT_EQ(w->dw_print->describe("emp_name.font.face"), face);
  EXPECT_EQ(w->dw_print->describe("emp_id.font.face"), "宋体");
}

// A font taller than its column's box: the box and its band grow to hold a line of it, so its digits keep
// their lower part, and the pages are counted again; a smaller font gives the room back.
class FontRoom : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(90);
    ASSERT_TRUE(w.valid());
  }
  long units(const std::string& property) const { return pb::to_long_value(w->dw_print->describe(property)); }
  pb::Ref<w_print_preview> w;
};

TEST_F(FontRoom, AFontTallerThanItsBoxGrowsTheRowAndASmallerOneGivesTheRoomBack) {
  // The salary box is 72 units high (18 pixels) in a detail band of 80; the staff report's 90 rows take 2
  // pages.
  const long box = units("salary.height"), band = units("datawindow.detail.height");
  // The arithmetic below rests on these figures: 72 units at 4 a pixel are 18 pixels, and the band
  // is 8 units taller than the box.
  ASSERT_EQ(box, 72);
  ASSERT_EQ(band, 80);
  const long pages = w->dw_print->page_count();
  ASSERT_EQ(pages, 2);
  struct Case {
    const char* face;
    int points;
    bool grows;
  } cases[] = {
      {"宋体", 9, false},  {"Arial", 12, false},  // a line of 17.9 pixels fits the 18
      {"Arial", 14, true}, {"宋体", 20, true}, {"宋体", 15, true}, {"宋体", 10, false},
      {"黑体", 20, true},  {"Arial", 8, false},
  };
  // The cases share one window, so each starts from the font the previous one left, and their
  // order matters: 宋体 10 has to shrink a box grown for 15 points, and Arial 8 one grown for 20.
  // `grows` is always meant against the original box.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
    ui->on_modal("w_set_print_font", font_person([&](host::data_font_values& f) {
                   f.facename = c.face;
                   f.height = static_cast<std::int16_t>(c.points);
                 }));
    ASSERT_TRUE(choose(*w, "salary", &Set::m_font_set));
    pb::dw::FontLayout font;
    font.face = c.face;
    font.height = -c.points;
    const std::optional<double> line = pb::dw::line_height(font);
    ASSERT_TRUE(line);
    const long grown = units("salary.height");
    if (c.grows) {
      // Just tall enough for a line (4 units a pixel down), and the band by as much.
      EXPECT_GE(grown / 4.0, *line);
      // One unit less would be too small, so the height is the line rounded up to a whole unit. A
      // line of 20.1 pixels would need 81 units: 81 / 4 is 20.25, but 80 / 4 is only 20.
      EXPECT_LT((grown - 1) / 4.0, *line);
    } else {
      EXPECT_EQ(grown, box);
      EXPECT_LE(*line, box / 4.0);
    }
    // The band keeps its 8 spare units: a box of 81 gives 80 + 81 - 72 = 89. For a box back at 72
    // this is the original 80.
    EXPECT_EQ(units("datawindow.detail.height"), band + grown - box);
    // The pages are counted again, as for the report with that band, and the page indicator says so.
    pb::DataStore same;
    // A second report with the same rows gets its band height set directly, so its page count is a
    // yardstick that does not depend on the font change.
    ASSERT_EQ(same.set_dataobject("d_staff"), 1);
    same.importstring(staff(90));
    ASSERT_EQ(same.modify("datawindow.detail.height=" + std::to_string(band + grown - box)), "");
    const long now = w->dw_print->page_count();
    EXPECT_EQ(now, same.page_count());
    // Only the 20-point cases must need more pages; a slightly taller row may still leave the
    // number of pages as it was.
    if (c.points == 20) {
      EXPECT_GT(now, pages);
    }
    if (!c.grows) {
      EXPECT_EQ(now, pages);
    }
    EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(now) + "页）");
  }
  // The other columns of the row keep their boxes.
  EXPECT_EQ(units("emp_name.height"), 72);
}

TEST_F(FontRoom, ThePrintPageGivesAGrownRowItsRoomToo) {
  ui->on_modal("w_set_print_font", font_person([](host::data_font_values& f) { f.height = 20; }));
  ASSERT_TRUE(choose(*w, "salary", &Set::m_font_set));
  const long box = units("salary.height"), band = units("datawindow.detail.height");
  // Without real growth, the comparisons with the print page below could pass on untouched
  // heights.
  ASSERT_GT(box, 72);
  pb::Ref<pb::DataWindowChild> rpt;
  ASSERT_EQ(w->dw_temp->getchild("rpt", rpt), 1);
  const long before = w->dw_temp->page_count();
  // Ticking the preview box brings the print page in step: the grown box and its band.
  w->cbx_preview->checked = true;
  // Triggering the event runs the box's script without a person's click, so the tick has to be set
  // beforehand for the script to see it.
  pb::app().step([&] { w->cbx_preview->trigger_event("clicked"); });
  EXPECT_EQ(pb::to_long_value(rpt->describe("salary.height")), box);
  EXPECT_EQ(pb::to_long_value(rpt->describe("datawindow.detail.height")), band);
  EXPECT_GT(w->dw_temp->page_count(), before);
  EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(w->dw_temp->page_count()) + "页）");
}

// The font change measures a line of the new font with the page painter's faces, in Qt's application: where
// the environment names a display Qt cannot reach the line is measured offscreen and the box grows; with a
// descriptor or two free nothing is measured and the box is kept, until descriptors are free again. The
// host goes on in every case. Each in a fresh process, where the font change makes the Qt application.
class FontRoomIn : public FontRoom {
 protected:
  // Returns whether the entry could be chosen, not whether the box grew; callers read the height
  // themselves.
  bool change(int points) {
    ui->on_modal("w_set_print_font", font_person([points](host::data_font_values& f) {
                   f.facename = "宋体";
                   f.height = static_cast<std::int16_t>(points);
                 }));
    return choose(*w, "salary", &Set::m_font_set);
  }
  // In the child: the box grows for 20 points and gives the room back for 9.
  void expect_measured(child_process::Checks& check) {
    // Results go through `check` because this runs in the child, where an ordinary EXPECT would
    // not reach the parent's test. Growing first gives the change to 9 points something to undo.
    check.expect(change(20), "the font is chosen");
    check.expect(units("salary.height") > kBox, "the box grown for 20 points");
    check.expect(change(9), "the font is chosen again");
    check.expect_eq(units("salary.height"), kBox, "the box given back for 9 points");
    check.expect(pb::app().errors().empty(), "no run-time error");
  }
  static constexpr long kBox = 72;
};

TEST_F(FontRoomIn, EachDisplayThatCannotBeReachedMeasuresOffscreen) {
  ASSERT_EQ(units("salary.height"), kBox);
  for (const qt_environments::Environment& e : qt_environments::unreachable_displays()) {
    SCOPED_TRACE(e.what);
    // The variables have to be set before the first font change, since that is when the Qt
    // application is made and picks its display. A process of its own also keeps one environment
    // from leaking into the next.
    child_process::run_fresh([&](child_process::Checks& check) {
      qt_environments::set_variables(e);
      expect_measured(check);
    });
  }
}

TEST_F(FontRoomIn, ADescriptorOrTwoFreeKeepsTheBoxUntilMoreAreFree) {
  SKIP_FEW_DESCRIPTORS_UNDER_SANITIZERS();
  ASSERT_EQ(units("salary.height"), kBox);
  for (const int free : qt_environments::kFewDescriptors) {
    SCOPED_TRACE(std::to_string(free) + " free");
    child_process::run_fresh([&](child_process::Checks& check) {
      qt_environments::set_variables({"no display", {}});
      {
        // The shortage lasts for this block only; the descriptors are free again when `few` goes
        // out of scope, before the checks that follow.
        child_process::FreeDescriptors few(free);
        check.expect(change(20), "the font is chosen with few descriptors free");
      }
      // The font is written even though its line could not be measured; only the growth of the box
      // is left out.
      check.expect_eq(w->dw_print->describe("salary.font.height"), std::string("-20"), "the font");
      check.expect_eq(units("salary.height"), kBox, "the box kept");
      // Runs in the same process on purpose: the earlier failure must not be remembered, and
      // choosing 20 points again has to grow the box although the column already has that size.
      expect_measured(check);
    });
  }
}

TEST_F(Menu, ColourDialogOpensOnRedEveryTimeAndColoursTheColumn) {
  ui->answer_color(1, pb::rgb(0, 128, 0));
  ASSERT_TRUE(choose(*w, "salary", &Set::m_color));
  EXPECT_EQ(w->dw_print->describe("salary.color"), std::to_string(pb::rgb(0, 128, 0)));
  // The 0 stands for a cancelled dialog. A colour is supplied all the same, to show that it is
  // ignored and the green stays.
  ui->answer_color(0, pb::rgb(0, 0, 255));
  choose(*w, "salary", &Set::m_color);
  EXPECT_EQ(w->dw_print->describe("salary.color"), std::to_string(pb::rgb(0, 128, 0)));
  ASSERT_EQ(ui->color_dialogs.size(), 2u);
  for (const pb::ColorRequest& r : ui->color_dialogs) {
    // Red is the lowest byte, so 255 is pure red. The second dialog opens on it too, although the
    // column is green by then.
    EXPECT_EQ(r.color, 255);
    EXPECT_TRUE(r.custom.empty());
  }
}

TEST_F(Menu, TitleEntryOpensTheTitleDialogOnTheReportAndShowsTheReportAfter) {
  ui->on_modal("w_set_print_title", [](pb::Window& d) {
    dynamic_cast<host::w_set_print_title&>(d).set_titles("一月工资", "财务部");
    pb::close(d);
  });
  // The click is on a heading, not a column, because the title entry works there as well.
  ASSERT_TRUE(choose(*w, "emp_name_t", &Set::m_title));
  ASSERT_EQ(host::w_set_print_title::openings().size(), 1u);
  const auto& o = host::w_set_print_title::openings()[0];
  EXPECT_TRUE(o.ldw_print.same(w->dw_print));
  EXPECT_TRUE(o.ldw_temp.same(w->dw_temp));
  EXPECT_EQ(o.ls_title, "员工工资表");
  // Recorded as the dialog opens: the print page is on show during the dialog, and the report
  // comes back once it has closed.
  EXPECT_TRUE(o.print_page_visible);
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "一月工资");
}

// ---- The report areas' other events

TEST_F(Menu, KeyReleaseClearsTheReportsSelection) {
  w->dw_print->modify("datawindow.selected='1/3'");
  ASSERT_TRUE(pb::dw::person::key_up(*w->dw_print));
  EXPECT_EQ(w->dw_print->describe("datawindow.selected"), "");
}

TEST_F(Menu, ScrollingTheReportOrThePrintPageRefreshesTheIndicatorAfterTheScroll) {
  auto big = open_on(150);
  std::string during;
  // The handler reads the indicator during the scroll event, when it must still show the old page;
  // the new text appears only after the scroll.
  big->dw_print->on_event("scrollvertical", [&] { during = big->st_page->text; });
  ASSERT_TRUE(pb::dw::person::scroll_pages(*big->dw_print, 2));
  EXPECT_EQ(during, "第1页（共3页）");
  EXPECT_EQ(big->st_page->text, "第3页（共3页）");

  // The print page shown: its own scroll moves the indicator with its footer.
  pb::person::click(*big->cbx_preview);
  const long pages = big->dw_temp->page_count();
  // The count is read from the print page rather than fixed, but scrolling two pages on from page
  // 1 needs at least three.
  ASSERT_GE(pages, 3);
  ASSERT_EQ(big->st_page->text, "第1页（共" + std::to_string(pages) + "页）");
  ASSERT_TRUE(pb::dw::person::scroll_pages(*big->dw_temp, 2));
  EXPECT_EQ(big->st_page->text, "第3页（共" + std::to_string(pages) + "页）");
  // The footer drawn on the page and the indicator must name the same page and total.
  EXPECT_NE(big->dw_temp->render_page(3).find("第3页 - 共" + std::to_string(pages) + "页"), std::string::npos);
  ASSERT_TRUE(pb::dw::person::scroll_pages(*big->dw_temp, -1));
  EXPECT_EQ(big->st_page->text, "第2页（共" + std::to_string(pages) + "页）");
}

TEST_F(Menu, DoubleClickOnThePrintPageDoesNothing) {
  // Ticking the box brings up the print page; the double click must then leave the indicator, the
  // view, the messages and the popups alone.
  pb::person::click(*w->cbx_preview);
  const std::string indicator = w->st_page->text;
  ASSERT_TRUE(pb::dw::person::double_click(*w->dw_temp, "title_main"));
  EXPECT_EQ(w->st_page->text, indicator);
  EXPECT_TRUE(w->dw_temp->visible);
  EXPECT_TRUE(ui->messages.empty());
  EXPECT_TRUE(ui->popups.empty());
}

}  // namespace
}  // namespace printer::testing
