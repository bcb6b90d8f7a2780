#pragma once
#include <QPixmap>
#include <string>

namespace pb::screen {

// What a run-time picture name shows: an image of the image set, read as the page painter reads a
// report's pictures, one of the run time's stock pictures ("Print!",
// "ListBox!", "Report!", "Application!"), or a null pixmap, the plain face, when the image is missing,
// unreadable, too large or an unknown stock picture.
QPixmap picture(const std::string& picturename);

}  // namespace pb::screen
