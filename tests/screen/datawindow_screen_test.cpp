// The report areas of the preview window on the screen, drawn by the page painter: the ledger's pages in
// print preview and the print page, paging, zoom, rulers, the column menu and the report outside preview.
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "examples/preview/ledger.h"
#include "host/w_set_print_font.h"
#include "runtime/paint/fonts.h"
#include "runtime/paint/page_painter.h"
#include "runtime/paint/rulers.h"
#include "runtime/paint/fitted_text.h"
#include "runtime/screen/datawindow_view.h"
#include "screen_support.h"
#include "tests/paint/drawn_texts.h"
#include "tests/paint/pdf_pictures.h"
#include "tests/paint/pdf_words.h"

namespace pb::screen::testing {
namespace {

class DataWindowScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pb::dw::add_search_directory(source_dir() + "/examples/preview");
  }

  // The preview on the sample ledger, as the host opens it.
  pb::Ref<printer::w_print_preview> open_ledger(int rows, const std::function<void(pb::DataStore&)>& change = nullptr) {
    report = std::make_unique<pb::DataStore>();
    report->set_dataobject("d_sales_ledger");
    report->importstring(example::ledger(rows));
    if (change) change(*report);
    screen->ui().keep_open("w_print_preview");
    pb::Ref<printer::w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(report.get())); });
    settle();
    return w;
  }

  DataWindowView* view(pb::DataWindow& dw) const { return widget<DataWindowView>(dw); }

  // What the person sees of a report area: its viewport.
  static QImage seen(DataWindowView& v) {
    return v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The page the painter draws where the view places it, on the view's own desk: what the view must show.
  static QImage painted(DataWindowView& v, const pb::DataWindowBase& report, long page) {
    QImage image = desk(v);
    QPainter p(&image);
    paint::paint_page(p, report, page, v.placement());
    return image;
  }
  // The same for a page's content as given.
  static QImage painted(DataWindowView& v, const dw::PageContent& page) {
    QImage image = desk(v);
    QPainter p(&image);
    paint::paint_page(p, page, v.placement());
    return image;
  }
  // The view's desk with no page on it: the size of what it shows, in the colour around the page.
  static QImage desk(DataWindowView& v) {
    const QImage shown = seen(v);
    QImage image(shown.size(), QImage::Format_RGB32);
    image.fill(shown.pixel(0, shown.height() - 1));
    return image;
  }

  // The same page inside the paper: pixel by pixel the same, within the rounding of glyph edges.
  static bool shows_page(DataWindowView& v, const pb::DataWindowBase& report, long page) {
    const QImage a = seen(v), b = painted(v, report, page);
    const QRect paper = QRectF(v.placement().origin, paint::paper_size(report.page_content(page).geometry) *
                                                         v.placement().scale)
                            .toAlignedRect()
                            .intersected(a.rect())
                            .adjusted(2, 2, -2, -2);  // the view's edge, where its focus mark runs, left out
    int differ = 0;
    for (int y = paper.top(); y <= paper.bottom(); ++y)
      for (int x = paper.left(); x <= paper.right(); ++x)
        if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40) ++differ;
    return differ <= paper.width() * paper.height() / 2000;
  }

  // The texts the view draws, as a screen shows them.
  static std::unique_ptr<painttest::TextRecorder> drawn(DataWindowView& v) {
    auto texts = std::make_unique<painttest::TextRecorder>(v.viewport()->size());
    v.viewport()->render(texts.get());
    return texts;
  }

  // The person types a zoom into the zoom box and presses Enter.
  void type_zoom(printer::w_print_preview& w, const char* zoom) {
    auto* box = widget<QLineEdit>(*w.sle_scale);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    settle();
    box->selectAll();
    QTest::keyClicks(box, zoom);
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    ASSERT_EQ(w.dw_print->describe("datawindow.print.preview.zoom"), zoom);
  }

  // The person prints with the print button to a print file: its path.
  std::string print_to_file(printer::w_print_preview& w, const char* name) {
    EXPECT_TRUE(printed.isValid());
    const std::string file = printed.filePath(name).toStdString();
    EXPECT_EQ(w.dw_print->modify("datawindow.print.filename=" + pb::quote(file)), "");
    QTest::mouseClick(widget(*w.cb_print), Qt::LeftButton);
    settle();
    return file;
  }

  // The person sets the font size of a column of the report's row through its menu's font dialog.
  void set_font_size(printer::w_print_preview& w, const char* column, long row, const char* size) {
    DataWindowView* v = view(*w.dw_print);
    when_modal([this, size](QWidget&) {
      auto* d = dynamic_cast<host::w_set_print_font*>(pb::app().open_windows().back());
      ASSERT_NE(d, nullptr);
      auto* box = widget<QLineEdit>(*d->sle_size);
      ASSERT_NE(box, nullptr);
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, size);
      QTest::mouseClick(widget(*d->cb_ok), Qt::LeftButton);
    });
    choose_in_popup(QString::fromUtf8("字体设置(&Z)"));
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, v->object_rect(column, row).center().toPoint());
    settle();
    ASSERT_TRUE(popup_chosen);
  }

  // Dark pixels in a region of what the view shows.
  static int ink(DataWindowView& v, const QRectF& region) {
    const QImage image = seen(v);
    int n = 0;
    const QRect r = region.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return n;
  }

  QTemporaryDir printed;  // the print files the person prints to
};

