#include "runtime/print/pdf_page_printer.h"

#include <QFontInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <sys/mman.h>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "platform/files/system_reason.h"
#include "runtime/dw/line_height.h"
#include "runtime/paint/fitted_text.h"
#include "runtime/paint/page_painter.h"
#include "runtime/paint/text_cache.h"
#include "runtime/paint/text_coverage.h"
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
  // Takes what comes from now on without handing it over: the document is given up.
  void discard() {
    discarding_ = true;
    pending_.clear();
  }
  bool failed() const { return failed_; }
  const std::string& why() const { return why_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    if (discarding_) return n;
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
  bool discarding_ = false;
  std::string why_;
};

// The writer and its painter for one document. A painter's destructor ends it, and ending writes the rest
// of the document, which can run out of memory as any page can: thrown from the destructor while an earlier
// bad_alloc unwinds, that would end the host. So the painter is ended before it goes (settle).
struct Document {
  explicit Document(dw::DocumentOutput& out) : file(out), writer(&file) {}
  OutputDevice file;
  QPdfWriter writer;
  QPainter painter;
};

// Room kept for ending the document. Ending writes the fonts' subsets, and parts of Qt's PDF writer there
// take memory without checking that they got it: with none left they crash rather than throw. Address space
// is kept aside while the pages are drawn (a limit such as ulimit -v counts it; nothing is touched) and
// given back for the end, so that a print that runs out does so drawing a page, where Qt throws.
class Room {
 public:
  Room() : at_(::mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~Room() { give_back(); }
  // False when there was not that much to keep: the print has no memory to start with.
  bool kept() const { return at_ != MAP_FAILED; }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  void give_back() {
    if (at_ != MAP_FAILED) ::munmap(at_, kSize);
    at_ = MAP_FAILED;
  }

 private:
  static constexpr std::size_t kSize = 16 << 20;
  void* at_;
};

// After a failure: the document's bytes go nowhere from now on, and the painter is ended with the room
// kept for it. A painter whose end failed (`ended`) or fails now is let go with its writer, never
// destroyed: what they hold is lost, the host goes on.
void settle(std::unique_ptr<Document>& doc, Room& room, bool ended) {
  room.give_back();
  if (!doc) return;
  doc->file.discard();
  try {
    if (ended) throw std::bad_alloc();
    if (doc->painter.isActive()) doc->painter.end();
  } catch (const std::bad_alloc&) {
    (void)doc.release();
  }
}

// Names the text, the face the report names for it and the installed face its font came out in.
std::string no_face(const paint::TextCoverage::Undrawn& text) {
  std::string said = "No installed face can draw the report's text \"" + text.text.toStdString() + "\" (";
  if (!text.face.trimmed().isEmpty()) said += "font " + text.face.toStdString() + ", ";
  const QString drawn = QFontInfo(text.font).family();
  return said + (drawn.isEmpty() ? std::string("no face is installed") : "face " + drawn.toStdString()) + ")";
}

std::string no_memory() { return "Not enough memory to print: " + platform::system_reason(ENOMEM); }

}  // namespace

bool PdfPagePrinter::write_pdf(dw::DocumentOutput& out, const std::string& title, const dw::PrintRun& run,
                               const std::function<dw::PageContent(long)>& page,
                               const std::function<bool(long)>& going_on, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string why;
  if (!ensure_gui_application(&why)) return fail(why);
  std::unique_ptr<Document> doc;
  Room room;
  bool ended = false;
  try {
    if (!room.kept()) throw std::bad_alloc();
    // The report's fonts and its texts that come again, from page to page.
    paint::TextCache texts(1024, paint::TextCache::Coverage::Noted);
    doc = std::make_unique<Document>(out);
    doc->writer.setTitle(QString::fromStdString(title));
    doc->writer.setCreator(QStringLiteral("printing"));
    QPainter& painter = doc->painter;
    dw::PageContent content;
    bool stopped = false;
    for (long sheet = 0; sheet < run.sheets() && !doc->file.failed(); ++sheet) {
      if (going_on && !going_on(sheet)) {
        stopped = true;
        break;
      }
      const long n = run.page_at(sheet);
      // Not collated, a page comes several times in a row: its content is made once.
      if (content.page != n) content = page(n);
      const QPageLayout layout = paint::page_layout(content.geometry);
      if (sheet == 0) {
        doc->writer.setPageLayout(layout);
        if (!painter.begin(&doc->writer)) return fail("The PDF writer does not start");
      } else {
        if (!layout.isEquivalentTo(doc->writer.pageLayout())) doc->writer.setPageLayout(layout);
        doc->writer.newPage();
      }
      paint::paint_page(painter, content, {QPointF(0, 0), paint::scale_for(doc->writer, 100), {}}, &texts);
    }
    // A print whose text would show as missing glyphs only is no print: refused, its document given up;
    // so is a print stopped part way. A document that could not be written says so first.
    const std::optional<paint::TextCoverage::Undrawn> undrawn =
        stopped || doc->file.failed() ? std::nullopt : texts.coverage().undrawn();
    if (undrawn || stopped) doc->file.discard();
    room.give_back();
    ended = true;
    if (painter.isActive()) painter.end();
    if (stopped) return fail("The print was stopped");
    if (undrawn) return fail(no_face(*undrawn));
  } catch (const std::bad_alloc&) {
    settle(doc, room, ended);
    return fail(no_memory());
  } catch (...) {
    settle(doc, room, ended);
    throw;
  }
  if (!doc->file.finish()) return fail(doc->file.why());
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
