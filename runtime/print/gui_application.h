#pragma once
// Qt draws text only inside a QGuiApplication (its fonts). A host with a screen has one; a scripted run or
// a C++ host without a screen gets one made on first use and kept for the rest of the process.
//
// Printing needs no screen. Qt ends the process (abort) when no platform it is told to try can be started:
// a DISPLAY naming an X server that has gone, a WAYLAND_DISPLAY without a compositor, QT_QPA_PLATFORM=xcb
// without a display. The application made here tries the platforms the environment names and then the
// offscreen one; and it is not made while too few file descriptors are free for Qt to start (Qt would abort
// or crash for want of them), so that print() answers -1 instead.
#include <string>

namespace pb::print {

// The Qt platforms an application of this process tries, in order, as Qt takes them in QT_QPA_PLATFORM or
// -platform (';' between them): QT_QPA_PLATFORM when set, else the display's (xcb for DISPLAY, wayland
// for WAYLAND_DISPLAY, Wayland's first in a Wayland session), and last "offscreen", which needs no screen
// and is the only one when no display is named. A host that makes its own application can pass it.
std::string qt_platforms();

// True when a QGuiApplication runs, making one when there is no Qt application at all, on the first of
// qt_platforms() that starts. False, saying why, when the program runs a Qt application without a GUI,
// when too few file descriptors are free to start Qt (a later call tries again) or when memory runs out.
bool ensure_gui_application(std::string* why);

}  // namespace pb::print
