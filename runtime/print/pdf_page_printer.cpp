#include "runtime/print/pdf_page_printer.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include "runtime/paint/page_painter.h"
#include "runtime/print/gui_application.h"

namespace pb::print {
namespace {

// The file the PDF writer writes to. Qt's file device answers a large write the disk cut short (a full
// disk, a file size limit) with the part it took and no error, and the PDF writer does not look: the rest
// is offered again here, so that a file cut short is a failure, never a truncated document taken for a
// whole one.
class WholeWrites : public QIODevice {
 public:
  explicit WholeWrites(QFile& file) : file_(file) { open(QIODevice::WriteOnly); }
  bool failed() const { return failed_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    for (qint64 done = 0; done < size;) {
      const qint64 n = file_.write(data + done, size - done);
      if (n <= 0) {
        failed_ = true;
        return -1;
      }
      done += n;
    }
    return size;
  }

 private:
  QFile& file_;
  bool failed_ = false;
};

}  // namespace

bool PdfPagePrinter::write_pdf(const std::string& path, const std::string& title, const dw::PrintRun& run,
                               const std::function<dw::PageContent(long)>& page, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string why;
  if (!ensure_gui_application(&why)) return fail(why);
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(file.errorString().toStdString());
  WholeWrites whole(file);
  {
    QPdfWriter writer(&whole);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("printing"));
    QPainter painter;
    dw::PageContent content;
    for (long sheet = 0; sheet < run.sheets() && file.error() == QFileDevice::NoError; ++sheet) {
      const long n = run.page_at(sheet);
      // Not collated, a page comes several times in a row: its content is made once.
      if (content.page != n) content = page(n);
      const QPageLayout layout = paint::page_layout(content.geometry);
      if (sheet == 0) {
        writer.setPageLayout(layout);
        if (!painter.begin(&writer)) return fail("The PDF writer does not start");
      } else {
        if (!layout.isEquivalentTo(writer.pageLayout())) writer.setPageLayout(layout);
        writer.newPage();
      }
      paint::paint_page(painter, content, {QPointF(0, 0), paint::scale_for(writer, 100), {}});
    }
    painter.end();
  }
  file.close();
  if (file.error() != QFileDevice::NoError) return fail(file.errorString().toStdString());
  if (whole.failed()) return fail("The file was cut short");
  return true;
}

void install() {
  static PdfPagePrinter printer;
  dw::set_page_printer(&printer);
}

}  // namespace pb::print
