#include "runtime/print/pdf_page_printer.h"

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>

#include "runtime/paint/page_painter.h"
#include "runtime/print/gui_application.h"

namespace pb::print {
namespace {

// The PDF writer's device: every byte goes to the print's output as it comes.
class OutputDevice : public QIODevice {
 public:
  explicit OutputDevice(dw::DocumentOutput& out) : out_(out) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  bool failed() const { return failed_; }
  const std::string& why() const { return why_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    if (failed_) return -1;
    if (out_.write(data, static_cast<std::size_t>(n), &why_)) return n;
    failed_ = true;
    setErrorString(QString::fromStdString(why_));
    return -1;
  }

 private:
  dw::DocumentOutput& out_;
  bool failed_ = false;
  std::string why_;
};

}  // namespace

bool PdfPagePrinter::write_pdf(dw::DocumentOutput& out, const std::string& title, const dw::PrintRun& run,
                               const std::function<dw::PageContent(long)>& page, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string why;
  if (!ensure_gui_application(&why)) return fail(why);
  OutputDevice file(out);
  {
    QPdfWriter writer(&file);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("printing"));
    QPainter painter;
    dw::PageContent content;
    for (long sheet = 0; sheet < run.sheets() && !file.failed(); ++sheet) {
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
  if (file.failed()) return fail(file.why());
  return true;
}

void install() {
  static PdfPagePrinter printer;
  dw::set_page_printer(&printer);
}

}  // namespace pb::print
