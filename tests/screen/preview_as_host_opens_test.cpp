// The preview window opened as the host opens it: a response window whose opener waits, on the real Qt
// event loop. A person pages it both ways, scrolls the report, confirms and cancels the print setup, uses
// the column menu and saves and applies a template; after each the page indicator names the page shown,
// and on the print page its footer agrees.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "host/w_set_print_title.h"
#include "printsetup/tab_print.h"
#include "printsetup/w_printer.h"
#include "runtime/builtins.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;

class PreviewAsHostOpens : public ScreenTest {
 protected:
  // The report area the person sees: the print page while it shows, else the report.
  static pb::DataWindow& shown(w_print_preview& w) { return w.dw_temp->visible ? *w.dw_temp : *w.dw_print; }

  // The page the screen shows of the report area in sight.
  long page_on_screen(w_print_preview& w) const {
    auto* v = widget<DataWindowView>(shown(w));
    return v && v->isVisible() ? v->page() : -1;
  }

  // The indicator as the person reads it on the screen.
  QString indicator(w_print_preview& w) const {
    auto* label = widget<QLabel>(*w.st_page);
    return label ? label->text() : QString();
  }

  static QString indicator_for(long page, long count) {
    return QString("第%1页（共%2页）").arg(page).arg(count);
  }

  // What the print page's footer says on a page.
  static std::string footer(const pb::DataWindow& print_page, long page) {
    for (const auto& block : print_page.page_content(page).blocks)
      for (const auto& item : block.items)
        if (pb::dw::same_name(item.object->name, "pagefooter")) return item.text;
    return {};
  }

  // The indicator names the page on the screen of the area in sight, with that area's page count; on the
  // print page the footer of that page says the same.
  void expect_indicator_agrees(w_print_preview& w, long page, const char* after) const {
    pb::DataWindow& area = shown(w);
    EXPECT_EQ(page_on_screen(w), page) << after;
    EXPECT_EQ(area.current_page(), page) << after;
    EXPECT_EQ(indicator(w), indicator_for(page, area.page_count())) << after;
    EXPECT_EQ(QString::fromStdString(w.st_page->text), indicator(w)) << after;
    if (&area == w.dw_temp) {
      EXPECT_EQ(footer(area, page), "第" + std::to_string(page) + "页 - 共" + std::to_string(area.page_count()) + "页")
          << after;
    }
  }

  // Opens the print-setup dialog from the preview; `person` works it while the preview's script waits.
  void print_setup(w_print_preview& w, const std::function<void(printsetup::w_printer&)>& person) {
    work_dialog<printsetup::w_printer>(
        "w_printer", [&] { click(*w.cb_option); }, [&](printsetup::w_printer& d, QWidget&) { person(d); });
  }

};