TEST_F(DataWindowScreen, ThePreviewOpensOnTheLedgersFirstPageAndTheBoxShowsThePrintPage) {
  auto w = open_ledger(300);
  ASSERT_TRUE(w.valid());
  DataWindowView* report_view = view(*w->dw_print);
  ASSERT_NE(report_view, nullptr);
  ASSERT_TRUE(report_view->isVisible());
  EXPECT_TRUE(report_view->previewing());
  EXPECT_EQ(report_view->page(), 1);
  // The first page as it prints, on its paper in the grey, where the report places it.
  EXPECT_TRUE(shows_page(*report_view, *w->dw_print, 1));
  for (const char* header : {"bill_no_t", "customer_t", "amount_t"})
    EXPECT_GT(ink(*report_view, report_view->object_rect(header)), 20) << header;
  for (long row : {1L, 2L, 3L}) EXPECT_GT(ink(*report_view, report_view->object_rect("customer", row)), 20) << row;
  EXPECT_LT(report_view->object_rect("bill_no_t").bottom(), report_view->object_rect("bill_no", 1).top() + 1);

  // Ticking the box: the print page, with its titles, date, the ledger inside and the page footer.
  pb::app().step([] {});
  QTest::mouseClick(widget<QCheckBox>(*w->cbx_preview), Qt::LeftButton);
  settle();
  DataWindowView* page_view = view(*w->dw_temp);
  ASSERT_NE(page_view, nullptr);
  EXPECT_TRUE(page_view->isVisible());
  EXPECT_FALSE(report_view->isVisible());
  EXPECT_TRUE(page_view->previewing());
  EXPECT_TRUE(shows_page(*page_view, *w->dw_temp, 1));
  for (const char* object : {"title_main", "title_sub", "current_date"})
    EXPECT_GT(ink(*page_view, page_view->object_rect(object)), 20) << object;
  EXPECT_LT(page_view->object_rect("title_main").bottom(), page_view->object_rect("current_date").top());
  // The page footer at the page's foot, once the person has scrolled down to it.
  page_view->verticalScrollBar()->setValue(page_view->verticalScrollBar()->maximum());
  settle();
  EXPECT_GT(ink(*page_view, page_view->object_rect("pagefooter")), 20);
  EXPECT_TRUE(shows_page(*page_view, *w->dw_temp, 1));

  // Unticking it: the report itself again.
  QTest::mouseClick(widget<QCheckBox>(*w->cbx_preview), Qt::LeftButton);
  settle();
  EXPECT_TRUE(report_view->isVisible());
  EXPECT_FALSE(page_view->isVisible());
  EXPECT_TRUE(shows_page(*report_view, *w->dw_print, 1));
}

