#pragma once
// What a PDF looks like, as pdftoppm (poppler-utils) draws a page of it: a picture at a resolution, its
// top-left corner the paper's (read as an uncompressed PPM file, the quickest to write and read).
#include <QImage>
#include <string>

namespace pb::painttest {

// Page `page` (from 1) at `dpi` dots per inch; a null image when pdftoppm cannot draw it.
QImage pdf_picture(const std::string& path, int page, int dpi);

}  // namespace pb::painttest
