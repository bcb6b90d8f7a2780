#include "platform/log_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex g_mutex;
LogRecordSink g_sink;
std::filesystem::path g_file;

std::string time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S ", &local);
  return std::string(buf, n);
}

std::filesystem::path file_locked() {
  if (!g_file.empty()) return g_file;
  if (const char* env = std::getenv("PRINTING_LOG_RECORD_FILE"); env != nullptr && *env != '\0') return env;
  return "LogRecord.log";
}

// One write(2) per record on an O_APPEND descriptor, so records of several processes
// never interleave inside a line.
bool append(const std::filesystem::path& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

int LogRecord_Write(const char* text) {
  const std::string_view data = text != nullptr ? std::string_view(text) : std::string_view{};
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    g_sink(data);
    return 1;
  }
  std::string line = time_stamp();
  line.append(data);
  line.push_back('\n');
  return append(file_locked(), line) ? 1 : 0;
}

LogRecordSink set_log_record_sink(LogRecordSink sink) {
  std::lock_guard lock(g_mutex);
  std::swap(g_sink, sink);
  return sink;
}

void set_log_record_file(std::filesystem::path file) {
  std::lock_guard lock(g_mutex);
  g_file = std::move(file);
}

std::filesystem::path log_record_file() {
  std::lock_guard lock(g_mutex);
  return file_locked();
}

}  // namespace platform