TEST_F(DataWindowScreen, PageButtonsAndKeysDrawTheOtherPages) {
  auto w = open_ledger(300);
  QTest::mouseClick(widget<QCheckBox>(*w->cbx_preview), Qt::LeftButton);
  settle();
  DataWindowView* v = view(*w->dw_temp);
  ASSERT_TRUE(v && v->isVisible());
  const long pages = w->dw_temp->page_count();
  ASSERT_GE(pages, 3);

  QTest::mouseClick(widget(*w->pb_next), Qt::LeftButton);
  settle();
  EXPECT_EQ(v->page(), 2);
  EXPECT_TRUE(shows_page(*v, *w->dw_temp, 2));
  EXPECT_FALSE(shows_page(*v, *w->dw_temp, 1));
  EXPECT_EQ(w->st_page->text, "第2页（共" + std::to_string(pages) + "页）");

  QTest::mouseClick(widget(*w->pb_last), Qt::LeftButton);
  settle();
  EXPECT_EQ(v->page(), pages);
  EXPECT_TRUE(shows_page(*v, *w->dw_temp, pages));

  QTest::mouseClick(widget(*w->pb_prior), Qt::LeftButton);
  settle();
  EXPECT_EQ(v->page(), pages - 1);
  EXPECT_TRUE(shows_page(*v, *w->dw_temp, pages - 1));

  // The page keys on the report area turn it too.
  v->setFocus();
  QTest::keyClick(v, Qt::Key_PageUp);
  settle();
  EXPECT_EQ(v->page(), pages - 2);
  EXPECT_TRUE(shows_page(*v, *w->dw_temp, pages - 2));

  QTest::mouseClick(widget(*w->pb_first), Qt::LeftButton);
  settle();
  EXPECT_EQ(v->page(), 1);
  EXPECT_TRUE(shows_page(*v, *w->dw_temp, 1));
}

// At 300 % the page is larger than the area and the person has scrolled down it. A page turned to, by a page
// button, a page key or the host's scrolltorow, shows from its top (第一页 and 最后一页 too when the page is
// already the one in sight): the report's header, or the print page's
// titles over the ledger's header, at the view's top with the page's first row under it; across, the view
// stays where the person had scrolled to.
TEST_F(DataWindowScreen, AtThreeHundredPerCentAPageTurnedToAfterAScrollShowsFromItsTop) {
  auto w = open_ledger(300);
  type_zoom(*w, "300");
  // The row of a page's first detail band (of its nested report, on the print page).
  auto first_row = [](const pb::DataWindow& area, long page) {
    for (const auto& b : area.page_content(page).blocks)
      if (b.kind == dw::PageBlock::Kind::Detail) return b.row;
    return 0L;
  };
  pb::DataWindow* shown = nullptr;  // the report area in sight
  struct Turn {
    const char* name;
    std::function<void(DataWindowView&)> turn;
    std::function<long(const pb::DataWindow& area)> page;
  };
  const Turn turns[] = {
      {"最后一页", [&](DataWindowView&) { click(*w->pb_last); }, [](const pb::DataWindow& a) { return a.page_count(); }},
      {"最后一页 on the last page", [&](DataWindowView&) { click(*w->pb_last); },
       [](const pb::DataWindow& a) { return a.page_count(); }},
      {"第一页", [&](DataWindowView&) { click(*w->pb_first); }, [](const pb::DataWindow&) { return 1L; }},
      {"第一页 on the first page", [&](DataWindowView&) { click(*w->pb_first); }, [](const pb::DataWindow&) { return 1L; }},
      {"下一页", [&](DataWindowView&) { click(*w->pb_next); }, [](const pb::DataWindow&) { return 2L; }},
      {"上一页", [&](DataWindowView&) { click(*w->pb_prior); }, [](const pb::DataWindow&) { return 1L; }},
      {"PageDown", [](DataWindowView& v) { QTest::keyClick(&v, Qt::Key_PageDown); },
       [](const pb::DataWindow&) { return 2L; }},
      {"PageUp", [](DataWindowView& v) { QTest::keyClick(&v, Qt::Key_PageUp); }, [](const pb::DataWindow&) { return 1L; }},
      {"the host's scrolltorow", [&](DataWindowView&) { pb::app().step([&] { shown->scrolltorow(200); }); },
       [](const pb::DataWindow& a) { return a.page_of_row(200); }},
  };
  for (bool print_page : {false, true}) {
    SCOPED_TRACE(print_page ? "the print page" : "the report");
    if (print_page) {
      click(*w->cbx_preview);
      settle();
    }
    pb::DataWindow& area = print_page ? *w->dw_temp : *w->dw_print;
    shown = &area;
    DataWindowView* v = view(area);
    ASSERT_TRUE(v && v->isVisible());
    ASSERT_EQ(area.describe("datawindow.print.preview.zoom"), "300");
    QScrollBar& down = *v->verticalScrollBar();
    ASSERT_GT(down.maximum(), 1000);
    // What the person reads at the top of a page: the first title, then the ledger's first column title.
    const QString top_text = print_page ? QString::fromStdString(host::gs_commname) : QString("单号");
    for (const Turn& t : turns) {
      SCOPED_TRACE(t.name);
      down.setValue(down.maximum() * 2 / 3);
      settle();
      ASSERT_EQ(drawn(*v)->find(top_text), nullptr) << "scrolled, the page's top is out of sight";
      v->setFocus();
      t.turn(*v);
      settle();
      const long page = t.page(area);
      EXPECT_EQ(v->page(), page);
      EXPECT_EQ(down.value(), down.minimum());
      const auto texts = drawn(*v);
      const painttest::DrawnText* title = texts->find(top_text);
      ASSERT_NE(title, nullptr) << "the page's top is not in sight";
      EXPECT_LT(title->at.y(), v->viewport()->height() / 2);
      EXPECT_NE(texts->find("单号"), nullptr);
      // The page's first row under its header.
      const QRectF first = v->object_rect("bill_no", first_row(area, page));
      ASSERT_FALSE(first.isEmpty());
      EXPECT_GT(first.top(), title->at.y());
      EXPECT_LT(first.bottom(), v->viewport()->height());
    }
    // Scrolled across too: the page turned to stays there across, and shows from its top.
    QScrollBar& across = *v->horizontalScrollBar();
    ASSERT_GT(across.maximum(), 0);
    across.setValue(across.maximum() / 2);
    down.setValue(down.maximum());
    settle();
    const int across_before = across.value();
    click(*w->pb_next);
    settle();
    EXPECT_EQ(down.value(), down.minimum());
    EXPECT_EQ(across.value(), across_before);
    across.setValue(0);
    click(*w->pb_first);
    settle();
  }
  EXPECT_TRUE(pb::app().errors().empty());
}

