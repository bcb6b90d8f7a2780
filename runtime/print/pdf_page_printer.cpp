#include "runtime/print/pdf_page_printer.h"

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>

#include "runtime/dw/line_height.h"
#include "runtime/paint/fitted_text.h"
#include "runtime/paint/page_painter.h"
#include "runtime/print/gui_application.h"

namespace pb::print {
namespace {

// The PDF writer's device: the writer's many small pieces are gathered and handed to the print's output
// 64 KB at a time.
class OutputDevice : public QIODevice {
 public:
  explicit OutputDevice(dw::DocumentOutput& out) : out_(out) {
    pending_.reserve(kPiece);
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }
  // Hands over what is gathered; false once a write has failed (why() says why).
  bool finish() { return hand_over(); }
  bool failed() const { return failed_; }
  const std::string& why() const { return why_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    pending_.append(data, static_cast<std::size_t>(n));
    if (pending_.size() >= kPiece && !hand_over()) return -1;
    return failed_ ? -1 : n;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;

  bool hand_over() {
    if (failed_) return false;
    if (!pending_.empty() && !out_.write(pending_.data(), pending_.size(), &why_)) {
      failed_ = true;
      setErrorString(QString::fromStdString(why_));
    }
    pending_.clear();
    return !failed_;
  }

  dw::DocumentOutput& out_;
  std::string pending_;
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
    // The report's fonts and its texts that come again, from page to page.
    paint::TextCache texts;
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
      paint::paint_page(painter, content, {QPointF(0, 0), paint::scale_for(writer, 100), {}}, &texts);
    }
    painter.end();
  }
  if (!file.finish()) return fail(file.why());
  return true;
}

void install() {
  static PdfPagePrinter printer;
  dw::set_page_printer(&printer);
  // The same faces measure a line's height for the engine.
  dw::set_line_height_measure([](const dw::FontLayout& font) -> std::optional<double> {
    if (!ensure_gui_application(nullptr)) return std::nullopt;
    return paint::line_height(font);
  });
}

}  // namespace pb::print
