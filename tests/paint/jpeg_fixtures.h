#pragma once
// JPEG files that cost a decoder far more than their size says, as the picture loader's tests build them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace pb::painttest {

// A progressive JPEG of a grey square as Qt writes it (6 scans), with its last scan, a refinement whose
// coefficients are all zero, repeated `more` times: a few bytes a scan, a walk over every block each.
inline QByteArray progressive_jpeg(int side, int more) {
  QImage grey(side, side, QImage::Format_Grayscale8);
  grey.fill(128);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  EXPECT_TRUE(writer.write(grey));
  const QByteArray bytes = buffer.data();
  const qsizetype last = bytes.lastIndexOf("\xFF\xDA"), end = bytes.lastIndexOf("\xFF\xD9");
  return bytes.left(end) + bytes.mid(last, end - last).repeated(more) + bytes.mid(end);
}

// Where the segment whose marker stands at `at` ends: after the marker, its length field and what it counts.
inline qsizetype segment_end(const QByteArray& jpeg, qsizetype at) {
  return at + 2 + ((static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
}

// The JPEG with `inserted` put into the entropy-coded data of its scan `scan` (from 1), just after the
// scan's header.
inline QByteArray into_scan(const QByteArray& jpeg, int scan, const QByteArray& inserted) {
  qsizetype at = -1;
  for (int n = 0; n < scan; ++n) at = jpeg.indexOf("\xFF\xDA", at + 1);
  EXPECT_GE(at, 0) << "no scan " << scan;
  const qsizetype data = segment_end(jpeg, at);
  return jpeg.left(data) + inserted + jpeg.mid(data);
}

// A comment whose length is 0, shorter than its own length field: a decoder passes over it and reads on.
inline QByteArray broken_comment() { return QByteArray("\xFF\xFE\x00\x00", 4); }

// 488 scans, with a broken comment in the third scan's data: the walk over the markers that stopped there
// saw 3 scans, while the decoder read them all.
inline QByteArray hidden_scans_jpeg(int side) { return into_scan(progressive_jpeg(side, 482), 3, broken_comment()); }

}  // namespace pb::painttest