// The distance between the tops of the first rows' bill numbers as the person sees them.
double row_pitch(DataWindowView& v) {
  const QImage image = v.viewport()->grab().toImage();
  const QRectF column = v.object_rect("bill_no", 1).united(v.object_rect("bill_no", 4));
  std::vector<int> tops;
  bool inked_before = false;
  for (int y = std::max(0, static_cast<int>(column.top())); y < std::min(image.height(), static_cast<int>(column.bottom()));
       ++y) {
    bool inked = false;
    for (int x = static_cast<int>(column.left()); x < static_cast<int>(column.right()) && x < image.width(); ++x)
      inked = inked || qGray(image.pixel(x, y)) < 110;
    if (inked && !inked_before) tops.push_back(y);
    inked_before = inked;
  }
  if (tops.size() < 4) return 0;
  return (tops[3] - tops[0]) / 3.0;
}

TEST_F(DataWindowScreen, TypingAZoomDrawsThePageThatMuchLarger) {
  auto w = open_ledger(100);
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  const double at100 = row_pitch(*v);
  ASSERT_GT(at100, 10);

  auto* box = widget<QLineEdit>(*w->sle_scale);
  ASSERT_NE(box, nullptr);
  box->setFocus();
  settle();
  box->selectAll();
  QTest::keyClicks(box, "150");
  QTest::keyClick(box, Qt::Key_Return);
  settle();
  EXPECT_EQ(w->dw_print->describe("datawindow.print.preview.zoom"), "150");
  EXPECT_NEAR(v->placement().scale, 1.5, 1e-9);
  EXPECT_NEAR(row_pitch(*v) / at100, 1.5, 0.06);
  EXPECT_TRUE(shows_page(*v, *w->dw_print, 1));
  // The page no longer fits the area: the scroll bars reach over it.
  EXPECT_GT(v->verticalScrollBar()->maximum(), 0);
}

