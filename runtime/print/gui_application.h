#pragma once
// Qt draws text only inside a QGuiApplication (its fonts). A host with a screen has one; a scripted run or
// a C++ host without a screen gets one made on first use and kept for the rest of the process.
#include <string>

namespace pb::print {

// True when a QGuiApplication runs, making one when there is no Qt application at all (on the offscreen
// platform when no display is named and QT_QPA_PLATFORM chooses none); false, saying why, when the
// program runs a Qt application without a GUI.
bool ensure_gui_application(std::string* why);

}  // namespace pb::print
