// The scans of a JPEG stream, counted as the picture loader counts them before it decodes: whatever a
// segment or the entropy-coded data holds (a comment's text, stuffed 0xFF bytes), only the start-of-scan
// markers count, and bytes that are no JPEG count none; where the markers cannot be followed, no scan a
// decoder may still find after that place goes uncounted.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include "runtime/paint/jpeg_scans.h"
#include "tests/paint/jpeg_fixtures.h"

namespace pb::painttest {
namespace {

using paint::jpeg_scans;
using paint::kMaxJpegScans;

// Noise compresses into data full of 0xFF bytes, each stuffed with a 0x00 after it.
QImage noise(QImage::Format format) {
  QImage image(96, 64, format);
  QRandomGenerator random(29);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
  return image;
}

QByteArray jpeg(const QImage& image, bool progressive) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  writer.setQuality(100);
  EXPECT_TRUE(writer.write(image));
  return buffer.data();
}

int scans_of(QByteArray bytes, int enough = kMaxJpegScans + 1) {
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  return jpeg_scans(stream, enough);
}

TEST(JpegScans, OnlyTheStartOfScanMarkersCount) {
  const QByteArray baseline = jpeg(noise(QImage::Format_RGB32), false);
  ASSERT_TRUE(baseline.contains(QByteArray("\xFF\x00", 2))) << "the noise has no stuffed byte";
  const QByteArray progressive = jpeg(noise(QImage::Format_RGB32), true);
  const QByteArray grey = jpeg(noise(QImage::Format_Grayscale8), true);
  const qsizetype last = grey.lastIndexOf("\xFF\xDA"), end = grey.lastIndexOf("\xFF\xD9");
  const QByteArray repeated = grey.left(end) + grey.mid(last, end - last).repeated(1000) + grey.mid(end);
  // Two bytes of padding after the first segment (the JFIF header), where a marker must stand.
  const qsizetype first_end = segment_end(progressive, 2);
  const QByteArray padded = progressive.left(first_end) + QByteArray("\x00\x00", 2) + progressive.mid(first_end);
  // A comment segment right after the start of the image whose text holds start-of-scan markers.
  const QByteArray comment("\xFF\xFE\x00\x0A" "\xFF\xDA\xFF\xDA\x00\x02\xFF\xDA", 12);
  const QByteArray commented = baseline.left(2) + comment + baseline.mid(2);
  const struct {
    const char* what;
    QByteArray bytes;
    int scans;
  } cases[] = {
      {"baseline", baseline, 1},
      {"a comment holding the markers' bytes", commented, 1},
      {"progressive colour", progressive, 10},
      {"progressive grey", grey, 6},
      {"cut in its first scan", baseline.left(baseline.size() / 2), 1},
      {"cut in its second scan's header", grey.left(grey.indexOf("\xFF\xDA", grey.indexOf("\xFF\xDA") + 2) + 5), 2},
      {"a thousand more refinements, counted as far as needed", repeated, kMaxJpegScans + 1},
      {"a thousand more refinements, a comment of length 0 before them", hidden_scans_jpeg(64), kMaxJpegScans + 1},
      {"a comment of length 0 in a scan", into_scan(grey, 3, broken_comment()), 6},
      {"a reserved marker in a scan", into_scan(progressive, 2, QByteArray("\xFF\x02", 2)), 10},
      {"a second start of image in a scan", into_scan(progressive, 2, QByteArray("\xFF\xD8", 2)), 10},
      {"padding where a marker must stand", padded, 10},
      {"no JPEG", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13), 0},
      {"the start of an image and nothing more", QByteArray("\xFF\xD8", 2), 0},
      {"empty", QByteArray(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(scans_of(c.bytes), c.scans) << c.what;
  EXPECT_EQ(scans_of(repeated, 5000), 1006);
  EXPECT_EQ(scans_of(hidden_scans_jpeg(64), 5000), 488);
}

}  // namespace
}  // namespace pb::painttest
