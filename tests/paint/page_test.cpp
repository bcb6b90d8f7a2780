// Pages as they print: the print page and the report painted into PDF files and read back with pdftotext,
// and into images at several zooms and resolutions.
#include <QRegularExpression>

#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Pages = PaintTest;

// Whether a word read from the PDF stands in an item's box (points), placed across by the alignment.
void expect_placed(const PdfPage& page, const QString& text, const QRectF& box, int alignment) {
  const Word* w = page.find(text);
  ASSERT_NE(w, nullptr) << text.toStdString() << " in " << page.text().toStdString();
  const double slack = 1.5;
  EXPECT_GE(w->box.top(), box.top() - slack) << text.toStdString();
  EXPECT_LE(w->box.bottom(), box.bottom() + slack) << text.toStdString();
  switch (alignment) {
    case 1: EXPECT_NEAR(w->box.right(), box.right(), slack) << text.toStdString(); break;
    case 2: EXPECT_NEAR(w->box.center().x(), box.center().x(), slack) << text.toStdString(); break;
    default: EXPECT_NEAR(w->box.left(), box.left(), slack) << text.toStdString(); break;
  }
}

TEST_F(Pages, ThePrintPageShowsTitlesHeaderRowsAndFooterWhereTheReportPlacesThem) {
  auto page = print_page(300);
  const std::vector<PdfPage> read = read_pdf(pdf(*page, 1));
  ASSERT_EQ(read.size(), 1u);
  // A4 portrait.
  EXPECT_NEAR(read[0].width, 595, 1);
  EXPECT_NEAR(read[0].height, 842, 1);

  const dw::PageContent c = page->page_content(1);
  struct Expected {
    const char* object;
    const char* text;
  } expected[] = {
      {"title_main", "销售台账"}, {"title_sub", "示范商贸有限公司"}, {"current_date", "打印日期：2024年5月7日"},
      {"bill_no_t", "单号"},      {"customer_t", "客户"},            {"qty_t", "数量"},
      {"amount_t", "金额"},       {"pagefooter", "第1页"},
  };
  for (const Expected& e : expected) {
    auto [block, item] = find_item(c, e.object);
    ASSERT_NE(item, nullptr) << e.object;
    QRectF box = paper_box(c, *block, *item);
    box = QRectF(box.topLeft() * kPt, box.size() * kPt);
    // The footer reads as three words: 第1页 - 共2页; its first word starts where the centred text starts.
    if (std::string(e.object) == "pagefooter") {
      const Word* first = read[0].find("第1页");
      const Word* last = read[0].find("共7页");
      ASSERT_TRUE(first && last) << read[0].text().toStdString();
      EXPECT_NEAR((first->box.left() + last->box.right()) / 2, box.center().x(), 1.5);
      EXPECT_GE(first->box.top(), box.top() - 1.5);
      continue;
    }
    expect_placed(read[0], QString::fromUtf8(e.text), box, item->object->alignment);
  }

  // The first rows under the header, each in its own row band, in order.
  double above = 0;
  for (const dw::PageBlock& b : c.blocks) {
    if (b.kind != dw::PageBlock::Kind::Detail || b.row > 3) continue;
    for (const dw::PageItem& item : b.items) {
      QRectF box = paper_box(c, b, item);
      expect_placed(read[0], QString::fromStdString(item.text), QRectF(box.topLeft() * kPt, box.size() * kPt),
                    item.object->alignment);
    }
    const Word* bill = read[0].find(QString::fromStdString(b.items[0].text));
    ASSERT_NE(bill, nullptr);
    EXPECT_GT(bill->box.top(), above);
    above = bill->box.top();
  }
  EXPECT_GT(read[0].find("XS20240001")->box.top(), read[0].find("单号")->box.bottom());
}

// The bill numbers on a page read back from the PDF, in order.
std::vector<QString> bills(const PdfPage& page) {
  std::vector<QString> out;
  for (const Word& w : page.words)
    if (w.text.startsWith(u"XS")) out.push_back(w.text);
  return out;
}

// The bill numbers the engine puts on a page.
std::vector<QString> engine_bills(const DataWindowBase& report, long page) {
  std::vector<QString> out;
  for (const auto& b : report.page_content(page).blocks)
    if (b.kind == dw::PageBlock::Kind::Detail) out.push_back(QString::fromStdString(b.items.at(0).text));
  return out;
}

