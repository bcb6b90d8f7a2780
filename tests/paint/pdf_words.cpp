/*
 * Runs pdftotext on a PDF and scans its bounding-box HTML once, in document order, so that each
 * word joins the page whose tag came last before it.
 */
#include "pdf_words.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>

namespace pb::painttest {

// The pointer leads into `words`: it dangles once that vector reallocates or the page is gone.
const Word* PdfPage::find(const QString& text) const {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

QString PdfPage::text() const {
  QStringList all;
  for (const Word& w : words) all << w.text;
  return all.join(u' ');
}

std::vector<PdfPage> read_pdf(const std::string& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromStdString(path), QStringLiteral("-")});
  // The wait is also false when pdftotext could not be started, so a missing program gives no
  // pages either.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<PdfPage> pages;
  static const QRegularExpression page_re(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
  static const QRegularExpression word_re(
      QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  // Joined, the groups number on: 1 and 2 are a page's size, 3 to 6 a word's corners, 7 its text.
  static const QRegularExpression any_re(page_re.pattern() + u'|' + word_re.pattern());
  for (auto it = any_re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
    } else if (!pages.empty()) {
      const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
      QString text = m.captured(7);
      // &amp; goes last: &amp;lt; must come out as &lt;, not as <.
      text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      pages.back().words.push_back({text, QRectF(QPointF(x0, y0), QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
  }
  return pages;
}

}  // namespace pb::painttest
