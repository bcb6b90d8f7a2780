#pragma once
// The images a report's picture objects name (and the screen's pictures and picture buttons), found in the
// run time's image root as the run time finds pictures (without regard to case, "\" separating folders)
// and read once per file version, failures included, whatever name the file is asked by. The file's
// content, not its name, decides how it is read. The most recently used pictures are kept, up to twice the
// largest picture's bytes.
#include <QImage>
#include <string>

namespace pb::paint {

// Larger images are not read, whatever size the file claims: a picture's file must not make the painter
// or the screen allocate without bound.
constexpr int kMaxPictureSide = 4096;

// The image of a picture object's file name; a null image when it is missing, unreadable or too large.
QImage report_picture(const std::string& filename);

}  // namespace pb::paint