TEST_F(DataWindowScreen, TheRulerButtonShowsAndHidesTheRulers) {
  auto w = open_ledger(100);
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  const QPointF before = v->placement().origin;
  // Without rulers the band along the top is the grey round the paper.
  auto top_strip_ink = [&] {
    const QImage image = seen(*v);
    int n = 0;
    for (int x = static_cast<int>(paint::kRulerThickness); x < image.width(); ++x)
      n += qGray(image.pixel(x, static_cast<int>(paint::kRulerThickness) - 3)) < 110 ? 1 : 0;
    return n;
  };
  EXPECT_FALSE(v->rulers());
  EXPECT_EQ(top_strip_ink(), 0);

  QTest::mouseClick(widget(*w->cb_rule), Qt::LeftButton);
  settle();
  EXPECT_TRUE(v->rulers());
  // Ticks every millimetre along the top, the paper moved clear of the rulers.
  EXPECT_GT(top_strip_ink(), 100);
  EXPECT_EQ(v->placement().origin.y(), before.y() + paint::kRulerThickness);
  EXPECT_TRUE(shows_page(*v, *w->dw_print, 1));

  QTest::mouseClick(widget(*w->cb_rule), Qt::LeftButton);
  settle();
  EXPECT_FALSE(v->rulers());
  EXPECT_EQ(top_strip_ink(), 0);
  EXPECT_EQ(v->placement().origin, before);
}

TEST_F(DataWindowScreen, ANumberTooWideForItsColumnShowsMarksNotItsLastDigits) {
  // The quantity column is 48 pixels wide; nine digits need more.
  auto w = open_ledger(5, [](pb::DataStore& r) { ASSERT_EQ(r.setitem(1, "qty", pb::Value(123456790)), 1); });
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  for (const char* zoom : {"100", "10"}) {
    SCOPED_TRACE(zoom);
    w->dw_print->modify(std::string("datawindow.print.preview.zoom=") + zoom);
    settle();
    // The page as the view shows it, and the same page with the cell's text replaced by the marks that fill its
    // box (within its edges), measured here: the person sees exactly those marks.
    dw::PageContent marked = w->dw_print->page_content(1);
    for (auto& b : marked.blocks)
      for (auto& item : b.items)
        if (b.row == 1 && item.object->name == "qty") {
          // Marks are counted in the font's exact size, on a screen as on paper.
          const paint::ReportText font(item.object->font, 1);
          item.text.assign(
              static_cast<std::size_t>(std::floor((item.width - 2) / font.metrics().horizontalAdvance(u'#'))), '#');
          item.number = false;
        }
    const QRectF cell = v->object_rect("qty", 1);
    ASSERT_FALSE(cell.isEmpty());
    const QImage shown = seen(*v);
    const QImage expected = painted(*v, marked);
    const QRect r = cell.toAlignedRect().intersected(shown.rect());
    ASSERT_FALSE(r.isEmpty());
    int differ = 0, ink_seen = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        differ += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        ink_seen += qGray(shown.pixel(x, y)) < 250 ? 1 : 0;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink_seen, 0);
    EXPECT_TRUE(shows_page(*v, *w->dw_print, 1));
  }
}

