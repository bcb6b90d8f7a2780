#pragma once
#include <QPixmap>
#include <string>

namespace pb::screen {

// Larger images are refused: a picture name must not make the screen allocate without bound.
constexpr int kMaxPictureSide = 4096;

// What a run-time picture name shows: an image of the image set (found without regard to case), one of
// the run time's stock pictures ("Print!", "ListBox!", "Report!", "Application!"), or a null pixmap, the
// plain face, when the image is missing, unreadable, too large or an unknown stock picture.
QPixmap picture(const std::string& picturename);

}  // namespace pb::screen
