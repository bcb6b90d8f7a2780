// The picture loader: a file is read once per version whatever name it is asked by, a failure too, and a
// JPEG whose markers hide its scans is refused before it is decoded.
#include <QBuffer>
#include <QImageWriter>
#include <filesystem>
#include <fstream>

#include "runtime/paint/pictures.h"
#include "tests/paint/jpeg_fixtures.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

namespace fs = std::filesystem;

class Pictures : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    root = dir.filePath("pictures").toStdString();
    fs::create_directories(root);
    app().set_image_root(root);
  }
  // Writes the file, keeping its time when `keep_time`: the same version of the file, as far as its time
  // and size tell, with other bytes.
  void write(const std::string& name, const QByteArray& bytes, bool keep_time = false) {
    const fs::path path = fs::path(root) / name;
    const auto time = keep_time ? fs::last_write_time(path) : fs::file_time_type();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    if (keep_time)
      fs::last_write_time(path, time);
    else
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(++age));
  }
  std::string root;
  int age = 0;
};

QByteArray encoded(const QImage& image, const char* format) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
  return buffer.data();
}

QByteArray square(QColor color) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(color);
  return encoded(image, "bmp");
}

TEST_F(Pictures, AFileIsReadOncePerVersionWhateverNameItIsAskedBy) {
  write("Fz.bmp", square(Qt::red));
  EXPECT_EQ(paint::report_picture("FZ.bmp").pixelColor(1, 1), QColor(Qt::red));
  // The same time and size: the same version, under any spelling of its name.
  ASSERT_EQ(square(Qt::blue).size(), square(Qt::red).size());
  write("Fz.bmp", square(Qt::blue), true);
  for (const char* name : {"fz.bmp", "FZ.BMP", "Fz.bmp"})
    EXPECT_EQ(paint::report_picture(name).pixelColor(1, 1), QColor(Qt::red)) << name;
  write("Fz.bmp", square(Qt::blue));
  EXPECT_EQ(paint::report_picture("fz.BMP").pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(Pictures, AFailureIsRememberedForTheFileWhateverNameItIsAskedBy) {
  // A JPEG of 488 scans whose walk over its markers broke at a comment of length 0 after three of them.
  const QByteArray hidden = hidden_scans_jpeg(64);
  ASSERT_FALSE(QImage::fromData(hidden).isNull()) << "a decoder reads every scan";
  write("FZ.jpg", hidden);
  EXPECT_TRUE(paint::report_picture("FZ.jpg").isNull());
  // A picture that reads, made as long as the refused one: refused still, as the same version.
  QByteArray good = progressive_jpeg(64, 0);
  ASSERT_LT(good.size(), hidden.size());
  good += QByteArray(hidden.size() - good.size(), '\0');
  ASSERT_FALSE(QImage::fromData(good).isNull());
  write("FZ.jpg", good, true);
  for (const char* name : {"fz.jpg", "Fz.JPG"}) EXPECT_TRUE(paint::report_picture(name).isNull()) << name;
  write("FZ.jpg", good);
  EXPECT_FALSE(paint::report_picture("fz.jpg").isNull());
}

// A picture name that is a link shows the file the link leads to now: turned to another file, kept with its
// time and size, the other file's picture.
TEST_F(Pictures, ALinkTurnedToAnotherFileShowsThatFile) {
  write("red.bmp", square(Qt::red));
  write("blue.bmp", square(Qt::blue), false);
  fs::last_write_time(fs::path(root) / "blue.bmp", fs::last_write_time(fs::path(root) / "red.bmp"));
  const fs::path logo = fs::path(root) / "logo.bmp";
  fs::create_symlink("red.bmp", logo);
  EXPECT_EQ(paint::report_picture("logo.bmp").pixelColor(1, 1), QColor(Qt::red));
  const fs::path turned = fs::path(root) / "logo.new";
  fs::create_symlink("blue.bmp", turned);
  fs::rename(turned, logo);
  EXPECT_EQ(paint::report_picture("logo.bmp").pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(paint::report_picture("red.bmp").pixelColor(1, 1), QColor(Qt::red));
}

}  // namespace
}  // namespace pb::painttest
