#pragma once
// What a PDF shows, as pdftotext (poppler-utils) reads it back: the words of each page with their boxes,
// in points from the page's top-left corner.
#include <QRectF>
#include <QString>
#include <string>
#include <vector>

namespace pb::painttest {

struct Word {
  QString text;
  QRectF box;
};

struct PdfPage {
  double width = 0, height = 0;  // points
  std::vector<Word> words;
  // The first word that is `text`, or null.
  const Word* find(const QString& text) const;
  // The words, in reading order, joined by blanks.
  QString text() const;
};

// Every page of the file; none when pdftotext cannot read it.
std::vector<PdfPage> read_pdf(const std::string& path);

}  // namespace pb::painttest