TEST_F(PreviewAsHostOpens, PagingBothWaysTheIndicatorNamesThePageShownOnTheReportAndThePrintPage) {
  host_opens_preview(150, [&](w_print_preview& w) {
    ASSERT_GE(w.dw_print->page_count(), 3);
    expect_indicator_agrees(w, 1, "open");
    // Each row: the buttons pressed, then the page shown.
    struct Step {
      std::vector<pb::WindowObject*> presses;
      long page;
      const char* name;
    };
    const long last = w.dw_print->page_count();
    const Step steps[] = {
        {{w.pb_next, w.pb_next, w.pb_prior}, 2, "下一页 twice, 上一页 once"},
        {{w.pb_prior}, 1, "上一页 to the first page"},
        {{w.pb_prior}, 1, "上一页 on the first page"},
        {{w.pb_last}, last, "最后一页"},
        {{w.pb_prior, w.pb_prior}, last - 2, "上一页 twice from the last"},
        {{w.pb_first, w.pb_next}, 2, "第一页, then 下一页"},
    };
    for (const Step& s : steps) {
      for (pb::WindowObject* b : s.presses) click(*b);
      expect_indicator_agrees(w, s.page, s.name);
    }

    // The print page: the same, with its footer agreeing.
    click(*w.cbx_preview);
    ASSERT_TRUE(w.dw_temp->visible);
    ASSERT_GE(w.dw_temp->page_count(), 3);
    expect_indicator_agrees(w, 1, "preview box ticked");
    for (pb::WindowObject* b : {w.pb_next, w.pb_next, w.pb_prior}) click(*b);
    expect_indicator_agrees(w, 2, "print page: 下一页 twice, 上一页 once");
    click(*w.pb_last);
    click(*w.pb_prior);
    expect_indicator_agrees(w, w.dw_temp->page_count() - 1, "print page: 最后一页, 上一页");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PreviewAsHostOpens, TheReportsVerticalScrollByThePageKeysMovesTheIndicatorWithIt) {
  host_opens_preview(150, [&](w_print_preview& w) {
    auto* v = widget<DataWindowView>(*w.dw_print);
    ASSERT_NE(v, nullptr);
    QTest::keyClick(v, Qt::Key_PageDown);
    QTest::keyClick(v, Qt::Key_PageDown);
    expect_indicator_agrees(w, 3, "two pages down");
    QTest::keyClick(v, Qt::Key_PageUp);
    expect_indicator_agrees(w, 2, "two pages down, one up");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PreviewAsHostOpens, EveryWayOfTurningAPageOnTheReportAndOnThePrintPageLeavesTheIndicatorAgreeingWithIt) {
  // A notch of the wheel over the report area, down (positive) or up.
  auto wheel = [](DataWindowView& v, int notches) {
    const QPointF at = v.viewport()->rect().center();
    QWheelEvent turn(at, v.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep * notches),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &turn);
  };
  // A click on the scroll bar's arrow at its bottom (down) or top.
  auto arrow = [](QScrollBar& bar, bool down) {
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, down ? bar.height() - 3 : 3));
  };
  // The person drags the scroll bar to the page's bottom or top first.
  auto drag = [](QScrollBar& bar, bool bottom) { bar.setValue(bottom ? bar.maximum() : bar.minimum()); };
  // Or has read down to the middle of the page: a page turned to shows from its top all the same.
  auto midway = [](DataWindowView& v) {
    QScrollBar& bar = *v.verticalScrollBar();
    bar.setValue((bar.minimum() + bar.maximum()) / 2);
    EXPECT_GT(bar.value(), bar.minimum());
  };

  enum class Shows { Scrolled, Top, Bottom };  // where the page turned to shows from
  struct Way {
    const char* name;
    std::function<void(w_print_preview&, DataWindowView&)> turn;
    std::function<long(long page, long last)> page;
    Shows shows;
  };
  auto on = [](long page, long last) { return std::min(page + 1, last); };
  auto back = [](long page, long) { return std::max(page - 1, 1L); };
  const Way ways[] = {
      {"下一页", [&](w_print_preview& w, DataWindowView& v) {
         midway(v);
         click(*w.pb_next);
       }, on, Shows::Top},
      {"上一页", [&](w_print_preview& w, DataWindowView& v) {
         midway(v);
         click(*w.pb_prior);
       }, back, Shows::Top},
      {"PageDown", [&](w_print_preview&, DataWindowView& v) {
         midway(v);
         QTest::keyClick(&v, Qt::Key_PageDown);
       }, on, Shows::Top},
      {"PageUp", [&](w_print_preview&, DataWindowView& v) {
         midway(v);
         QTest::keyClick(&v, Qt::Key_PageUp);
       }, back, Shows::Top},
      {"the wheel within the page", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), false);
         wheel(v, 1);
         EXPECT_GT(v.verticalScrollBar()->value(), 0);
       }, [](long page, long) { return page; }, Shows::Scrolled},
      {"the wheel past the page's bottom", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), true);
         wheel(v, 1);
       }, on, Shows::Top},
      {"the wheel past the page's top", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), false);
         wheel(v, -1);
       }, back, Shows::Bottom},
      {"the scroll bar's arrow past the page's bottom", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), true);
         arrow(*v.verticalScrollBar(), true);
       }, on, Shows::Top},
      {"the scroll bar's arrow past the page's top", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), false);
         arrow(*v.verticalScrollBar(), false);
       }, back, Shows::Bottom},
      {"the down key past the page's bottom", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), true);
         QTest::keyClick(&v, Qt::Key_Down);
       }, on, Shows::Top},
      {"最后一页", [&](w_print_preview& w, DataWindowView& v) {
         midway(v);
         click(*w.pb_last);
       }, [](long, long last) { return last; }, Shows::Top},
      {"the wheel past the last page's bottom", [&](w_print_preview&, DataWindowView& v) {
         drag(*v.verticalScrollBar(), true);
         wheel(v, 1);
       }, on, Shows::Bottom},
      {"第一页", [&](w_print_preview& w, DataWindowView& v) {
         midway(v);
         click(*w.pb_first);
       }, [](long, long) { return 1L; }, Shows::Top},
  };

  host_opens_preview(250, [&](w_print_preview& w) {
    for (bool print_page : {false, true}) {
      SCOPED_TRACE(print_page ? "the print page" : "the report");
      if (print_page) click(*w.cbx_preview);
      pb::DataWindow& area = shown(w);
      ASSERT_EQ(&area == w.dw_temp, print_page);
      auto* v = widget<DataWindowView>(area);
      ASSERT_TRUE(v && v->isVisible());
      // The page is taller than the area at 100 %: its scroll bar shows.
      ASSERT_TRUE(v->verticalScrollBar()->isVisible());
      const long last = area.page_count();
      ASSERT_GE(last, 4);
      click(*w.pb_next);
      long page = 2;
      for (const Way& way : ways) {
        way.turn(w, *v);
        const long expected = way.page(page, last);
        expect_indicator_agrees(w, expected, way.name);
        QScrollBar& bar = *v->verticalScrollBar();
        if (way.shows == Shows::Top) {
          EXPECT_EQ(bar.value(), bar.minimum()) << way.name;
        } else if (way.shows == Shows::Bottom) {
          EXPECT_EQ(bar.value(), bar.maximum()) << way.name;
        }
        page = expected;
      }
    }
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PreviewAsHostOpens, PrintSetupOkRepagesTheShownPrintPageAndTheIndicatorAgreesWithItsFooter_CancelChangesNothing) {
  host_opens_preview(150, [&](w_print_preview& w) {
    click(*w.cbx_preview);
    click(*w.pb_next);
    click(*w.pb_next);
    expect_indicator_agrees(w, 3, "print page, page 3");
    const long upright_pages = w.dw_temp->page_count();
    const std::string orientation = w.dw_print->describe("datawindow.print.orientation");

    // Cancel: nothing changes, neither the report nor what the person sees.
    print_setup(w, [&](printsetup::w_printer& d) {
      click(*d.tab_print->tabpage_printer->rb_l);
      click(*d.cb_exit);
    });
    EXPECT_EQ(w.dw_print->describe("datawindow.print.orientation"), orientation);
    EXPECT_EQ(w.dw_temp->page_count(), upright_pages);
    expect_indicator_agrees(w, 3, "print setup cancelled");

    // 横向 and OK: the print page is rebuilt lying, with fewer rows a page and so more pages; the indicator
    // counts them as the footer does.
    print_setup(w, [&](printsetup::w_printer& d) {
      click(*d.tab_print->tabpage_printer->rb_l);
      EXPECT_TRUE(d.tab_print->tabpage_printer->rb_l->checked());
      click(*d.cb_ok);
    });
    EXPECT_EQ(w.dw_print->describe("datawindow.print.orientation"), "1");
    EXPECT_GT(w.dw_temp->page_count(), upright_pages);
    expect_indicator_agrees(w, w.dw_temp->current_page(), "横向 confirmed");
    click(*w.pb_next);
    click(*w.pb_prior);
    expect_indicator_agrees(w, w.dw_temp->current_page(), "横向, then 下一页 and 上一页");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PreviewAsHostOpens, TheColumnMenusEntriesLeaveTheIndicatorOnThePageShown) {
  std::vector<host::w_set_print_title::Opening>& titles = host::w_set_print_title::openings();
  titles.clear();
  host_opens_preview(150, [&](w_print_preview& w) {
    click(*w.pb_next);
    expect_indicator_agrees(w, 2, "report, page 2");
    const long first = w.dw_print->first_row_on_page();

    column_menu(w, "salary", QString("右对齐(&R)"), first);
    EXPECT_EQ(w.dw_print->describe("salary.alignment"), "1");
    expect_indicator_agrees(w, 2, "右对齐");

    // The title dialog: the person types a main title and presses OK; the report stays in sight.
    work_dialog<host::w_set_print_title>(
        "w_set_print_title", [&] { column_menu(w, "salary", QString("标题设置(&T)"), first); },
        [&](host::w_set_print_title& d, QWidget&) {
          auto* main_title = widget<QLineEdit>(*d.sle_main);
          ASSERT_NE(main_title, nullptr);
          QTest::mouseClick(main_title, Qt::LeftButton);
          main_title->selectAll();
          QTest::keyClicks(main_title, "Staff 2024");
          click(*d.cb_ok);
        });
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(w.dw_temp->describe("title_main.text"), "Staff 2024");
    EXPECT_TRUE(w.dw_print->visible);
    expect_indicator_agrees(w, 2, "title dialog");

    // Ticking the box shows the print page with that title, its first page counted by the indicator.
    click(*w.cbx_preview);
    expect_indicator_agrees(w, 1, "preview box ticked after the title dialog");
    click(*w.pb_next);
    expect_indicator_agrees(w, 2, "print page, 下一页");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PreviewAsHostOpens, ATemplateSavedUprightAndAppliedAfterALyingSetupRepagesThePrintPageAndTheIndicator) {
  TemplateDatabase database;
  host::w_print_model::openings().clear();
  std::vector<QString> messages;
  // The message box of a save: the person reads it and presses Enter.
  auto read_message = [&] {
    when_modal([&](QWidget& box) {
      auto* message = qobject_cast<QMessageBox*>(&box);
      messages.push_back(message ? message->text() : QString());
      QTest::keyClick(&box, Qt::Key_Return);
    });
  };

  host_opens_preview(150, [&](w_print_preview& w) {
    click(*w.cbx_preview);
    const long upright_pages = w.dw_temp->page_count();

    // Save: the name dialog, a typed name, OK, then the message.
    work_dialog<host::w_modelname>("w_modelname", [&] { click(*w.cb_savemodel); }, [&](host::w_modelname& d, QWidget&) {
      auto* name = widget<QLineEdit>(*d.sle_name);
      ASSERT_NE(name, nullptr);
      QTest::mouseClick(name, Qt::LeftButton);
      QTest::keyClicks(name, "upright");
      read_message();
      click(*d.cb_ok);
    });
    ASSERT_EQ(messages, std::vector<QString>{QString("保存成功！")});
    EXPECT_EQ(w.ii_report_num, 1);
    expect_indicator_agrees(w, 1, "template saved");

    print_setup(w, [&](printsetup::w_printer& d) {
      click(*d.tab_print->tabpage_printer->rb_l);
      click(*d.cb_ok);
    });
    ASSERT_GT(w.dw_temp->page_count(), upright_pages);
    click(*w.pb_last);
    expect_indicator_agrees(w, w.dw_temp->page_count(), "lying, last page");

    // The manager applies the saved template: upright again, the print page rebuilt and counted anew.
    work_dialog<host::w_print_model>("w_print_model", [&] { click(*w.cb_modelmanage); }, [&](host::w_print_model& d, QWidget&) {
      EXPECT_EQ(d.ddlb_template->selected_index(), 1);
      click(*d.cb_apply);
      click(*d.cb_close);
    });
    ASSERT_EQ(host::w_print_model::openings().size(), 1u);
    EXPECT_NE(w.dw_print->describe("datawindow.print.orientation"), "1");
    EXPECT_EQ(w.dw_temp->page_count(), upright_pages);
    expect_indicator_agrees(w, w.dw_temp->current_page(), "template applied");
    click(*w.pb_next);
    expect_indicator_agrees(w, w.dw_temp->current_page(), "template applied, 下一页");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