TEST_F(DataWindowScreen, ARightClickOnAColumnOpensItsMenuAndTheFontEntryChangesTheFontDrawn) {
  auto w = open_ledger(100);
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  const QRectF cell = v->object_rect("customer", 1);
  ASSERT_FALSE(cell.isEmpty());
  const QRect ink_before = seen(*v).copy(cell.toAlignedRect()).rect();
  const int dark_before = ink(*v, cell);

  // On the header text: the menu with the column entries off (a text is no column).
  choose_in_popup(QString());
  QTest::mouseClick(v->viewport(), Qt::RightButton, {}, v->object_rect("customer_t").center().toPoint());
  settle();
  ASSERT_EQ(popup_entries.size(), 7u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(popup_entries[i].second) << popup_entries[i].first.toStdString();
  EXPECT_TRUE(popup_entries[5].second && popup_entries[6].second);

  // On the column in the first row: every entry on; the font dialog opens on that column, and the person
  // types a size of 20 there, ticks bold and presses OK.
  std::vector<host::data_font_values>& opened = host::w_set_print_font::openings();
  opened.clear();
  when_modal([this](QWidget&) {
    auto* d = dynamic_cast<host::w_set_print_font*>(pb::app().open_windows().back());
    ASSERT_NE(d, nullptr);
    auto* size = widget<QLineEdit>(*d->sle_size);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QString("10"));
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "20");
    QTest::mouseClick(widget(*d->cbx_bold), Qt::LeftButton);
    QTest::mouseClick(widget(*d->cb_ok), Qt::LeftButton);
  });
  choose_in_popup(QString::fromUtf8("字体设置(&Z)"));
  QTest::mouseClick(v->viewport(), Qt::RightButton, {}, cell.center().toPoint());
  settle();
  ASSERT_EQ(popup_entries.size(), 7u);
  for (const auto& [text, enabled] : popup_entries) EXPECT_TRUE(enabled) << text.toStdString();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(w->dw_print->describe("customer.font.height"), "-20");
  EXPECT_EQ(w->dw_print->describe("customer.font.weight"), "700");
  // The column is drawn in the bigger, bold font: more ink, standing higher in its row.
  EXPECT_GT(ink(*v, v->object_rect("customer", 1)), dark_before * 3 / 2);
  EXPECT_EQ(ink_before.size(), cell.toAlignedRect().size());
  EXPECT_TRUE(shows_page(*v, *w->dw_print, 1));
}

