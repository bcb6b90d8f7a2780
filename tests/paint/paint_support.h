#pragma once
// What the painter's tests share: the run time with the test reports and the sample ledger on the search
// path, the print page built around the ledger as the preview builds it, pages painted into images and PDF
// files, and looks at regions of a picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "examples/preview/ledger.h"
#include "examples/preview/ledger_print_page.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/paint/page_painter.h"
#include "runtime/scripted_ui.h"
#include "tests/paint/pdf_words.h"

namespace pb::painttest {

inline std::string source_dir() { return PRINTING_SOURCE_DIR; }

// Points per page pixel: PDF pages are measured in points (1/72 inch), page pixels are 1/96 inch.
constexpr double kPt = 72.0 / 96.0;

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_application(std::make_shared<ScriptedUi>());
    app().set_image_root(source_dir());
    dw::clear_search_directories();
    dw::add_search_directory(source_dir() + "/examples/preview");
    dw::add_search_directory(source_dir() + "/tests/paint/fixtures");
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override { dw::clear_search_directories(); }

  // The sample ledger with `rows` rows.
  static std::unique_ptr<DataStore> ledger(int rows) {
    auto ds = std::make_unique<DataStore>();
    EXPECT_EQ(ds->set_dataobject("d_sales_ledger"), 1);
    ds->importstring(example::ledger(rows));
    return ds;
  }

  // The print page around the ledger, titled as the preview titles it.
  static std::unique_ptr<DataStore> print_page(int rows) {
    auto ds = example::ledger_print_page(rows);
    EXPECT_TRUE(ds);
    return ds;
  }

  static std::unique_ptr<DataStore> look(const std::string& rows = "甲\t12.5\t0\n乙\t7\t1\n丙\t3\t2\n") {
    auto ds = std::make_unique<DataStore>();
    EXPECT_EQ(ds->set_dataobject("d_look"), 1);
    ds->importstring(rows);
    return ds;
  }

  // A page at a zoom on a grey image with `border` pixels round the paper (the paper's corner there).
  static QImage paint(const DataWindowBase& report, long page, double zoom = 100, int border = 10) {
    const QSizeF paper = paint::paper_size(report.page_content(page).geometry) * zoom / 100;
    QImage image(static_cast<int>(paper.width()) + 2 * border, static_cast<int>(paper.height()) + 2 * border,
                 QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    EXPECT_TRUE(paint::paint_page(p, report, page, {QPointF(border, border), paint::scale_for(image, zoom), {}}));
    return image;
  }


 public:
  // Pages 1 to `pages` (all when 0) in one PDF file at 1200 dots per inch; the file's path.
  std::string pdf(const DataWindowBase& report, long pages = 0, const std::string& name = "pages.pdf") {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(1200);
    writer.setPageLayout(paint::page_layout(report.page_content(1).geometry));
    QPainter p(&writer);
    const long last = pages ? pages : report.page_count();
    for (long n = 1; n <= last; ++n) {
      if (n > 1) writer.newPage();
      EXPECT_TRUE(paint::paint_page(p, report, n, {QPointF(0, 0), paint::scale_for(writer, 100), {}}));
    }
    return path;
  }

  QTemporaryDir dir;
};

// Where an item of a page stands on its paper, in points.
inline QRectF paper_box(const dw::PageContent& c, const dw::PageBlock& b, const dw::PageItem& item) {
  return QRectF(c.geometry.left + item.x, c.geometry.top + b.y + item.y, item.width, item.height).normalized();
}

// The first item of a page named `name` (in the first block that has one), with its block.
inline std::pair<const dw::PageBlock*, const dw::PageItem*> find_item(const dw::PageContent& c,
                                                                      const std::string& name) {
  for (const auto& b : c.blocks)
    for (const auto& i : b.items)
      if (i.object->name == name) return {&b, &i};
  return {nullptr, nullptr};
}

// The box of what in a region of a picture passes `ink`; empty when nothing does.
inline QRect ink_box(const QImage& image, const QRect& region, const std::function<bool(QColor)>& ink) {
  QRect box;
  const QRect r = region.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (ink(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

inline int count(const QImage& image, const QRect& region, const std::function<bool(QColor)>& ink) {
  int n = 0;
  const QRect r = region.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += ink(image.pixelColor(x, y)) ? 1 : 0;
  return n;
}

inline bool dark(QColor c) { return qGray(c.rgb()) < 100; }
inline bool reddish(QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
inline bool bluish(QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
inline bool near(QColor c, QColor want, int tolerance = 12) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

}  // namespace pb::painttest
