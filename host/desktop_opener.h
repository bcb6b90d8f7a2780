#pragma once
// Opening a file with the program the person's desktop opens files of its kind with, as a file manager
// does on a double click.
#include <string>

namespace host {

enum class DesktopOpen {
  Started,     // the program was started on the file
  NoProgram,   // the desktop has no program for files of this kind
  NotStarted,  // it has one, and it could not be started
};

struct DesktopOpenResult {
  DesktopOpen outcome = DesktopOpen::NoProgram;
  std::string reason;  // why no program was started
};

// The file's kind is its MIME type as the shared MIME database gives it (by the name's extension first,
// as file managers take it); the program is the person's default for that type (mimeapps.list), else one
// that declares the type. The program gets the file as one argument, without a shell, and runs on its
// own: the caller never waits for it and leaves no child behind, and no descriptor of the caller's
// reaches it.
DesktopOpenResult open_with_desktop(const std::string& path);

}  // namespace host