// A bill number too wide for its column ends in "…" rather than reading as another whole number, and the
// screen at 10, 100 and 300 % shows just what the printed file holds.
TEST_F(DataWindowScreen, ACutBillNumberEndsInAnEllipsisAtEveryZoomAsOnPaper) {
  // The host has narrowed the bill numbers' column to 300 units: 63 pixels inside its edges.
  auto w = open_ledger(30, [](pb::DataStore& r) { ASSERT_EQ(r.modify("bill_no.width=300"), ""); });
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  // What fits, measured here in the column's font at its exact size: the most characters that leave room
  // for the ellipsis.
  dw::FontLayout f;
  f.face = w->dw_print->describe("bill_no.font.face");
  f.height = static_cast<int>(pb::to_long_value(w->dw_print->describe("bill_no.font.height")));
  const paint::ReportText font(f, 1);
  const double room = 300 * 7.0 / 32 - 2;
  QString kept = "XS20240001";
  while (font.metrics().horizontalAdvance(kept + QChar(0x2026)) > room) kept.chop(1);
  ASSERT_GE(kept.size(), 4);
  ASSERT_LT(kept.size(), 9);  // a cut that would not tell the numbers apart
  const QString shown = kept + QChar(0x2026);
  auto bill_numbers = [](const std::vector<QString>& texts) {
    std::vector<QString> out;
    for (const QString& t : texts)
      if (t.startsWith("XS")) out.push_back(t);
    return out;
  };
  for (const char* zoom : {"10", "100", "300"}) {
    SCOPED_TRACE(zoom);
    type_zoom(*w, zoom);
    const std::vector<QString> seen = bill_numbers(drawn(*v)->words());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, std::vector<QString>(seen.size(), shown));
  }

  // Printed from the print page, the file holds the same.
  const std::vector<painttest::PdfPage> pages = painttest::read_pdf(print_to_file(*w, "ledger.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  std::vector<QString> words;
  for (const painttest::Word& word : pages[0].words) words.push_back(word.text);
  EXPECT_EQ(bill_numbers(words), std::vector<QString>(30, shown));
  EXPECT_FALSE(pages[0].text().contains("XS20240001")) << pages[0].text().toStdString();
}

// The print page's company name is bold 宋体, whose face has no bold of its own. At every zoom the person
// types it stands as much heavier than the same words in regular 宋体 as on the printed page, and carries as
// much ink as the printed page shows at that size.
TEST_F(DataWindowScreen, TheCompanyNameIsBoldAtEveryZoomAsOnThePrintedPage) {
  auto w = open_ledger(30);
  pb::app().step([] {});
  QTest::mouseClick(widget<QCheckBox>(*w->cbx_preview), Qt::LeftButton);
  settle();
  DataWindowView* v = view(*w->dw_temp);
  ASSERT_TRUE(v && v->isVisible());
  // Its regular twin: the print date's object, regular, moved over it and given the same words; both boxes
  // narrowed to the words, so that they show whole at 300 %.
  ASSERT_EQ(w->dw_temp->modify("title_sub.text='示范商贸有限公司' current_date.text='示范商贸有限公司' "
                               "current_date.font.weight=400 current_date.x=46 current_date.y=220 "
                               "title_sub.width=700 current_date.width=700"),
            "");
  settle();
  const std::string file = print_to_file(*w, "page.pdf");
  // Ink: the darkness of the pixels summed over a text's box, widened up and down to half the gap between the
  // twin above and the company name below, whose glyphs stand a little out of their boxes.
  auto ink_in = [](const QImage& image, QRectF box, const QRectF& twin, const QRectF& bold) {
    const double half = (bold.top() - twin.bottom()) / 2;
    box.adjust(0, -half, 0, half);
    double sum = 0;
    const QRect r = box.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) sum += (255 - qGray(image.pixel(x, y))) / 255.0;
    return sum;
  };
  const dw::PageContent page = w->dw_temp->page_content(1);
  auto on_paper = [&](const char* name, double zoom) {
    for (const dw::PageBlock& b : page.blocks)
      for (const dw::PageItem& item : b.items)
        if (item.object->name == name)
          return QRectF((page.geometry.left + item.x) * zoom, (page.geometry.top + b.y + item.y) * zoom,
                        item.width * zoom, item.height * zoom);
    return QRectF();
  };
  for (const char* zoom : {"100", "150", "300"}) {
    SCOPED_TRACE(zoom);
    type_zoom(*w, zoom);
    ASSERT_EQ(w->dw_temp->describe("datawindow.print.preview.zoom"), zoom);
    const double scale = std::atof(zoom) / 100;
    const QImage shown = seen(*v);
    const QRectF bold_box = v->object_rect("title_sub"), regular_box = v->object_rect("current_date");
    ASSERT_LT(regular_box.bottom(), bold_box.top());
    ASSERT_TRUE(QRectF(shown.rect()).contains(regular_box | bold_box));
    const double screen_bold = ink_in(shown, bold_box, regular_box, bold_box),
                 screen_regular = ink_in(shown, regular_box, regular_box, bold_box);
    const QImage paper = painttest::pdf_picture(file, 1, static_cast<int>(96 * scale));
    ASSERT_FALSE(paper.isNull());
    const QRectF paper_bold_box = on_paper("title_sub", scale), paper_regular_box = on_paper("current_date", scale);
    const double paper_bold = ink_in(paper, paper_bold_box, paper_regular_box, paper_bold_box),
                 paper_regular = ink_in(paper, paper_regular_box, paper_regular_box, paper_bold_box);
    ASSERT_GT(screen_regular, 0);
    ASSERT_GT(paper_regular, 0);
    EXPECT_GT(screen_bold, 1.4 * screen_regular);
    EXPECT_GT(paper_bold, 1.4 * paper_regular);
    EXPECT_NEAR(screen_bold / paper_bold, 1, 0.1);
    EXPECT_NEAR(screen_regular / paper_regular, 1, 0.1);
  }
}