TEST_F(Pages, EveryPageHoldsTheRowsAndTheNumbersOfThePagination) {
  auto page = print_page(300);
  auto report = ledger(300);
  for (DataWindowBase* r : {static_cast<DataWindowBase*>(page.get()), static_cast<DataWindowBase*>(report.get())}) {
    const long n = r->page_count();
    ASSERT_GT(n, 4);
    const std::vector<PdfPage> read = read_pdf(pdf(*r));
    ASSERT_EQ(static_cast<long>(read.size()), n);
    long next = 1;
    for (long k = 1; k <= n; ++k) {
      const std::vector<QString> shown = bills(read[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(shown, engine_bills(*r, k)) << "page " << k;
      // Every row once, in order, none left out between pages.
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.front(), QString("XS%1").arg(20240000 + next)) << "page " << k;
      next += static_cast<long>(shown.size());
    }
    EXPECT_EQ(next, 301);
    // The summary after the last row, on the last page only.
    EXPECT_TRUE(read.back().text().contains("共 300 笔"));
    EXPECT_FALSE(read.front().text().contains("共 300 笔"));
  }
  // The print page's footer numbers every page.
  const std::vector<PdfPage> read = read_pdf(pdf(*page, 0, "numbers.pdf"));
  for (std::size_t k = 0; k < read.size(); ++k) {
    EXPECT_TRUE(read[k].find(QString("第%1页").arg(k + 1))) << read[k].text().toStdString();
    EXPECT_TRUE(read[k].find(QString("共%1页").arg(read.size()))) << read[k].text().toStdString();
    EXPECT_TRUE(read[k].find("销售台账")) << k;
  }
}

TEST_F(Pages, ZoomAndResolutionScaleThePageAndNothingElse) {
  auto page = print_page(60);
  // The paper (white on grey) and the ink of the title at 100 % on a screen-like image.
  auto measure = [](const QImage& image) {
    const QRect paper = ink_box(image, image.rect(), [](QColor c) { return c.red() > 250 && c.green() > 250; });
    const QRect ink = ink_box(image, paper, dark);
    return std::pair{paper, ink};
  };
  const auto [paper100, ink100] = measure(paint(*page, 1, 100));
  // A4 at 96 per inch.
  EXPECT_NEAR(paper100.width(), 794, 1);
  EXPECT_NEAR(paper100.height(), 1123, 1);

  struct Case {
    double zoom;
    double dpi;
  } cases[] = {{150, 96}, {50, 96}, {10, 96}, {400, 96}, {100, 300}};
  for (const Case& k : cases) {
    const double factor = k.zoom / 100 * k.dpi / 96;
    const QSizeF paper = paint::paper_size(page->page_content(1).geometry) * factor;
    QImage image(static_cast<int>(paper.width()) + 20, static_cast<int>(paper.height()) + 20, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(k.dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(k.dpi / 0.0254)));
    image.fill(QColor(128, 128, 128));
    {
      QPainter p(&image);
      ASSERT_TRUE(paint::paint_page(p, *page, 1, {QPointF(10, 10), paint::scale_for(image, k.zoom), {}}));
    }
    const auto [paper_k, ink_k] = measure(image);
    const double slack = 2 + factor;  // glyph edges round to whole pixels
    EXPECT_NEAR(paper_k.width(), paper100.width() * factor, 2) << k.zoom << "% at " << k.dpi;
    EXPECT_NEAR(paper_k.height(), paper100.height() * factor, 2) << k.zoom << "% at " << k.dpi;
    if (k.zoom < 50) continue;  // a tenth of the page keeps too little ink to measure
    EXPECT_NEAR(ink_k.left() - paper_k.left(), (ink100.left() - paper100.left()) * factor, slack) << k.zoom;
    EXPECT_NEAR(ink_k.top() - paper_k.top(), (ink100.top() - paper100.top()) * factor, slack) << k.zoom;
    EXPECT_NEAR(ink_k.width(), ink100.width() * factor, 2 * slack) << k.zoom;
    EXPECT_NEAR(ink_k.height(), ink100.height() * factor, 2 * slack) << k.zoom;
  }
}

TEST_F(Pages, OrientationAndPaperSizeGiveThePaper) {
  auto page = print_page(30);
  ASSERT_EQ(page->modify("datawindow.print.orientation=1 datawindow.print.paper.size=8"), "");  // A3 landscape
  const std::vector<PdfPage> read = read_pdf(pdf(*page, 1));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_NEAR(read[0].width, 1191, 1);
  EXPECT_NEAR(read[0].height, 842, 1);
  // The title stays centred in its box, now on the wide page.
  EXPECT_TRUE(read[0].find("销售台账"));
}

TEST_F(Pages, APageTheReportDoesNotHaveDrawsNothing) {
  auto page = print_page(10);
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QPainter p(&image);
  for (long n : {0L, -1L, page->page_count() + 1})
    EXPECT_FALSE(paint::paint_page(p, *page, n, {QPointF(0, 0), 1, {}})) << n;
  p.end();
  EXPECT_EQ(count(image, image.rect(), [](QColor c) { return c != QColor(Qt::gray); }), 0);
}

}  // namespace
}  // namespace pb::painttest
