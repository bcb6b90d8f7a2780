// GIO does what a desktop's file manager does: the type from the shared MIME database, the default
// application from the mimeapps.list files, the Exec line's field codes, and a launch that double-forks
// (nothing to reap) and closes every descriptor above stderr in the child. xdg-open would be the other
// way in, but outside a known desktop it takes the type from the file's content (`file`), which calls
// an exported .xls "text/xml", and it cannot tell the caller that no program is there.
#include "host/desktop_opener.h"

#include <gio/gio.h>

#include <memory>

namespace host {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

std::string take_message(GError*& error) {
  std::string message = error ? error->message : "";
  g_clear_error(&error);
  return message;
}

}  // namespace

DesktopOpenResult open_with_desktop(const std::string& path) {
  DesktopOpenResult result;
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  GPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &error));
  if (!app) {
    result.outcome = DesktopOpen::NoProgram;
    result.reason = take_message(error);
    return result;
  }
  GList files{file.get(), nullptr, nullptr};
  if (g_app_info_launch(app.get(), &files, nullptr, &error)) {
    result.outcome = DesktopOpen::Started;
  } else {
    result.outcome = DesktopOpen::NotStarted;
    result.reason = take_message(error);
  }
  return result;
}

}  // namespace host