// A 20-point amount keeps its lower part (its decimal point read "294 9" once): the row grows to hold it and
// the pages are counted again; a smaller size gives the room back.
TEST_F(DataWindowScreen, AFontTallerThanItsRowGrowsTheRowAndASmallerOneGivesItBack) {
  auto w = open_ledger(100);
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  const QRectF before = v->object_rect("amount", 1);
  const long pages = w->dw_print->page_count();
  ASSERT_EQ(w->st_page->text, "第1页（共" + std::to_string(pages) + "页）");
  // Where the view draws the first row's amount (13.7), and whether its line stands inside its cell.
  auto inside = [&](const char* text) {
    const auto texts = drawn(*v);
    const painttest::DrawnText* amount = texts->find(text);
    EXPECT_NE(amount, nullptr) << text;
    if (!amount) return false;
    pb::dw::FontLayout f;
    f.height = static_cast<int>(pb::to_long_value(w->dw_print->describe("amount.font.height")));
    const paint::ReportText font(f, 1);
    const QRectF cell = v->object_rect("amount", 1);
    return amount->at.y() - font.metrics().ascent() >= cell.top() - 0.5 &&
           amount->at.y() + font.metrics().descent() <= cell.bottom() + 0.5;
  };
  EXPECT_TRUE(inside("13.7"));

  set_font_size(*w, "amount", 1, "20");
  EXPECT_EQ(w->dw_print->describe("amount.font.height"), "-20");
  const QRectF grown = v->object_rect("amount", 1);
  EXPECT_GT(grown.height(), before.height() + 8);
  EXPECT_TRUE(inside("13.7"));
  // The other columns' rows move down with it.
  EXPECT_GT(v->object_rect("customer", 2).top(), before.top() + grown.height());
  const long more = w->dw_print->page_count();
  EXPECT_GT(more, pages);
  EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(more) + "页）");
  EXPECT_TRUE(shows_page(*v, *w->dw_print, 1));

  set_font_size(*w, "amount", 1, "9");
  EXPECT_EQ(v->object_rect("amount", 1), before);
  EXPECT_EQ(w->dw_print->page_count(), pages);
  EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(pages) + "页）");
  EXPECT_TRUE(inside("13.7"));
}

TEST_F(DataWindowScreen, OutsidePreviewTheReportIsAFormThatScrollsByRowsAndAnswersClicks) {
  auto w = open_ledger(300);
  pb::app().step([&] { w->dw_print->modify("datawindow.print.preview=no"); });
  settle();
  DataWindowView* v = view(*w->dw_print);
  ASSERT_TRUE(v && v->isVisible());
  EXPECT_FALSE(v->previewing());
  EXPECT_EQ(v->top_row(), 1);
  // The header on top, the first rows under it, nothing of a paper.
  EXPECT_NEAR(v->object_rect("customer_t").top(), 2, 1);
  EXPECT_GT(ink(*v, v->object_rect("customer_t")), 20);
  EXPECT_GT(ink(*v, v->object_rect("customer", 1)), 20);
  EXPECT_EQ(v->verticalScrollBar()->maximum(), 299);
  const double first_row_top = v->object_rect("customer", 1).top();

  // The person drags the bar to row 120: the rows from 120 on, and the page indicator follows.
  v->verticalScrollBar()->setValue(119);
  settle();
  EXPECT_EQ(v->top_row(), 120);
  EXPECT_TRUE(v->object_rect("customer", 119).isEmpty());
  EXPECT_GT(ink(*v, v->object_rect("customer", 120)), 20);
  EXPECT_EQ(v->object_rect("customer", 120).top(), first_row_top);
  EXPECT_EQ(w->dw_print->current_page(), w->dw_print->page_of_row(120));
  EXPECT_TRUE(w->st_page->text.starts_with("第" + std::to_string(w->dw_print->page_of_row(120)) + "页"))
      << w->st_page->text;

  // A click and a double click on row 122's amount: the object and row go to the events.
  std::vector<std::string> events;
  auto record = [&](const char* event) {
    w->dw_print->on_event(event, [&events, event](const pb::Args& a) -> long {
      auto dwo = a.at(3).to_object_as<pb::DwObject>();
      events.push_back(std::string(event) + " " + (dwo.valid() ? dwo->name + "/" + dwo->type : "?") + " row " +
                       a.at(2).to_string());
      return 0;
    });
  };
  record("clicked");
  record("doubleclicked");
  const QPoint amount = v->object_rect("amount", 122).center().toPoint();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, amount);
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, amount);
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"clicked amount/column row 122", "doubleclicked amount/column row 122"}));
  events.clear();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->object_rect("amount_t").center().toPoint());
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(v->viewport()->width() - 5, amount.y()));
  EXPECT_EQ(events, (std::vector<std::string>{"clicked amount_t/text row 0", "clicked datawindow/datawindow row 122"}));

  // A page button turns the form to that page's first row.
  QTest::mouseClick(widget(*w->pb_next), Qt::LeftButton);
  settle();
  EXPECT_EQ(v->top_row(), w->dw_print->first_row_on_page());
  EXPECT_GT(v->top_row(), 120);
}

}  // namespace
}  // namespace pb::screen::testing
