// A desktop of a test's own: XDG folders under the test's folder with the machine's shared MIME database,
// no program but those the test declares, and a program that records how it was started.
//
//   TestDesktop desktop(dir / "desktop");
//   desktop.declare_recorder({"application/msword"}, {"application/msword"});   // declared, and the default
//   ... in a child process: desktop.enter(); something opens a .doc file ...
//   std::optional<TestDesktop::Start> start = desktop.wait_for_start();
//
// Only a child process enters it: GLib takes the XDG folders once per process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace printer::testing {

class TestDesktop {
 public:
  explicit TestDesktop(std::filesystem::path root) : root_(std::move(root)) {
    namespace fs = std::filesystem;
    fs::create_directories(root_ / "data" / "applications");
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "system");
    fs::create_directories(root_ / "system-config");
    fs::create_directory_symlink("/usr/share/mime", root_ / "system" / "mime");
    ::mkfifo(record_path().c_str(), 0600);
    ::mkfifo((root_ / "release").c_str(), 0600);
    // Writes the number of its arguments, the arguments, then the targets of the descriptors it was
    // started with, each ended by a NUL; then waits until the test lets it go.
    const fs::path recorder = root_ / "recorder";
    std::ofstream(recorder) << "#!/bin/sh\n"
                               "{ printf '%s\\0' \"$#\" \"$@\"; for fd in /proc/$$/fd/*; do"
                               " printf '%s\\0' \"$(readlink \"$fd\")\"; done; } > '" << record_path().string() << "'\n"
                               "read _ < '" << (root_ / "release").string() << "'\n";
    fs::permissions(recorder, fs::perms(0755));
  }

  // A recorder still waiting to be let go (its test failed half way) is let go.
  ~TestDesktop() {
    const int release = ::open((root_ / "release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (release >= 0) ::close(release);
  }
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  // The recorder as a program that declares these MIME types (in its entry, and in the folder's cache as
  // update-desktop-database writes it, which is where GIO looks them up), and the person's default for
  // those of `defaults`.
  void declare_recorder(const std::vector<std::string>& types, const std::vector<std::string>& defaults) {
    const std::filesystem::path applications = root_ / "data" / "applications";
    std::ofstream entry(applications / "printing-recorder.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << (root_ / "recorder").string()
          << " %f\nMimeType=";
    for (const std::string& t : types) entry << t << ";";
    entry << "\n";
    std::ofstream cache(applications / "mimeinfo.cache");
    cache << "[MIME Cache]\n";
    for (const std::string& t : types) cache << t << "=printing-recorder.desktop;\n";
    std::ofstream list(root_ / "config" / "mimeapps.list");
    list << "[Default Applications]\n";
    for (const std::string& t : defaults) list << t << "=printing-recorder.desktop\n";
  }

  // In the child process: this desktop is the person's, with no session bus (the program is started, not
  // activated).
  void enter() const {
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "system-config").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str(), 1);
    // Open before anything starts the recorder, so that its start is not missed.
    record_ = ::open(record_path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }

  struct Start {
    std::vector<std::string> arguments;
    std::vector<std::string> open_files;  // what its descriptors name
  };

  // How the recorder was started, once it has said so within `bound`; nullopt if it was not. A recorder
  // that was started is let go.
  std::optional<Start> wait_for_start(std::chrono::seconds bound = std::chrono::seconds(10)) {
    std::string got;
    bool writer_seen = false;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{record_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(record_, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        writer_seen = true;
      } else if (n == 0 && writer_seen) {
        break;
      }
    }
    if (!writer_seen) return std::nullopt;
    // The recorder waits on the release FIFO: opening and closing it lets the recorder end.
    ::close(::open((root_ / "release").c_str(), O_WRONLY | O_CLOEXEC));
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = got.find('\0', from)) != std::string::npos; from = at + 1)
      fields.push_back(got.substr(from, at - from));
    const std::size_t count = fields.empty() ? 0 : std::strtoul(fields[0].c_str(), nullptr, 10);
    if (fields.size() < 1 + count) return std::nullopt;
    Start start;
    start.arguments.assign(fields.begin() + 1, fields.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    start.open_files.assign(fields.begin() + 1 + static_cast<std::ptrdiff_t>(count), fields.end());
    return start;
  }

 private:
  std::filesystem::path record_path() const { return root_ / "record"; }

  std::filesystem::path root_;
  mutable int record_ = -1;
};

}  // namespace printer::testing
